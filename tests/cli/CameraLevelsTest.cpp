#include "CliProcess.h"
#include "WindowBesideCli.h"
#include "cli/CliRun.h"
#include "support/FitsTestFiles.h"
#include "support/SerWriter.h"
#include "tools/synth/SyntheticPlanet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <functional>

namespace {

// Camera data as capture and stacking programs write it, each file opened by the window and
// measured by orvalis-cli: the same focal lengths and the same note of the levels used. Where
// the disk reaches a fifth of the data's own full scale, the box's focal length lies within
// 3 % of the truth and the limb fit's within its standard error.

const QStringList JupiterOptions{"--target",         "jupiter", "--time",
                                 "2015-03-01T09:00", "--tz",    "Asia/Seoul"};
constexpr double JupiterArcsecShown = 44.6; // the window's reference readout at that instant
constexpr double PixelSize_mm = 0.00375;    // the window's default pixel size
constexpr double ArcsecPerRadian = 206265;  // as the window divides
constexpr double BoxTolerance = 0.03;
constexpr double DeepWhite = 65535;
constexpr int FramesPerVideo = 2; // equal frames, so the window's mean is each frame

// Jupiter 150 px across, its limb darkened to 0.3 of the centre and blurred by the seeing: at
// 30 % of 16 bits the specified threshold cuts 4 % off its box.
TSynthScene Jupiter(double peak, int channels) {
    TSynthScene s;
    s.Width = 240;
    s.Height = 210;
    s.CenterX = 121.3;
    s.CenterY = 104.6;
    s.EquatorialRadius = 75;
    s.Flattening = 1 - 66854.0 / 71492.0;
    s.EquatorAngle_deg = 8;
    s.Law = TLimbLaw::Atmosphere;
    s.LimbCoefficient = 0.7;
    s.BandContrast = 0.15;
    s.BlurSigma = 2.0;
    s.Depth = 16;
    s.Channels = channels;
    s.Peak = peak;
    s.SkyLevel = 0.004;
    s.ReadNoise = 0.003;
    s.ShotNoise = 0.004;
    return s;
}

// A 16-bit render brought to `bits` bits, stored unshifted: the camera's own samples.
cv::Mat CameraSamples(const TSynthScene& scene, int bits) {
    cv::Mat samples;
    RenderSyntheticPlanet(scene).convertTo(samples, CV_16U,
                                           (std::ldexp(1.0, bits) - 1) / DeepWhite);
    return samples;
}

// The colour render as a one-sensor camera records it: each pixel its RGGB filter's channel,
// red brightest and blue dimmest, as Jupiter shows.
cv::Mat RggbMosaic(const cv::Mat& bgr) {
    const cv::Vec3d gain(0.7, 0.85, 1.0);
    cv::Mat mosaic(bgr.size(), CV_16UC1);
    for (int y = 0; y < bgr.rows; ++y) {
        for (int x = 0; x < bgr.cols; ++x) {
            const int channel = y % 2 == 0 ? (x % 2 == 0 ? 2 : 1) : (x % 2 == 0 ? 1 : 0);
            mosaic.at<uint16_t>(y, x) =
                cv::saturate_cast<uint16_t>(bgr.at<cv::Vec3w>(y, x)[channel] * gain[channel]);
        }
    }
    return mosaic;
}

void WritePicture(const std::string& path, const cv::Mat& picture) {
    ASSERT_TRUE(cv::imwrite(path, picture)) << path;
}

void WriteFits(const std::string& path, const cv::Mat& plane, int type) {
    fitsfile_test::TFitsLayout layout;
    layout.ImageType = type;
    fitsfile_test::FitsBytes(path, {plane}, layout);
}

void WriteSer(const std::string& path, const cv::Mat& frame, int colour_id, int bits) {
    serfile::TSerLayout layout;
    layout.ColourId = colour_id;
    layout.Width = frame.cols;
    layout.Height = frame.rows;
    layout.Bits = bits;
    serfile::WriteFile(path,
                       serfile::SerBytes(layout, std::vector<cv::Mat>(FramesPerVideo, frame)));
}

// A dark-subtracted frame as a stacking program keeps it: signed, its sky about 0, a few hot
// pixels of the dark over-subtracted far below it.
cv::Mat DarkSubtracted(const TSynthScene& scene) {
    cv::Mat signed_samples;
    CameraSamples(scene, 12).convertTo(signed_samples, CV_64F, 1, -scene.SkyLevel * 4095);
    for (const cv::Point hot : {cv::Point(7, 9), cv::Point(200, 30), cv::Point(31, 190)}) {
        signed_samples.at<double>(hot) = -2364;
    }
    return signed_samples;
}

struct TCameraFile {
    const char* Name;
    double Peak;      // the disk's centre, a share of the data's own full scale
    bool OwnLevels;   // measured on its own levels
    const char* Note; // how the levels' note begins where it is
    int Channels;     // of the render
    std::function<void(const std::string& path, const TSynthScene& scene)> Write;
};

void PrintTo(const TCameraFile& file, std::ostream* os) {
    *os << file.Name;
}

const TCameraFile CameraFiles[] = {
    {"ushort_bzero_full.fits", 0.8, false, "", 1,
     [](const std::string& path, const TSynthScene& s) {
         WriteFits(path, RenderSyntheticPlanet(s), USHORT_IMG);
     }},
    {"ushort_bzero_12bit.fits", 0.6, true, "16-bit data, disk up to", 1,
     [](const std::string& path, const TSynthScene& s) {
         WriteFits(path, CameraSamples(s, 12), USHORT_IMG);
     }},
    {"float_adu_12bit.fits", 0.6, true, "16-bit data, disk up to", 1,
     [](const std::string& path, const TSynthScene& s) {
         WriteFits(path, CameraSamples(s, 12), FLOAT_IMG);
     }},
    {"float_normalised_12bit.fits", 0.6, true, "16-bit data, disk up to", 1,
     [](const std::string& path, const TSynthScene& s) {
         cv::Mat normalised;
         CameraSamples(s, 12).convertTo(normalised, CV_64F, 1 / DeepWhite);
         WriteFits(path, normalised, FLOAT_IMG);
     }},
    {"signed_dark_subtracted.fits", 0.6, true, "16-bit data, sky at", 1,
     [](const std::string& path, const TSynthScene& s) {
         WriteFits(path, DarkSubtracted(s), SHORT_IMG);
     }},
    {"stack_never_stretched.tif", 0.5, true, "16-bit data, disk up to", 3,
     [](const std::string& path, const TSynthScene& s) {
         WritePicture(path, CameraSamples(s, 12));
     }},
    {"frame_14bit_35.png", 0.35, true, "16-bit data, disk up to", 1,
     [](const std::string& path, const TSynthScene& s) {
         WritePicture(path, CameraSamples(s, 14));
     }},
    {"at_30_percent.tif", 0.3, true, "16-bit data, disk up to", 3,
     [](const std::string& path, const TSynthScene& s) {
         WritePicture(path, RenderSyntheticPlanet(s));
     }},
    {"at_15_percent.tif", 0.15, true, "16-bit data, disk up to", 1,
     [](const std::string& path, const TSynthScene& s) {
         WritePicture(path, RenderSyntheticPlanet(s));
     }},
    {"float_adu_16bit.tif", 0.8, false, "", 1,
     [](const std::string& path, const TSynthScene& s) {
         cv::Mat adu;
         RenderSyntheticPlanet(s).convertTo(adu, CV_32F);
         WritePicture(path, adu);
     }},
    {"float_adu_16bit.exr", 0.8, false, "", 3,
     [](const std::string& path, const TSynthScene& s) {
         cv::Mat adu;
         RenderSyntheticPlanet(s).convertTo(adu, CV_32F);
         WritePicture(path, adu);
     }},
    {"mono_12bit.ser", 0.6, true, "12-bit data, disk up to", 1,
     [](const std::string& path, const TSynthScene& s) {
         WriteSer(path, CameraSamples(s, 12), 0, 12);
     }},
    {"rggb_14bit.ser", 0.6, true, "14-bit data, disk up to", 3,
     [](const std::string& path, const TSynthScene& s) {
         WriteSer(path, RggbMosaic(CameraSamples(s, 14)), 8, 14);
     }},
};

class CameraLevels : public WindowBesideCli, public ::testing::WithParamInterface<TCameraFile> {};

TEST_P(CameraLevels, MeasuredAlikeByTheWindowAndTheCommandLine) {
    const TCameraFile& c = GetParam();
    const TSynthScene scene = Jupiter(c.Peak, c.Channels);
    const QString file = Folder.filePath(c.Name);
    c.Write(QFile::encodeName(file).toStdString(), scene);
    const TCliResult json = RunCli(QStringList{"measure", file, "--json"} + JupiterOptions);
    ASSERT_EQ(json.Status, ExitSuccess) << json.Out.toStdString() << json.Err.toStdString();
    const QJsonObject line = json.JsonLines().at(0);
    const QString note = line["levels"].toObject()["note"].toString();
    EXPECT_EQ(!note.isEmpty() && note.startsWith(c.Note), c.OwnLevels) << json.Out.toStdString();

    const double truth_px = TrueDiameter(scene, false);
    const double truth_mm = truth_px * PixelSize_mm * ArcsecPerRadian / JupiterArcsecShown;
    if (c.Peak >= 0.2) {
        EXPECT_NEAR(line["focal_length_mm"].toDouble(), truth_mm, BoxTolerance * truth_mm);
    }
    const QJsonObject limb = line["precise"].toObject()["limb"].toObject();
    ASSERT_FALSE(limb.isEmpty()) << json.Out.toStdString();
    EXPECT_NEAR(limb["diameter_px"].toDouble(), truth_px, limb["diameter_error_px"].toDouble());

    const TCliResult text = RunCli(QStringList{"measure", file} + JupiterOptions);
    ASSERT_GE(text.OutLines().size(), 2);
    TMainForm& window = OpenInWindow(file);
    const QString first = text.OutLines()[0];
    EXPECT_TRUE(first.contains(": " + window.Label17->text() + " Distance: "))
        << first.toStdString() << " / window: " << window.Label17->text().toStdString();
    EXPECT_EQ(first.endsWith(" [" + note + "]"), c.OwnLevels) << first.toStdString();
    // The window says it in a few words, and the whole note in its tip.
    const QLabel& shown = *window.OpeningNoteLabel;
    EXPECT_EQ(shown.text().endsWith(": measured on its own levels."), c.OwnLevels)
        << shown.text().toStdString();
    EXPECT_EQ(c.OwnLevels && shown.toolTip().endsWith(note), c.OwnLevels)
        << shown.toolTip().toStdString();
    window.CopyResult();
    QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied.mid(copied.indexOf(';')),
              text.OutLines()[1].mid(text.OutLines()[1].indexOf(';')));
}

