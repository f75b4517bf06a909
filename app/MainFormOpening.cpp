// The window's opening in a worker: the specified steps off the GUI thread while the window
// paints and holds back input, then the precise fit, landing only on its own picture.
#include "app/ImageView.h"
#include "app/MainUnit.h"
#include "app/OpeningWorker.h"
#include "app/PictureZoom.h"
#include "app/TargetComboBox.h"
#include "workflow/FileNameBytes.h"
#include "workflow/PreciseMeasurement.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QEventLoop>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QWindow>

#include <utility>

namespace {

// The one worker for the opening and one for its fit: a newer opening may start while an
// older fit still runs, and the fit never competes with a second fit.
constexpr int OpeningWorkers = 2;

// Input that could change the picture, the fields or start another opening.
bool IsUserInput(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

// The dropped files' names as their bytes, which the addresses carry percent-encoded: Qt's own
// local file would decode a Latin-1 name's bytes as UTF-8, and lose them.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    for (const QUrl& address : data->urls()) {
        if (address.isLocalFile() && address.host().isEmpty()) {
            const QByteArray bytes =
                QByteArray::fromPercentEncoding(address.path(QUrl::FullyEncoded).toLatin1());
            files << FileNameFromBytes(bytes.toStdString());
        } else if (address.isLocalFile()) {
            files << address.toLocalFile();
        }
    }
    return files;
}

// The first local file among the dragged addresses; empty when there is none.
QString FirstLocalFile(const QMimeData* data) {
    return LocalFiles(data).value(0);
}

} // namespace

void TMainForm::ConnectOpeningInputs() {
    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this,
            [this] { RunHandler([this] { Button1Click(Button1); }); });
    setAcceptDrops(true);
    ConnectRecentPictures();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!FirstLocalFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    RunHandler([this, files] {
        OpenPictureFile(files.first());
        if (files.size() > 1 && FOpeningBusy) {
            FOpeningRemark = SeveralDroppedNote(int(files.size()), files.first());
        }
    });
}

void TMainForm::OpenPictureFile(const QString& path) {
    const bool quiet = OpeningRequest().QuietDecoders;
    StartOpening(path,
                 [name = FileNameBytes(path), quiet] { return DecodeForOpening(name, quiet); });
}

void TMainForm::StartOpening(const QString& path, std::function<TWorkedDecode()> decode) {
    if (FOpeningBusy) {
        return;
    }
    FJobs.setMaxThreadCount(OpeningWorkers);
    const int generation = ++FGeneration;
    FOpeningNote->Clear();
    FOpeningRemark = {};
    Point1 = UnsetPoint;
    Point2 = UnsetPoint;
    HoldInput(true);
    ++FPendingJobs;
    FJobs.start([this, generation, path, decode = std::move(decode)] {
        auto worked = std::make_shared<TWorkedDecode>(decode());
        QMetaObject::invokeMethod(
            this, [this, generation, path, worked] { OpenDecodedFile(generation, path, *worked); },
            Qt::QueuedConnection);
    });
}

void TMainForm::OpenDecodedFile(int generation, const QString& path, TWorkedDecode& worked) {
    if (worked.Failure) {
        TWorkedOpening failed;
        failed.Opening.Failure = worked.Failure;
        ShowOpenedPicture(path, failed.Opening);
        NoteOpening(path, failed, OpeningRequest());
        HoldInput(false);
        JobLanded();
        return;
    }
    // The file's facts go into the fields here, on the window's thread, before the request
    // is made from them: the readout and the focal length then use the file's time and size.
    if (!worked.Decoded.Picture.empty()) {
        RunHandler([this, &worked] { ApplyCaptureFacts(worked.Decoded.Facts); });
    }
    TOpeningRequest request = OpeningRequest();
    request.PictureName = PrintableBaseName(FileNameBytes(path));
    FJobs.start([this, generation, path, request, picture = std::move(worked.Decoded.Picture),
                 depth = worked.Decoded.Depth]() mutable {
        auto opened =
            std::make_shared<TWorkedOpening>(OpenWithoutFit(std::move(picture), depth, request));
        QMetaObject::invokeMethod(
            this,
            [this, generation, path, request, opened] {
                ShowOpenedPicture(path, opened->Opening, std::move(opened->Shown));
                NoteOpening(path, *opened, request);
                HoldInput(false);
                const bool whole = opened->Opening.StoppedAt() == TOpeningStep::Done;
                if (whole && request.AutoCalculation && request.Precise) {
                    StartPreciseFit(generation, std::move(opened->Decoded), *request.Precise);
                }
                JobLanded();
            },
            Qt::QueuedConnection);
    });
}

void TMainForm::StartPreciseFit(int generation, cv::Mat decoded, const TPreciseRequest& request) {
    ++FPendingJobs;
    // The bitmap is only read here; the window's writes to its own would copy it first.
    FJobs.start(
        [this, generation, decoded = std::move(decoded), request, bitmap = PlanetImage]() mutable {
            TPreciseOutcome outcome;
            auto limbed = std::make_shared<TLimbedBitmap>();
            if (generation == FGeneration) { // a newer opening makes this fit pointless
                outcome = FitAfterOpening(decoded, request);
            }
            decoded.release(); // before the limb's copies: the picture is the largest buffer
            if (outcome.Fit && generation == FGeneration) {
                *limbed = DrawLimbOnCopy(bitmap, *outcome.Fit);
            }
            bitmap = QImage(); // before landing, where the window may draw on its own
            QMetaObject::invokeMethod(
                this,
                [this, generation, target = request.TargetIndex, outcome, limbed] {
                    LandPreciseFit(generation, target, outcome, std::move(*limbed));
                    JobLanded();
                },
                Qt::QueuedConnection);
        });
}

void TMainForm::LandPreciseFit(int generation, int target, const TPreciseOutcome& outcome,
                               TLimbedBitmap limbed) {
    if (generation != FGeneration || target != ComboBox1->ItemIndex()) {
        return;
    }
    if (!outcome.Fit) {
        ShowPreciseOutcome(outcome); // why no fit came
        return;
    }
    FDrawnLimb.Keep(PlanetImage, *outcome.Fit);
    PictureZoom->SetLimb(outcome.Fit);
    if (limbed.SourceKey == PlanetImage.cacheKey() && !limbed.Bitmap.isNull()) {
        PlanetImage = std::move(limbed.Bitmap);
    } else {
        DrawFittedLimb(PlanetImage, *outcome.Fit);
        limbed.Shown = QImage();
    }
    if (!PointDrag) {
        // The limb changed the whole bitmap as far as a restore can tell: all of it is shown anew.
        Image1->AssignCopy(PlanetImage, std::move(limbed.Shown));
        if (CheckBox1->isChecked()) {
            TCanvas canvas = Image1->Canvas();
            DrawAll(canvas);
        } else {
            DrawInformationText();
            DrawMarker();
        }
    }
    ShowPreciseOutcome(outcome);
}

void TMainForm::JobLanded() {
    if (--FPendingJobs == 0) {
        emit OpeningSettled();
    }
}

void TMainForm::WaitForOpening() {
    if (FPendingJobs == 0) {
        return;
    }
    QEventLoop loop;
    connect(this, &TMainForm::OpeningSettled, &loop, &QEventLoop::quit);
    loop.exec();
}

void TMainForm::HoldInput(bool hold) {
    FOpeningBusy = hold;
    if (hold) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (FOpeningBusy && IsUserInput(event)) {
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (watched == static_cast<QObject*>(windowHandle()) ||
            (widget && (widget == this || isAncestorOf(widget)))) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
