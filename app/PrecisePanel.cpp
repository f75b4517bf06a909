#include "app/PrecisePanel.h"

#include "measure/PrecisePanelText.h"

#include <QLabel>

namespace {

// Right of Label16 (ends at x 307) and left of CheckBox1 (x 507), above Label17.
const QRect HeadPlace(310, 636, 195, 27);
constexpr int PanelFontPixels = 11;

QLabel* NewPanelLabel(QWidget* form, const QRect& place) {
    auto* label = new QLabel(form);
    label->setGeometry(place);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = label->font();
    font.setPixelSize(PanelFontPixels);
    label->setFont(font);
    label->hide();
    return label;
}

} // namespace

TPrecisePanel::TPrecisePanel(QWidget* form) : FHead(NewPanelLabel(form, HeadPlace)) {}

void TPrecisePanel::Show(const std::optional<TPreciseFocalLength>& result,
                         const std::string& noFitWord) {
    if (result) {
        const TPrecisePanelText text = PrecisePanelText(*result);
        FHead->setText(
            QString::fromStdString(text.FocalLength + "\n" + text.RatioLine + "   " + text.Scale));
        FHead->show();
        return;
    }
    FHead->setText(noFitWord.empty() ? QString()
                                     : QString::fromStdString("no precise fit: " + noFitWord));
    FHead->setVisible(!noFitWord.empty());
}