INSTANTIATE_TEST_SUITE_P(Files, CameraLevels, ::testing::ValuesIn(CameraFiles),
                         [](const auto& info) {
                             std::string name = info.param.Name;
                             for (char& ch : name) {
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

} // namespace

// An 8-bit disk below the threshold keeps the specified conversion and shows no box, but the
// limb fit measures it: the window and orvalis-cli give its precise result alone.
TEST_F(WindowBesideCli, APreciseResultStandsWhereTheDetectorFindsNoDisk) {
    TSynthScene scene = Jupiter(0.07, 1);
    scene.Depth = 8;
    const QString file = Folder.filePath("faint.png");
    WritePicture(QFile::encodeName(file).toStdString(), RenderSyntheticPlanet(scene));
    const TCliResult json = RunCli(QStringList{"measure", file, "--json"} + JupiterOptions);
    ASSERT_EQ(json.Status, ExitSuccess) << json.Out.toStdString() << json.Err.toStdString();
    const QJsonObject line = json.JsonLines().at(0);
    EXPECT_TRUE(line["focal_length_mm"].isNull()) << json.Out.toStdString();
    EXPECT_EQ(line["no_disk"].toString(), "no disk brighter than the threshold 25 was found");
    const QJsonObject limb = line["precise"].toObject()["limb"].toObject();
    ASSERT_FALSE(limb.isEmpty()) << json.Out.toStdString();
    const double truth_px = TrueDiameter(scene, false);
    EXPECT_NEAR(limb["diameter_px"].toDouble(), truth_px, limb["diameter_error_px"].toDouble());

    const TCliResult text = RunCli(QStringList{"measure", file} + JupiterOptions);
    ASSERT_EQ(text.OutLines().size(), 2) << text.Out.toStdString();
    EXPECT_EQ(text.OutLines()[0], file + ": no disk brighter than the threshold 25 was found");
    EXPECT_TRUE(text.OutLines()[1].contains("; FL = none; precise FL = "))
        << text.OutLines()[1].toStdString();
    TMainForm& window = OpenInWindow(file);
    EXPECT_EQ(window.OpeningNoteLabel->text(), "No disk found: nothing brighter than grey 25.");
    // No box, so nothing for the limb fit to differ from.
    EXPECT_FALSE(window.NotesLabel->toolTip().contains("differ"))
        << window.NotesLabel->toolTip().toStdString();
    window.CopyResult();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied.mid(copied.indexOf(';')),
              text.OutLines()[1].mid(text.OutLines()[1].indexOf(';')));
}
