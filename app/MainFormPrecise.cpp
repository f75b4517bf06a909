// The window's precise measurement: a small label above Label17 and the fitted limb in
// orange, both beside the specified layout, which they never move or change.
#include "app/MainUnit.h"
#include "app/TargetComboBox.h"
#include "astro/NumberFormat.h"
#include "measure/PreciseMeasurement.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

const QRect PreciseLabelPlace(310, 636, 195, 28); // above Label17, right of Label16
constexpr int PreciseFontPixels = 11;
const QColor PreciseTextColour(192, 96, 0); // a darker shade of the fitted limb's orange

double Number(const QLineEdit* edit) {
    return double(StrToFloat(edit->text().toStdString()));
}

// The readout's longitude (Edit5) and latitude (Edit7).
TObserverPlace Observer(const QLineEdit* longitude, const QLineEdit* latitude) {
    return {Number(longitude), Number(latitude)};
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

std::optional<TLimbFit> TMainForm::FitPreciseLimb(const cv::Mat& decoded) const {
    try {
        const int target = ComboBox1->ItemIndex();
        const std::optional<TReadoutInstant> instant =
            ReadoutInstant(SpinEdit1->value(), SpinEdit2->value(), SpinEdit3->value(),
                           SpinEdit4->value(), SpinEdit5->value());
        if (CheckBox1->isChecked() && !decoded.empty() && target >= 0 && instant) {
            return FitTargetLimb(decoded, target,
                                 PreciseEphemeris(target, *instant, Observer(Edit5, Edit7)));
        }
    } catch (...) {
        // no precise result rather than a guess
    }
    return std::nullopt;
}

void TMainForm::ShowPreciseMeasurement(const std::optional<TLimbFit>& fit) {
    FPreciseLimb = fit;
    FPreciseTarget = fit ? ComboBox1->ItemIndex() : -1;
    if (FPreciseLimb) {
        DrawFittedLimb(PlanetImage, *FPreciseLimb);
    }
    UpdatePreciseLabel();
}

void TMainForm::UpdatePreciseLabel() {
    std::optional<TPreciseFocalLength> result;
    try {
        const int target = ComboBox1->ItemIndex();
        const std::optional<TReadoutInstant> instant =
            ReadoutInstant(SpinEdit1->value(), SpinEdit2->value(), SpinEdit3->value(),
                           SpinEdit4->value(), SpinEdit5->value());
        if (FPreciseLimb && target == FPreciseTarget && instant) {
            result = PreciseResult(*FPreciseLimb, target,
                                   PreciseEphemeris(target, *instant, Observer(Edit5, Edit7)),
                                   Number(Edit1), Number(Edit6));
        }
    } catch (...) {
        result.reset();
    }
    if (result) {
        PreciseLabel->setText(QString::fromStdString(PreciseFocalLengthText(*result)));
        PreciseLabel->show();
    } else {
        PreciseLabel->hide();
    }
}
