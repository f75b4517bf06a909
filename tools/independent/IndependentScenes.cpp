#include "tools/independent/IndependentScenes.h"

#include "tools/independent/AirRefraction.h"
#include "tools/independent/PointSpread.h"
#include "tools/independent/SceneDraws.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180;
constexpr double FwhmPerSigma = 2.354820045; // a Gaussian's, 2 sqrt(2 ln 2)
constexpr double AiryFwhmPerLambdaOverD = 1.029;
constexpr double ArcsecPerRadian = 206264.806;
// The aperture follows the image scale, as observers sample lambda / D (at 550 nm) by 1.2 to
// 3.5 pixels, within amateur telescopes' sizes.
constexpr double DiffractionWavelength_mm = 550e-6;
constexpr double AmateurApertureMin_mm = 60;
constexpr double AmateurApertureMax_mm = 500;
// The channels of a colour camera (blue, green, red: the picture's order), nm.
constexpr double ColourWavelengths_nm[] = {465, 540, 630};
// The seeing's width grows as the wavelength to the -1/5 (Fried 1966, JOSA 56, 1372).
constexpr double SeeingWavelengthPower = -0.2;
constexpr double SeeingReference_nm = 550;
constexpr double SeeingFwhmMin_px = 0.8; // no camera's picture of a point is sharper
// Every seventh picture is taken above the air (a solar satellite's, a balloon's), at an
// index apart from the tone-mapped files' so that the two flaws are told apart.
constexpr int AboveTheAirEvery = 7;
constexpr int AboveTheAirIndex = 3;
constexpr int ColourEvery = 4;   // the colour pictures' share
constexpr int ClippedIndex = 13; // one picture in each category is over-exposed

void DrawChannels(TDraw& draw, int index, const TBodyFrame& frame, TIndependentCase& c) {
    std::vector<double> wavelengths;
    if (index % ColourEvery == 1) {
        wavelengths.assign(std::begin(ColourWavelengths_nm), std::end(ColourWavelengths_nm));
    } else {
        // A mono camera behind a filter from blue to the near infrared.
        wavelengths.push_back(draw.Uniform(frame.Sun ? 430 : 450, frame.Sun ? 800 : 850));
    }
    // The Sun's seeing in arc seconds, at least the optics' and the pixels' own blur.
    const double fwhm550 = frame.Sun
                               ? std::max(draw.Uniform(1.5, 4.5) / c.Scene.Optics.Scale_arcsecPerPx,
                                          draw.Uniform(1.0, 1.6))
                               : draw.Uniform(1.0, 4.5);
    c.Scene.Channels.clear();
    for (const double wavelength : wavelengths) {
        TChannel channel;
        channel.Wavelength_nm = wavelength;
        channel.SeeingFwhm_px =
            std::max(SeeingFwhmMin_px,
                     fwhm550 * std::pow(wavelength / SeeingReference_nm, SeeingWavelengthPower));
        frame.Light(draw, channel);
        c.Scene.Channels.push_back(channel);
    }
}

// The image scale from the body's size, the aperture from the sampling of its diffraction.
void DrawOptics(TDraw& draw, const TBodyFrame& frame, TIndependentCase& c) {
    TOptics& o = c.Scene.Optics;
    o.Scale_arcsecPerPx = c.EquatorialDiameter_arcsec / TrueEquatorialDiameter_px(c.Scene.Body);
    o.MoffatBeta = draw.Uniform(2.5, 4.5);
    o.Obstruction = draw.Chance(0.5) ? draw.Uniform(0.2, 0.4) : 0;
    const double lambdaOverD_arcsec = draw.Uniform(1.2, 3.5) * o.Scale_arcsecPerPx;
    const double aperture_mm = DiffractionWavelength_mm * ArcsecPerRadian / lambdaOverD_arcsec;
    o.Aperture_mm = frame.Sun
                        ? draw.Uniform(50, 150)
                        : std::clamp(aperture_mm, AmateurApertureMin_mm, AmateurApertureMax_mm);
}

