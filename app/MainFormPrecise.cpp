// The window's precise measurement: a small label above Label17 and the fitted limb in
// orange, both beside the specified layout, which they never move or change.
#include "app/MainUnit.h"
#include "app/TargetComboBox.h"
#include "workflow/PreciseMeasurement.h"
#include "workflow/PreciseStage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

const QRect PreciseLabelPlace(310, 636, 195, 28); // above Label17, right of Label16
constexpr int PreciseFontPixels = 11;
const QColor PreciseTextColour(192, 96, 0); // a darker shade of the fitted limb's orange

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
    PreciseLabel = new QLabel(this);
    PreciseLabel->setGeometry(PreciseLabelPlace);
    PreciseLabel->setWordWrap(true);
    PreciseLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = PreciseLabel->font();
    font.setPixelSize(PreciseFontPixels);
    PreciseLabel->setFont(font);
    QPalette palette = PreciseLabel->palette();
    palette.setColor(QPalette::WindowText, PreciseTextColour);
    PreciseLabel->setPalette(palette);
    PreciseLabel->hide();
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

void TMainForm::ShowPreciseMeasurement(const std::optional<TLimbFit>& fit) {
    FPreciseLimb = fit;
    FPreciseTarget = fit ? ComboBox1->ItemIndex() : -1;
    UpdatePreciseLabel();
}

void TMainForm::UpdatePreciseLabel() {
    std::optional<TPreciseFocalLength> result;
    const std::optional<TPreciseRequest> request = PreciseRequest();
    if (FPreciseLimb && request && request->TargetIndex == FPreciseTarget) {
        result = PreciseResultOf(*FPreciseLimb, *request, Optics());
    }
    if (result) {
        PreciseLabel->setText(QString::fromStdString(PreciseFocalLengthText(*result)));
        PreciseLabel->show();
    } else {
        PreciseLabel->hide();
    }
}
