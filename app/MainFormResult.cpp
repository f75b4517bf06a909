// The result a photographer keeps: the result line on the clipboard, the annotated picture
// saved, and undo of a measurement by hand.
#include "app/ImageView.h"
#include "app/MainUnit.h"
#include "app/TargetComboBox.h"
#include "astro/OrvalisError.h"
#include "measure/CaptionBlock.h"
#include "workflow/FileNameBytes.h"
#include "workflow/PictureWrite.h"
#include "workflow/PreciseStage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>

namespace {

const QKeySequence MenuKeys[] = {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)};
constexpr char AnnotatedSuffix[] = "-annotated.png";
constexpr char SaveFilter[] = "PNG picture (*.png)";

// Ctrl+C in a field without selected text copies the result rather than nothing.
class TCopyWithoutSelection : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && event->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
            !edit->hasSelectedText()) {
            event->ignore();
            return true; // the field does not claim it, so the window's shortcut runs
        }
        return false;
    }
};

std::optional<double> Number(const TTypedNumber& typed) {
    return typed.Value ? std::optional<double>(double(*typed.Value)) : std::nullopt;
}

} // namespace

void TMainForm::CreateResultActions() {
    const auto action = [this](const QString& text, const QKeySequence& keys, auto handler) {
        auto* a = new QAction(text, this);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this,
                [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
        addAction(a);
        return a;
    };
    CopyResultAction = action(tr("Copy result"), QKeySequence::Copy, &TMainForm::CopyResult);
    SaveAnnotatedAction = new QAction(tr("Save annotated picture\u2026"), this);
    connect(SaveAnnotatedAction, &QAction::triggered, this, [this] {
        RunHandler([this] {
            const QString suggested = QFileInfo(FPicturePath).completeBaseName() + AnnotatedSuffix;
            const QString path = QFileDialog::getSaveFileName(
                this, SaveAnnotatedAction->text(),
                QFileInfo(FPicturePath).dir().filePath(suggested), tr(SaveFilter));
            if (!path.isEmpty()) {
                SaveAnnotatedPictureAs(path);
            }
        });
    });
    BackToAutomaticAction =
        action(tr("Back to automatic"), QKeySequence::Undo, &TMainForm::BackToAutomatic);
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(cancel, &QShortcut::activated, this, [this] { RunHandler([this] { CancelDrag(); }); });
    for (const QKeySequence& keys : MenuKeys) {
        auto* menu = new QShortcut(keys, this);
        connect(menu, &QShortcut::activated, this, [this] {
            OpenPictureMenu(Image1->mapToGlobal(Image1->visibleRegion().boundingRect().center()));
        });
    }
    PictureMenu = new QMenu(this);
    AddOpeningEntries(*PictureMenu);
    PictureMenu->addSeparator();
    PictureMenu->addActions({CopyResultAction, SaveAnnotatedAction, BackToAutomaticAction});
    auto* filter = new TCopyWithoutSelection(this);
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        edit->installEventFilter(filter);
    }
}

void TMainForm::OpenPictureMenu(const QPoint& global_position) {
    if (FOpeningBusy) {
        return;
    }
    const bool picture = !FPicturePath.isEmpty();
    CopyResultAction->setEnabled(picture);
    SaveAnnotatedAction->setEnabled(picture);
    BackToAutomaticAction->setEnabled(FAutomaticPlacement.has_value());
    PictureMenu->popup(global_position);
}

TResultInputs TMainForm::ResultInputs() const {
    TResultInputs in;
    in.File = PrintableFileName(FPicturePath);
    in.TargetIndex = ComboBox1->ItemIndex();
    in.ADArcSec = ADArcSec;
    const TOptics optics = Optics();
    in.PixelSize_um = Number(optics.PixelSize_um);
    in.Aperture_mm = Number(optics.Aperture_mm);
    try {
        in.Specified = CompositeFocalLength(Point1, Point2, ADArcSec, optics);
    } catch (const OrvalisError&) {
        // the line says there is none, as the window shows no new one
    }
    if (const std::optional<TPreciseRequest> request = PreciseRequest()) {
        in.UT = request->Instant.UT;
        in.Observer = request->Observer;
        if (FPreciseLimb && request->TargetIndex == FPreciseTarget) {
            in.Precise = PreciseResultOf(*FPreciseLimb, *request, optics);
        }
    }
    in.NoPreciseWhy = FPreciseNoFit;
    return in;
}

void TMainForm::CopyResult() {
    if (FPicturePath.isEmpty()) {
        return;
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(ResultLine(ResultInputs())));
}

void TMainForm::SaveAnnotatedPictureAs(const QString& path) {
    if (FPicturePath.isEmpty()) {
        throw OrvalisError("no picture is open to save");
    }
    SavePicture(WithCaption(Image1->Picture(), CaptionLines(ResultInputs())), FileNameBytes(path),
                {FileNameBytes(FPicturePath)});
}

// The shown picture drawn again from PlanetImage and the points, as after a measurement.
void TMainForm::ShowMeasurementAgain() {
    Image1->Restore(PlanetImage);
    if (CheckBox1->isChecked()) {
        TCanvas canvas = Image1->Canvas();
        DrawAll(canvas);
    } else {
        DrawInformationText();
        DrawMarker();
    }
}

void TMainForm::CancelDrag() {
    if (!PointDrag || !FBeforeDrag) {
        return;
    }
    PointDrag = false;
    MagnifyPanel->hide();
    Point1 = FBeforeDrag->Point1;
    Point2 = FBeforeDrag->Point2;
    Label17->setText(FBeforeDrag->FocalLengthText);
    Image1->Assign(FBeforeDrag->Shown);
}

void TMainForm::BackToAutomatic() {
    if (!FAutomaticPlacement || PointDrag) {
        return;
    }
    Point1 = FAutomaticPlacement->Point1;
    Point2 = FAutomaticPlacement->Point2;
    ShowMeasurementAgain();
    CalcCompositeFL();
}
