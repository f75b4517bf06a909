#pragma once

#include "tools/synth/SynthFeatures.h"

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <vector>

// Deterministic pictures of the Sun and the planets with a known true diameter, for the tests
// and the accuracy command. Lengths in pixels of the picture (x right, y down), angles in
// degrees turning clockwise on the screen, brightness as a fraction of the full scale.

enum class TLimbLaw {
    Linear,       // I = 1 - u (1 - mu): the Sun, always full
    LunarLambert, // I = (1 - L) mu0 + 2 L mu0 / (mu0 + mu): rocky planets lit from PhaseAngle
    Atmosphere,   // I = (1 - u (1 - mu)) min(1, mu0 / mu): gas giants, dim towards the terminator
    Minnaert,     // I = mu0^k mu^(k - 1): any body, k from 0.5 (flat) to 1 (Lambert) and beyond
};

struct TSynthMoon {
    double X = 0;
    double Y = 0;
    double Radius = 1;
    double Brightness = 0.5;
};

struct TSynthScene {
    int Width = 200;
    int Height = 200;
    int Depth = 8;    // 8 or 16 bits per sample
    int Channels = 1; // 1 (grey) or 3 (blue-green-red)
    double CenterX = 100;
    double CenterY = 100;
    double EquatorialRadius = 40;
    double Flattening = 0;       // apparent: polar radius = (1 - f) x equatorial
    double EquatorAngle_deg = 0; // from the x axis to the equator
    TLimbLaw Law = TLimbLaw::LunarLambert;
    double LimbCoefficient = 0.6; // u for Linear and Atmosphere, L for LunarLambert, k for Minnaert
    double PhaseAngle_deg = 0;    // Sun-body-observer
    double SunDirection_deg = 0;  // from the x axis to the bright limb
    double BandContrast = 0;      // latitude bands, relative amplitude
    bool Rings = false;           // Saturn's rings, in the equatorial plane
    double RingTilt_deg = 0;      // B: ring opening towards the observer
    double RingOuterRatio = 2.2694; // A ring outer edge (136 775 km) over the equator
    double RingShare = 1;           // the rings' brightness, times their usual share
    std::vector<TSynthMoon> Moons;
    TSynthFeatures Features; // spots, maria and polar caps; moons in transit and their shadows
    double BlurSigma = 1;    // Gaussian seeing, sigma in pixels
    double MoffatBeta = 0;   // seeing of the Moffat kind of the same FWHM (beta 2.5 to 5); 0: none
    // A haze scatters this share of the body's light into a Gaussian glow of this sigma.
    double GlowShare = 0;
    double GlowSigma = 0;
    // A sharpened stack: light + amount (light - light blurred by sigma), its bright rim and
    // dark moat at the limb.
    double SharpenAmount = 0;
    double SharpenSigma = 0;
    // Atmospheric dispersion in colour: blue and red shifted this far either way along the
    // angle from the x axis (green stays).
    double DispersionShift_px = 0;
    double DispersionAngle_deg = 90;
    // A one-sensor colour camera: each pixel keeps only its RGGB filter's channel, the other
    // two demosaiced from its neighbours (colour pictures only).
    bool Bayer = false;
    int JpegQuality = 0; // saved as JPEG at this quality, 1 to 100 (8-bit only); 0: not
    double Peak = 0.8;   // disk centre at full phase; above 1 the disk is clipped at full scale
    double SkyLevel = 0.02;
    double SkyGradientX = 0; // per pixel
    double SkyGradientY = 0;
    double ReadNoise = 0.002; // sigma, fraction of the full scale
    double ShotNoise = 0.003; // sigma at full scale, grows as the square root of the signal
    std::uint32_t Seed = 1;
};

// The picture: CV_8U or CV_16U with 1 or 3 equal channels. Edges are integrated over each
// pixel (8 x 8 sub-samples where the picture changes within it), then blurred, then the sky,
// the noise and the quantisation are added. Same scene, same pixels, on every run.
cv::Mat RenderSyntheticPlanet(const TSynthScene& scene);

// Diameter in pixels of what the program measures: the equator of the globe, or the outer
// edge of the rings when `rings` is true.
double TrueDiameter(const TSynthScene& scene, bool rings);