void DrawAir(TDraw& draw, int index, const TBodyFrame& frame, TIndependentScene& s) {
    TAir& air = s.Air;
    air.Present = index % AboveTheAirEvery != AboveTheAirIndex;
    air.TrueAltitude_deg = draw.Uniform(frame.LowestAltitude_deg, frame.HighestAltitude_deg);
    air.Pressure_hPa = draw.Uniform(850, 1030); // sea level to 1500 m
    air.Temperature_C = draw.Uniform(-5, 25);
    air.ZenithAngle_deg = draw.Uniform(0, 360);
    air.DispersionCorrected = draw.Chance(0.5);
}

// A stack (most), a single frame, an 8-bit capture, or a camera's tone-mapped file. The
// camera's gain is set so that the body's brightest pixel reaches a share of the converter's
// range, as observers expose: the full well is the electrons at that gain's full scale.
void DrawCamera(TDraw& draw, int index, const TBodyFrame& frame, TIndependentScene& s) {
    TCamera& cam = s.Camera;
    const int kind = index % 6;
    cam.Frames = kind == 3 || kind == 5 ? 1 : int(draw.LogUniform(30, 3000));
    cam.Peak_e = cam.Frames == 1 ? draw.LogUniform(500, 10000) : draw.LogUniform(300, 20000);
    cam.SkyLevel = frame.Twilight ? draw.Uniform(0.05, 0.3) : draw.Uniform(0.001, 0.02);
    cam.SkyGradient = draw.Uniform(0, 0.6);
    cam.SkyGradientAngle_deg = draw.Uniform(0, 360);
    const double fill = index == ClippedIndex ? draw.Uniform(1.15, 2) : draw.Uniform(0.25, 0.85);
    cam.FullWell_e = cam.Peak_e * (1 + cam.SkyLevel) / fill;
    cam.ReadNoise_e = draw.Uniform(0.8, 3.5);
    cam.Bits = kind == 4 || kind == 5 ? 8 : (draw.Chance(0.5) ? 12 : (draw.Chance(0.5) ? 14 : 16));
    cam.Bias_adu = std::ldexp(draw.Uniform(0.005, 0.04), cam.Bits);
    cam.MsbAligned = draw.Chance(0.7);
    if (kind == 5) {
        cam.Tone = draw.Chance(0.5) ? TToneCurve::Srgb : TToneCurve::Gamma;
        cam.Gamma = draw.Uniform(1.8, 2.4);
        cam.JpegQuality = draw.Chance(0.6) ? int(draw.Uniform(70, 95.99)) : 0;
    }
    cam.Bayer = s.Channels.size() == 3 && (cam.Frames == 1 || draw.Chance(0.5));
    cam.Seed = std::uint32_t(draw.Uniform(1, 4e9));
}

// The frame around the body: the light's reach, a margin, the body off the centre; now and
// then a Sun whose disk the frame cuts.
void PlaceBody(TDraw& draw, int index, const TBodyFrame& frame, TIndependentScene& s) {
    const double extent = frame.Diameter_px * frame.ExtentOverDiameter;
    const double blur = 8 * s.Channels.front().SeeingFwhm_px;
    s.Width = int(extent * draw.Uniform(1.1, 1.6) + blur + 24);
    s.Height = int(extent * draw.Uniform(1.1, 1.6) + blur + 24);
    const double slackX = (s.Width - extent) / 2, slackY = (s.Height - extent) / 2;
    s.Body.CenterX = s.Width / 2.0 + draw.Uniform(-0.4, 0.4) * slackX;
    s.Body.CenterY = s.Height / 2.0 + draw.Uniform(-0.4, 0.4) * slackY;
    if (frame.Sun && index % 5 == 2) {
        s.Body.CenterX = extent * draw.Uniform(0.3, 0.45);
    }
}

