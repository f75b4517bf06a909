// The window's precise measurement: the precise panel (app/PrecisePanel.h) and the fitted
// limb in orange, both beside the specified layout, which they never move or change.
#include "app/ImageView.h"
#include "app/MainUnit.h"
#include "app/PictureZoom.h"
#include "app/PrecisePanel.h"
#include "app/TargetComboBox.h"
#include "measure/PreciseFocalLength.h"
#include "measure/PrecisePanelText.h"
#include "workflow/PreciseMeasurement.h"
#include "workflow/PreciseStage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// The readout's longitude (Edit5) and latitude (Edit7); nullopt when either is no number.
std::optional<TObserverPlace> Observer(const QLineEdit* longitude, const QLineEdit* latitude) {
    const TTypedNumber east = ReadTypedNumber(longitude->text().toStdString());
    const TTypedNumber north = ReadTypedNumber(latitude->text().toStdString());
    if (!east.Value || !north.Value) {
        return std::nullopt;
    }
    return TObserverPlace{double(*east.Value), double(*north.Value)};
}

} // namespace

void TMainForm::CreatePreciseControls() {
    FPrecisePanel = std::make_unique<TPrecisePanel>(this);
    PreciseLabel = FPrecisePanel->Head();
    // Before the readout pass that the same change starts, which then finds no fit to show.
    connect(ComboBox1, &TTargetComboBox::Change, this,
            [this] { RunHandler([this] { ForgetPreciseOfOtherTarget(); }); });
}

// A fit and a reason for none belong to the target they were made for: another target drops
// both until the next opening, and takes the limb off the picture.
void TMainForm::ForgetPreciseOfOtherTarget() {
    if (FPreciseTarget < 0 || FPreciseTarget == ComboBox1->ItemIndex()) {
        return;
    }
    FPreciseLimb.reset();
    FPreciseNoFit.clear();
    FPreciseTarget = -1;
    if (FDrawnLimb.Remove(PlanetImage)) {
        PictureZoom->SetLimb(std::nullopt);
        if (!PointDrag) {
            Image1->Assign(PlanetImage);
            ShowMeasurementAgain();
        }
    }
}

std::optional<TPreciseRequest> TMainForm::PreciseRequest() const {
    const int target = ComboBox1->ItemIndex();
    const std::optional<TReadoutInstant> instant =
        ReadoutInstant(SpinEdit1->value(), SpinEdit2->value(), SpinEdit3->value(),
                       SpinEdit4->value(), SpinEdit5->value());
    const std::optional<TObserverPlace> observer = Observer(Edit5, Edit7);
    if (target < 0 || !instant || !observer) {
        return std::nullopt;
    }
    return TPreciseRequest{target, *instant, *observer};
}

void TMainForm::ShowPreciseOutcome(const TPreciseOutcome& outcome) {
    FPreciseNoFit = NoFitReason(outcome);
    ShowPreciseMeasurement(outcome.Fit);
}

void TMainForm::ShowPreciseMeasurement(const std::optional<TLimbFit>& fit) {
    if (fit) {
        FPreciseNoFit = UnmeasurableFitWord(*fit);
    }
    FPreciseLimb = fit;
    FPreciseTarget = ComboBox1->ItemIndex();
    UpdatePreciseLabel();
}

void TMainForm::UpdatePreciseLabel() {
    std::optional<TPreciseFocalLength> result;
    const std::optional<TPreciseRequest> request = PreciseRequest();
    if (FPreciseLimb && request && request->TargetIndex == FPreciseTarget) {
        result = PreciseResultOf(*FPreciseLimb, *request, Optics());
    }
    const bool same_target = request && request->TargetIndex == FPreciseTarget;
    FPrecisePanel->Show(result, result || !same_target ? std::string() : FPreciseNoFit);
    UpdateResultNotes();
}
