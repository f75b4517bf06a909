#include "PictureFixture.h"

#include "astro/NumberFormat.h"
#include "tools/synth/SyntheticPlanet.h"
#include "workflow/PreciseMeasurement.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <opencv2/core.hpp>

#include <cmath>

namespace {

constexpr double PixelSize_um = 3.75; // the window's default
constexpr double ArcsecPerRadian = 206264.80624709636;

// Jupiter as the window's fixed instant shows it: 100 px across, flattened, banded, lit
// almost fully, in an 8-bit colour picture.
TSynthScene Jupiter() {
    TSynthScene s;
    s.Width = 220;
    s.Height = 180;
    s.CenterX = 110.3;
    s.CenterY = 88.6;
    s.EquatorialRadius = 50;
    s.Flattening = 1 - 66854.0 / 71492.0;
    s.EquatorAngle_deg = 12;
    s.SunDirection_deg = 12;
    s.Law = TLimbLaw::Atmosphere;
    s.LimbCoefficient = 0.5;
    s.BandContrast = 0.1;
    s.BlurSigma = 1.2;
    s.Channels = 3;
    return s;
}

// The focal length the picture was taken with: its true diameter at the window's pixel size
// over Jupiter's apparent diameter from ERFA for the window's place.
double TrueFocalLength(const TMainForm& f, const TSynthScene& scene) {
    const auto instant =
        ReadoutInstant(f.SpinEdit1->value(), f.SpinEdit2->value(), f.SpinEdit3->value(),
                       f.SpinEdit4->value(), f.SpinEdit5->value());
    const TObserverPlace place{double(StrToFloat(f.Edit5->text().toStdString())),
                               double(StrToFloat(f.Edit7->text().toStdString()))};
    const double arcsec = PreciseEphemeris(4, *instant, place).Apparent.EquatorialDiameter_arcsec;
    return TrueDiameter(scene, false) * PixelSize_um / 1000 * ArcsecPerRadian / arcsec;
}

// "precise FL = 7712 ± 6 mm (F/38.0), 0.1003\"/px": the focal length and its error.
std::pair<double, double> FocalLengthOf(const QString& text) {
    const QStringList words = text.split(' ');
    return {words.value(3).toDouble(), words.value(5).toDouble()};
}

// How many pixels of the scene's true outline are tinted orange by a drawn limb.
int TintedOutlinePixels(const QImage& picture, const TSynthScene& scene) {
    int tinted = 0;
    for (int k = 0; k < 360; ++k) {
        const double t = k * 3.14159265358979 / 180;
        const double a = scene.EquatorAngle_deg * 3.14159265358979 / 180;
        const double u = scene.EquatorialRadius * std::cos(t);
        const double v = scene.EquatorialRadius * (1 - scene.Flattening) * std::sin(t);
        const QColor c =
            picture.pixelColor(int(std::lround(scene.CenterX + u * std::cos(a) - v * std::sin(a))),
                               int(std::lround(scene.CenterY + u * std::sin(a) + v * std::cos(a))));
        tinted += c.red() > c.blue() + 60 && c.green() > c.blue() + 20 && c.red() > c.green() + 30;
    }
    return tinted;
}

TEST_F(PictureTest, PreciseResultBesideTheWindowsOwnAfterAnAutoOpening) {
    TMainForm& f = OpenWindow(true);
    const QRect label17 = f.Label17->geometry();
    const TSynthScene scene = Jupiter();
    OpenPicture(WritePicture("jupiter.png", RenderSyntheticPlanet(scene)));
    ASSERT_TRUE(f.PreciseLabel->isVisible());
    EXPECT_TRUE(f.PreciseLabel->text().startsWith("precise FL = "))
        << f.PreciseLabel->text().toStdString();
    const auto [focal, error] = FocalLengthOf(f.PreciseLabel->text());
    const double truth = TrueFocalLength(f, scene);
    EXPECT_NEAR(focal, truth, 0.005 * truth) << f.PreciseLabel->text().toStdString();
    EXPECT_LE(std::abs(focal - truth), 3 * error + 1);
    EXPECT_TRUE(f.Label17->text().startsWith("FL = ")); // the window's own line stays
    EXPECT_EQ(f.Label17->geometry().topLeft(), label17.topLeft());
    for (const QWidget* neighbour :
         {static_cast<QWidget*>(f.CheckBox1), static_cast<QWidget*>(f.Label16),
          static_cast<QWidget*>(f.Label17)}) {
        EXPECT_FALSE(f.PreciseLabel->geometry().intersects(neighbour->geometry()));
    }
    // The fitted limb in orange, one pixel wide and antialiased, kept in PlanetImage: most
    // of the true outline's pixels (perimeter about 2 pi 48) are tinted by it.
    EXPECT_GT(TintedOutlinePixels(f.PlanetImage, scene), 270);
}

// Another target makes the fit and a reason for none the last picture's: both go, with the
// orange limb, until the next opening.
TEST_F(PictureTest, AnotherTargetTakesTheFitAndItsLimbAway) {
    TMainForm& f = OpenWindow(true);
    const TSynthScene scene = Jupiter();
    OpenPicture(WritePicture("jupiter.png", RenderSyntheticPlanet(scene)));
    ASSERT_GT(TintedOutlinePixels(Shown(), scene), 270);
    ChooseTarget(3);
    EXPECT_FALSE(f.PreciseLabel->isVisible()) << f.PreciseLabel->text().toStdString();
    EXPECT_EQ(TintedOutlinePixels(f.PlanetImage, scene), 0);
    EXPECT_EQ(TintedOutlinePixels(Shown(), scene), 0);
    EXPECT_TRUE(f.Label17->text().startsWith("FL = ")) << "the window's own result stays";
    ChooseTarget(4);
    EXPECT_FALSE(f.PreciseLabel->isVisible()) << "gone until the next opening";

    OpenPicture(WritePicture("black.png", cv::Mat(100, 120, CV_8UC3, cv::Scalar::all(0))));
    ASSERT_TRUE(f.PreciseLabel->text().startsWith("no precise fit: "));
    ChooseTarget(3);
    EXPECT_FALSE(f.PreciseLabel->isVisible()) << f.PreciseLabel->text().toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// A fit whose diameter is lost in its error gives no focal length anywhere: the panel says
// why, and the result line has none.
TEST_F(PictureTest, AFitLostInItsErrorGivesNoResult) {
    TMainForm& f = OpenWindow(true);
    OpenPicture(WritePicture("jupiter.png", RenderSyntheticPlanet(Jupiter())));
    TLimbFit lost;
    lost.CenterX = 110;
    lost.CenterY = 88;
    lost.Diameter_px = 0.02; // a dim video's: "precise FL = 0 +- 4900000 mm, +- 54000 %"
    lost.DiameterError_px = 108;
    lost.AxisRatio = 1;
    f.ShowPreciseMeasurement(lost);
    EXPECT_EQ(f.PreciseLabel->text(), "no precise fit: too uncertain");
    EXPECT_TRUE(f.PreciseLabel->isVisible());
    f.CopyResultAction->trigger();
    const std::string line = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_NE(line.find("precise FL: none (too uncertain)"), std::string::npos) << line;
}

TEST_F(PictureTest, PreciseResultFollowsThePixelSize) {
    TMainForm& f = OpenWindow(true);
    OpenPicture(WritePicture("jupiter.png", RenderSyntheticPlanet(Jupiter())));
    const double before = FocalLengthOf(f.PreciseLabel->text()).first;
    f.Edit1->setText(QStringLiteral("7.5"));
    EXPECT_NEAR(FocalLengthOf(f.PreciseLabel->text()).first, 2 * before, 1.0);
    f.Edit1->setText(QStringLiteral("0"));
    EXPECT_FALSE(f.PreciseLabel->isVisible()) << "no focal length from a pixel size of 0";
}

TEST_F(PictureTest, NoPreciseResultWithoutAutoCalculationOrWithoutADisk) {
    for (const bool auto_calculation : {false, true}) {
        SCOPED_TRACE(auto_calculation);
        TMainForm& f = OpenWindow(auto_calculation);
        OpenPicture(WritePicture("jupiter.png", RenderSyntheticPlanet(Jupiter())));
        EXPECT_EQ(f.PreciseLabel->isVisible(), auto_calculation);
        OpenPicture(WritePicture("black.png", cv::Mat(100, 120, CV_8UC3, cv::Scalar::all(0))));
        // Nothing of the last picture's, and with a fit tried, why it found nothing.
        EXPECT_EQ(f.PreciseLabel->isVisible(), auto_calculation);
        EXPECT_EQ(f.PreciseLabel->text().startsWith("no precise fit: "), auto_calculation)
            << f.PreciseLabel->text().toStdString();
        Close();
    }
}

} // namespace