template <typename... T> std::string Printed(const char* format, T... values) {
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string DescribeAir(const TIndependentScene& s) {
    if (!s.Air.Present) {
        return "no air";
    }
    const bool dispersed = s.Channels.size() == 3 && !s.Air.DispersionCorrected;
    return Printed("alt %.1f shrink %.3f %%%s", s.Air.TrueAltitude_deg,
                   100 * AirSqueeze(s.Air).MeanShrink(), dispersed ? " dispersed" : "");
}

std::string DescribeCamera(const TCamera& c) {
    const char* tone = c.Tone == TToneCurve::Srgb    ? " srgb"
                       : c.Tone == TToneCurve::Gamma ? " gamma"
                                                     : "";
    return Printed("%d-bit %s x%d peak %.0f e sky %.3f%s%s%s", c.Bits, c.MsbAligned ? "msb" : "lsb",
                   c.Frames, c.Peak_e, c.SkyLevel, c.Bayer ? " bayer" : "", tone,
                   c.JpegQuality > 0 ? " jpeg" : "");
}

// What the verbose lines say of the picture, after the first renderer's flaws.
std::string Describe(const TIndependentCase& c) {
    const TIndependentScene& s = c.Scene;
    const TChannel& ch = s.Channels[s.Channels.size() / 2];
    return Printed(" | %s %.0f nm fwhm %.2f beta %.1f lambda/D %.2f obstr %.2f | ",
                   s.Channels.size() == 3 ? "colour" : "grey", ch.Wavelength_nm, ch.SeeingFwhm_px,
                   s.Optics.MoffatBeta, LambdaOverD_px(ch, s.Optics), s.Optics.Obstruction) +
           DescribeAir(s) + " | " + DescribeCamera(s.Camera);
}

double BlurSigma(const TIndependentScene& s) {
    const TChannel& ch = s.Channels[s.Channels.size() / 2];
    const double airy = AiryFwhmPerLambdaOverD * LambdaOverD_px(ch, s.Optics);
    return std::hypot(ch.SeeingFwhm_px, airy) / FwhmPerSigma;
}

} // namespace

TDraw::TDraw(unsigned seed, TIndependentBody body, int index, bool rings) {
    std::seed_seq sequence{seed, unsigned(body), unsigned(index), unsigned(rings)};
    Rng_.seed(sequence);
}

double TDraw::Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(Rng_);
}

double TDraw::LogUniform(double low, double high) {
    return std::exp(Uniform(std::log(low), std::log(high)));
}

bool TDraw::Chance(double probability) {
    return Uniform(0, 1) < probability;
}

double SunAzimuthFor(double phase_deg, double subObserver_deg, double subSolar_deg, double side) {
    const double a = phase_deg * DegreesToRadians;
    const double b = subObserver_deg * DegreesToRadians;
    const double bs = subSolar_deg * DegreesToRadians;
    // sun . pole = sin B' with the pole at (0, cos B, sin B) and the Sun at phase a from z.
    const double y = std::clamp((std::sin(bs) - std::cos(a) * std::sin(b)) / std::cos(b),
                                -std::sin(a), std::sin(a));
    const double x = side * std::sqrt(std::max(0.0, std::sin(a) * std::sin(a) - y * y));
    return std::atan2(y, x) / DegreesToRadians;
}

void FinishCase(TDraw& draw, int index, const TBodyFrame& frame, TIndependentCase& c) {
    DrawOptics(draw, frame, c);
    DrawChannels(draw, index, frame, c);
    DrawAir(draw, index, frame, c.Scene);
    DrawCamera(draw, index, frame, c.Scene);
    PlaceBody(draw, index, frame, c.Scene);
    c.Truth_px =
        c.Rings ? TrueRingDiameter_px(c.Scene.Body) : TrueEquatorialDiameter_px(c.Scene.Body);
    c.BlurSigma_px = BlurSigma(c.Scene);
    c.Notes = Describe(c);
}
