// The result a photographer keeps: the result line on the clipboard, the annotated picture
// saved, and undo of a measurement by hand.
#include "app/ImageView.h"
#include "app/MainUnit.h"
#include "app/TargetComboBox.h"
#include "astro/OrvalisError.h"
#include "measure/CaptionBlock.h"
#include "measure/Overlays.h"
#include "workflow/FileNameBytes.h"
#include "workflow/PictureWrite.h"
#include "workflow/PreciseStage.h"
#include "workflow/ResultInputs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QSpinBox>

namespace {

const QKeySequence MenuKeys[] = {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)};
constexpr char AnnotatedSuffix[] = "-annotated.png";
constexpr char SaveFilter[] = "PNG picture (*.png)";

// The text field a control types into: itself, or the one inside a list or a spin box (which
// hand it the keys directly, past any filter on it).
const QLineEdit* TextFieldOf(const QObject* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        return edit;
    }
    if (qobject_cast<const QComboBox*>(control) || qobject_cast<const QAbstractSpinBox*>(control)) {
        return control->findChild<const QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    }
    return nullptr;
}

// Ctrl+C in a field without selected text copies the result rather than nothing.
class TCopyWithoutSelection : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QLineEdit* edit = TextFieldOf(watched);
        if (edit && event->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
            !edit->hasSelectedText()) {
            event->ignore();
            return true; // the field does not claim it, so the window's shortcut runs
        }
        return false;
    }
};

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
    for (QWidget* field : findChildren<QWidget*>()) {
        if (TextFieldOf(field)) {
            field->installEventFilter(filter);
        }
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
    TMeasurementState state;
    state.File = PrintableFileName(FPicturePath);
    state.TargetIndex = ComboBox1->ItemIndex();
    state.Readout = PreciseRequest();
    state.ADArcSec = ADArcSec;
    state.Optics = Optics();
    state.Point1 = Point1;
    state.Point2 = Point2;
    if (FPreciseTarget == state.TargetIndex) {
        state.Fit = FPreciseLimb;
    }
    state.NoFitWhy = FPreciseNoFit;
    return ResultInputsOf(state);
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
    SavePicture(WithCaption(AnnotatedPicture(), CaptionLines(ResultInputs())), FileNameBytes(path),
                {FileNameBytes(FPicturePath)});
}

// The shown picture drawn again from PlanetImage and the points, as after a measurement.
void TMainForm::ShowMeasurementAgain() {
    Image1->Restore(PlanetImage);
    TCanvas canvas = Image1->Canvas();
    DrawMeasurement(canvas, OverlayState());
}

void TMainForm::DrawMeasurement(TCanvas& canvas, const TOverlayState& state) const {
    if (CheckBox1->isChecked()) {
        DrawAllOverlays(canvas, state);
    } else {
        DrawScrolledInformation(canvas, state);
        DrawBothMarkers(canvas, state.Point1, state.Point2);
    }
}

// The measurement at the picture's own pixels, its text block at the picture pixel the box
// shows top-left: the shown picture itself unless zoomed.
QImage TMainForm::AnnotatedPicture() const {
    if (Image1->Zoom() == ActualPixelsZoom) {
        return Image1->Picture();
    }
    QImage picture = PlanetImage;
    TCanvas canvas(picture);
    TOverlayState state = OverlayState();
    state.Anchor = PicturePixel(-Image1->pos(), Image1->Zoom());
    DrawMeasurement(canvas, state);
    return picture;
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
    if (Image1->Zoom() != ActualPixelsZoom) {
        ShowMeasurementAgain(); // zoomed, the overlays are not in the shown picture
    }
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
