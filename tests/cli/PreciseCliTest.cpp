#include "CliProcess.h"

#include "cli/CliRun.h"
#include "measure/PrecisePanelText.h"
#include "tools/synth/SyntheticPlanet.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

const QStringList JupiterOptions{"--target",         "jupiter", "--time",
                                 "2015-03-01T09:00", "--tz",    "Asia/Seoul"};
// Jupiter's unrounded diameter at that instant, 44.60" to the tenth the window shows: the
// precise focal length is checked against the true diameter to 0.3 %, far wider than the
// 0.005 % that the readout's rounding could shift it by.
constexpr double JupiterArcsecShown = 44.6;
constexpr double PixelSize_mm = 0.00375;
constexpr double ArcsecPerRadian = 206264.806;

TSynthScene Jupiter() {
    TSynthScene s;
    s.Width = 260;
    s.Height = 200;
    s.CenterX = 131.4;
    s.CenterY = 97.8;
    s.EquatorialRadius = 60;
    s.Flattening = 1 - 66854.0 / 71492.0;
    s.EquatorAngle_deg = -20;
    s.SunDirection_deg = -20;
    s.Law = TLimbLaw::Atmosphere;
    s.LimbCoefficient = 0.5;
    s.BlurSigma = 1.0;
    s.Depth = 16;
    s.Channels = 3;
    return s;
}

class PreciseCli : public ::testing::Test {
protected:
    QString Write(const QString& name, const cv::Mat& picture) const {
        const QString path = Folder.filePath(name);
        EXPECT_TRUE(cv::imwrite(QFile::encodeName(path).toStdString(), picture));
        return path;
    }
    QTemporaryDir Folder;
};

TEST_F(PreciseCli, JsonAndTextCarryThePreciseResult) {
    const TSynthScene scene = Jupiter();
    const QString file = Write("jupiter.png", RenderSyntheticPlanet(scene));
    const TCliResult json = RunCli(QStringList{"measure", file} + JupiterOptions << "--json");
    ASSERT_EQ(json.Status, ExitSuccess) << json.Err.toStdString();
    ASSERT_EQ(json.JsonLines().size(), 1u);
    const QJsonObject precise = json.JsonLines()[0]["precise"].toObject();
    ASSERT_FALSE(precise.isEmpty()) << json.Out.toStdString();
    const double truth =
        TrueDiameter(scene, false) * PixelSize_mm * ArcsecPerRadian / JupiterArcsecShown;
    EXPECT_NEAR(precise["focal_length_mm"].toDouble(), truth, 0.003 * truth);
    EXPECT_GT(precise["focal_length_error_mm"].toDouble(), 0);
    const QJsonObject limb = precise["limb"].toObject();
    EXPECT_NEAR(limb["diameter_px"].toDouble(), 120, 0.3);
    EXPECT_NEAR(limb["center"].toArray()[0].toDouble(), scene.CenterX, 0.1);
    EXPECT_NEAR(limb["angle_deg"].toDouble(), scene.EquatorAngle_deg, 1.0);
    // Every term of the standard error is shown, and they add in quadrature to it.
    const QJsonObject terms = limb["error_terms_px"].toObject();
    const QStringList names{"scatter",      "blur_correction", "blur",       "floor",
                            "mean_misfit",  "limb_law",        "dark_limb",  "banded_reach",
                            "clipped_edge", "clipped_blur",    "thin_rings", "clipped_rings",
                            "spread_light", "disagreement"};
    EXPECT_EQ(terms.keys().size(), names.size());
    double variance = 0;
    for (const QString& name : names) {
        ASSERT_TRUE(terms[name].isDouble()) << name.toStdString();
        variance += std::pow(terms[name].toDouble(), 2);
    }
    EXPECT_GT(terms["scatter"].toDouble(), 0);
    EXPECT_GT(terms["blur"].toDouble(), 0);
    EXPECT_EQ(terms["thin_rings"].toDouble(), 0); // no rings on Jupiter
    EXPECT_NEAR(std::sqrt(variance), limb["diameter_error_px"].toDouble(),
                1e-9 * limb["diameter_error_px"].toDouble());
    // The focal length divides the fitted diameter by the precise ephemeris's diameter.
    const QJsonObject ephemeris = precise["precise_ephemeris"].toObject();
    EXPECT_NEAR(precise["focal_length_mm"].toDouble() *
                    ephemeris["apparent_diameter_arcsec"].toDouble(),
                limb["diameter_px"].toDouble() * PixelSize_mm * ArcsecPerRadian, 1e-3);
    EXPECT_EQ(ephemeris["radius_km"].toDouble(), 71492);

    const TCliResult text = RunCli(QStringList{"measure", file} + JupiterOptions);
    ASSERT_EQ(text.Status, ExitSuccess) << text.Err.toStdString();
    // The result line follows the window's line, the error to two significant digits.
    const TRoundedValue shown = RoundToError(precise["focal_length_mm"].toDouble(),
                                             precise["focal_length_error_mm"].toDouble());
    const QString expected =
        QStringLiteral("; precise FL = %1 \u00b1 %2 mm (")
            .arg(QString::fromStdString(shown.Value), QString::fromStdString(shown.Error));
    ASSERT_EQ(text.OutLines().size(), 2) << text.Out.toStdString();
    EXPECT_TRUE(text.OutLines()[1].startsWith(file + "; Jupiter; 2015-03-01 00:00 UT; FL = "))
        << text.Out.toStdString();
    EXPECT_TRUE(text.OutLines()[1].contains(expected)) << text.Out.toStdString();
    EXPECT_EQ(json.JsonLines()[0]["result_line"].toString(), text.OutLines()[1]);
}

