// orvalis-samples FOLDER: writes the sample files the README's examples measure, rendered with
// a known diameter: jupiter.png (8-bit colour), saturn.fits (16-bit, a capture program's
// header) and jupiter.ser (a short video with each frame's time). The same files on every run.
#include "tools/synth/SyntheticPlanet.h"

#include "tests/support/SerWriter.h"

#include <fitsio.h>
#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Jupiter's polar over equatorial radius in the body model, 66 854 / 71 492 km.
constexpr double JupiterFlattening = 1 - 66854.0 / 71492.0;
// Saturn's rings opened 18 degrees towards the Earth in July 2021.
constexpr double SaturnRingTilt2021_deg = 18;

// A colour Jupiter 180 px across (2.9 um pixels at 2414 mm on 1 March 2015, 44.6").
TSynthScene JupiterScene() {
    TSynthScene s;
    s.Width = 400;
    s.Height = 300;
    s.Channels = 3;
    s.CenterX = 200.3;
    s.CenterY = 150.6;
    s.EquatorialRadius = 90;
    s.Flattening = JupiterFlattening;
    s.EquatorAngle_deg = 12;
    s.SunDirection_deg = 12;
    s.Law = TLimbLaw::Atmosphere;
    s.LimbCoefficient = 0.5;
    s.BandContrast = 0.1;
    s.BlurSigma = 1.2;
    return s;
}

// Saturn with its rings 200 px across in 16 bits (2.9 um pixels at about 2800 mm, 43").
TSynthScene SaturnScene() {
    TSynthScene s;
    s.Width = 320;
    s.Height = 160;
    s.Depth = 16;
    s.CenterX = 160.4;
    s.CenterY = 80.2;
    s.EquatorialRadius = 100 / 2.2694; // the A ring's edge 100 px from the centre
    s.Flattening = 1 - 54364.0 / 60268.0;
    s.Rings = true;
    s.RingTilt_deg = SaturnRingTilt2021_deg;
    s.Law = TLimbLaw::Atmosphere;
    s.LimbCoefficient = 0.5;
    s.BandContrast = 0.05;
    s.BlurSigma = 1.3;
    return s;
}

bool WriteFits(const std::string& path, const cv::Mat& picture) {
    int status = 0;
    fitsfile* file = nullptr;
    long axes[2] = {picture.cols, picture.rows};
    fits_create_file(&file, ("!" + path).c_str(), &status);
    fits_create_img(file, USHORT_IMG, 2, axes, &status);
    const auto text = [&](const char* key, const char* value, const char* comment) {
        fits_update_key_str(file, key, value, comment, &status);
    };
    const auto number = [&](const char* key, double value, const char* comment) {
        fits_update_key_dbl(file, key, value, -6, comment, &status);
    };
    text("DATE-OBS", "2021-07-15T21:30:24", "UTC start of the exposure");
    number("EXPTIME", 0.02, "seconds");
    number("XPIXSZ", 2.9, "pixel width in microns");
    number("YPIXSZ", 2.9, "pixel height in microns");
    number("APTDIA", 280, "aperture in mm");
    number("FOCALLEN", 2800, "telescope's focal length in mm");
    number("SITELONG", 13.4, "east longitude in degrees");
    number("SITELAT", 52.52, "latitude in degrees");
    text("OBJECT", "Saturn", "target");
    text("TELESCOP", "280 mm SCT", "telescope");
    text("INSTRUME", "synthetic camera", "camera");
    text("ROWORDER", "TOP-DOWN", "first row is the top");
    cv::Mat rows = picture.isContinuous() ? picture : picture.clone();
    fits_write_img(file, TUSHORT, 1, LONGLONG(rows.total()), rows.data, &status);
    fits_close_file(file, &status);
    return status == 0;
}

// Six frames of a grey Jupiter 118 px across (the window's 3.75 um and 203 mm, about 2032 mm),
// each under its own seeing, a tenth of a second apart from 00:00:00 UT on 1 March 2015.
bool WriteVideo(const std::string& path) {
    constexpr int Frames = 6;
    constexpr unsigned long long TicksPerFrame = 1'000'000; // 100 ns ticks: 0.1 s
    serfile::TSerLayout layout;
    layout.Width = 200;
    layout.Height = 160;
    layout.Observer = "Orvalis sample";
    layout.Instrument = "synthetic camera";
    layout.Telescope = "203 mm SCT";
    layout.StartUtcTicks = serfile::Ticks(2015, 3, 1, 0, 0, 0);
    layout.StartTicks = layout.StartUtcTicks;
    std::vector<cv::Mat> frames;
    for (int frame = 0; frame < Frames; ++frame) {
        TSynthScene s = JupiterScene();
        s.Width = layout.Width;
        s.Height = layout.Height;
        s.Channels = 1;
        s.CenterX = 100.2 + 0.3 * (frame % 3); // the seeing moves the disk a little
        s.CenterY = 80.4 - 0.2 * (frame % 2);
        s.EquatorialRadius = 59;
        s.BlurSigma = 1.0 + 0.15 * frame;
        s.Seed = std::uint32_t(frame + 1);
        frames.push_back(RenderSyntheticPlanet(s));
        layout.FrameTicks.push_back(layout.StartUtcTicks + frame * TicksPerFrame);
    }
    serfile::WriteFile(path, serfile::SerBytes(layout, frames));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: orvalis-samples FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const bool written =
        cv::imwrite(folder + "jupiter.png", RenderSyntheticPlanet(JupiterScene())) &&
        WriteFits(folder + "saturn.fits", RenderSyntheticPlanet(SaturnScene())) &&
        WriteVideo(folder + "jupiter.ser");
    if (!written) {
        std::fputs("orvalis-samples: a sample could not be written\n", stderr);
        return 1;
    }
    return 0;
}
