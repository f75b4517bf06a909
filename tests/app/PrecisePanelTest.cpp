#include "MainFormFixture.h"

#include "support/Contrast.h"

#include "app/PrecisePanel.h"
#include "measure/PrecisePanelText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include <cmath>

namespace {

QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(60, 60, 60));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    return dark;
}

// A result whose focal length and error have `digits` digits before the point.
TPreciseFocalLength ResultOfDigits(int digits) {
    const double focal = 9.87654 * std::pow(10.0, digits - 1);
    return {focal, 0.00123 * focal, focal / 203.2, 0.0123456 * 1e6 / focal, true};
}

// Every line of `label` inside its rectangle, as its own font sets it.
void ExpectUnclipped(const QLabel* label) {
    const QFontMetrics metrics(label->font());
    const QRect needed =
        metrics.boundingRect(QRect(QPoint(), label->size()),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label->text());
    EXPECT_LE(needed.width(), label->width()) << label->text().toStdString();
    EXPECT_LE(needed.height(), label->height()) << label->text().toStdString();
    for (const QString& line : label->text().split('\n')) {
        EXPECT_LE(metrics.horizontalAdvance(line), label->width()) << line.toStdString();
    }
}

// Neither of the panel's labels touches another control of the form.
void ExpectApart(const TMainForm& f, const TPrecisePanel& panel) {
    for (const QLabel* label : {panel.Head()}) {
        for (const QObject* child : f.children()) {
            const auto* other = qobject_cast<const QWidget*>(child);
            if (!other || !other->isVisible() || other == panel.Head() || other == f.PreciseLabel) {
                continue;
            }
            EXPECT_FALSE(label->geometry().adjusted(-1, -1, 1, 1).intersects(other->geometry()))
                << label->text().toStdString() << " touches " << other->objectName().toStdString()
                << " at " << other->x() << "," << other->y() << " " << other->width() << "x"
                << other->height();
        }
    }
}

TEST_F(MainFormTest, PrecisePanelFitsItsRoomAndReadsOnLightAndDarkPalettes) {
    TMainForm& f = Open(LocalTime(2024, 3, 1, 21, 0));
    TPrecisePanel panel(&f);
    for (const bool dark : {false, true}) {
        if (dark) {
            f.setPalette(DarkPalette());
        }
        for (int digits = 1; digits <= 6; ++digits) {
            SCOPED_TRACE(testing::Message() << (dark ? "dark " : "light ") << digits);
            // The window's own line as long as it gets for as many digits.
            f.Point1 = {0, 0};
            f.Point2 = {1000, 0};
            f.ADArcSec = 3.75 * 206265 / (9.9 * std::pow(10.0, digits - 1));
            f.CalcCompositeFL();
            panel.Show(ResultOfDigits(digits), "");
            ExpectUnclipped(panel.Head());
            ExpectApart(f, panel);
            EXPECT_GE(Contrast(panel.Head()->palette().color(QPalette::WindowText),
                               f.palette().color(QPalette::Window)),
                      4.5);
        }
    }
}

TEST_F(MainFormTest, PrecisePanelNamesWhyNoFitCameInItsRoom) {
    TMainForm& f = Open(LocalTime(2024, 3, 1, 21, 0));
    TPrecisePanel panel(&f);
    for (const TLimbNoFit why :
         {TLimbNoFit::NoBody, TLimbNoFit::TooFewPoints, TLimbNoFit::NoLimbProfile,
          TLimbNoFit::Implausible, TLimbNoFit::NotClear, TLimbNoFit::Clipped, TLimbNoFit::Scattered,
          TLimbNoFit::ThinCrescent}) {
        panel.Show(std::nullopt, NoFitWord(why));
        ASSERT_TRUE(panel.Head()->isVisible());
        EXPECT_TRUE(panel.Head()->text().endsWith(QString::fromStdString(NoFitWord(why))));
        ExpectUnclipped(panel.Head());
        ExpectApart(f, panel);
    }
    panel.Show(std::nullopt, "");
    EXPECT_FALSE(panel.Head()->isVisible());
}

} // namespace