// readout --json carries the precise ephemeris beside the readout's: Jupiter's diameter from
// ERFA within the body model's 0.13 % distance error of the readout's, 2 asin(radius /
// distance), and light-time = distance / c.
TEST(PreciseEphemerisCli, ReadoutJsonCarriesThePreciseEphemeris) {
    const TCliResult run = RunCli(QStringList{"readout"} + JupiterOptions << "--json");
    ASSERT_EQ(run.Status, ExitSuccess) << run.Err.toStdString();
    const QJsonObject readout = run.JsonLines().at(0);
    const QJsonObject ephemeris = readout["precise_ephemeris"].toObject();
    const double arcsec = ephemeris["apparent_diameter_arcsec"].toDouble();
    EXPECT_NEAR(arcsec, readout["diameter_deg"].toDouble() * 3600, 0.0013 * arcsec);
    const double distance_km = ephemeris["distance_km"].toDouble();
    EXPECT_NEAR(arcsec, 2 * std::asin(71492 / distance_km) * ArcsecPerRadian, 1e-3);
    EXPECT_NEAR(ephemeris["light_time_s"].toDouble(), distance_km / 299792.458, 1e-3);
    EXPECT_LT(ephemeris["polar_diameter_arcsec"].toDouble(), arcsec);
    EXPECT_TRUE(ephemeris["inside_range"].toBool());
    EXPECT_GT(ephemeris["relative_uncertainty"].toDouble(), 0);
}

// A flat white ellipse of another shape than Jupiter's limb gives the window's result and no
// precise one, rather than a guess.
TEST_F(PreciseCli, NoPreciseResultWhereNoLimbFits) {
    cv::Mat picture(200, 240, CV_8UC3, cv::Scalar::all(0));
    cv::ellipse(picture, {120, 100}, {80, 40}, 30, 0, 360, cv::Scalar::all(255), cv::FILLED);
    const QString file = Write("flat.png", picture);
    const TCliResult json = RunCli(QStringList{"measure", file} + JupiterOptions << "--json");
    ASSERT_EQ(json.Status, ExitSuccess) << json.Err.toStdString();
    EXPECT_TRUE(json.JsonLines()[0]["precise"].isNull());
    const TCliResult text = RunCli(QStringList{"measure", file} + JupiterOptions);
    EXPECT_TRUE(text.Out.contains("; precise FL: none (")) << text.Out.toStdString();
}

TEST_F(PreciseCli, AnnotatedPictureShowsTheFittedLimb) {
    const TSynthScene scene = Jupiter();
    const QString file = Write("jupiter.png", RenderSyntheticPlanet(scene));
    const TCliResult run = RunCli(QStringList{"measure", file} + JupiterOptions
                                  << "--annotate" << Folder.filePath("out"));
    ASSERT_EQ(run.Status, ExitSuccess) << run.Err.toStdString();
    const QImage annotated(Folder.filePath("out/jupiter-annotated.png"));
    ASSERT_FALSE(annotated.isNull());
    // The pole (a quarter turn from the equator) lies on the limb, clear of every other mark.
    const double pole = (-20 + 90) * 3.14159265358979 / 180;
    const double b = 60 * (1 - scene.Flattening);
    const QColor c = annotated.pixelColor(int(std::lround(scene.CenterX + b * std::cos(pole))),
                                          int(std::lround(scene.CenterY + b * std::sin(pole))));
    EXPECT_GT(c.red(), c.blue() + 60) << c.name().toStdString();
}

} // namespace
