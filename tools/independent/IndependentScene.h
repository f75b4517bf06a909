#pragma once

#include <cstdint>
#include <vector>

// A picture of the Sun or a planet as an observer meets it: the body's shape and light, its
// rings, the air it is seen through, the telescope, the camera and the file. Lengths in pixels
// of the picture (x right, y down) unless a name says otherwise, angles in degrees. The sky
// frame is the body's: x along its projected equator, y along its projected north pole, z
// towards the observer.

// How the body's surface sends back the light that falls on it.
enum class TSurfaceLaw {
    Photosphere, // the Sun's own light, darkened towards the limb (Neckel & Labs 1994)
    Minnaert,    // I/F = A mu0^k mu^(k-1)
    CloudDeck,   // multiple scattering in a deep, isotropically scattering cloud (Chandrasekhar)
    Regolith,    // Hapke's bidirectional reflectance of a rough, particulate surface
};

// Hapke's parameters (Hapke 2012, "Theory of Reflectance and Emittance Spectroscopy", ch. 12).
struct THapkeParameters {
    double SingleScatteringAlbedo = 0.2;
    double LobeWidth = 0.2;    // b of the double Henyey-Greenstein phase function
    double BackShare = 0.5;    // c: > 0 scatters backwards
    double SurgeWidth = 0.06;  // h of the shadow-hiding opposition surge
    double SurgeAmplitude = 1; // B0
    double Roughness_deg = 20; // the mean slope angle
};

// What one colour channel of the camera sees: its wavelength, the surface law's parameters
// there, and the seeing's width there.
struct TChannel {
    double Wavelength_nm = 550;
    double MinnaertK = 1;
    double MinnaertAlbedo = 0.5;
    double CloudAlbedo = 0.99; // single-scattering albedo of the cloud deck
    THapkeParameters Hapke;
    double SeeingFwhm_px = 2;
    double RingBrightness = 1; // the rings' particles' brightness, times their table value
};

// A patch of different albedo on the globe (a mare, a cap, a sunspot), soft over its outer
// fifth; latitudes are planetographic (the surface normal's).
struct TAlbedoPatch {
    double Longitude_deg = 0; // from the central meridian, towards +x
    double Latitude_deg = 0;
    double Radius_deg = 10; // as an arc on the sphere
    double Contrast = -0.3; // the albedo is (1 + contrast) times the surface's
};
// A belt or zone between two latitudes, soft over 1.5 degrees at each edge.
struct TAlbedoBand {
    double SouthLatitude_deg = 0;
    double NorthLatitude_deg = 10;
    double Contrast = -0.2;
};

struct TBody {
    TSurfaceLaw Law = TSurfaceLaw::Minnaert;
    double CenterX = 100;
    double CenterY = 100;
    double EquatorialRadius_px = 40;
    double PolarOverEquatorial = 1; // the true shape's, not the outline's
    double SubObserverLatitude_deg = 0;
    double PoleAngle_deg = 0; // on the screen, from up (-y) turning towards +x
    double PhaseAngle_deg = 0;
    // Where the Sun lies around the sky frame's z axis, from +x towards +y.
    double SunAzimuth_deg = 0;
    bool Rings = false; // Saturn's main rings, in the equatorial plane
    std::vector<TAlbedoPatch> Patches;
    std::vector<TAlbedoBand> Bands;
};

struct TAir {
    bool Present = true;          // false: a picture taken above the air
    double TrueAltitude_deg = 45; // of the body's centre
    double Pressure_hPa = 1010;
    double Temperature_C = 10;
    double ZenithAngle_deg = 0; // the zenith's direction on the screen, from up towards +x
    // A corrector that brings the colours' centres together (the squeeze stays).
    bool DispersionCorrected = false;
};

struct TOptics {
    double Scale_arcsecPerPx = 0.2;
    double Aperture_mm = 200; // 0: no diffraction core
    double Obstruction = 0;   // the secondary mirror's diameter over the aperture's
    double MoffatBeta = 3;    // the seeing's wings (Moffat 1969)
};

enum class TToneCurve { Linear, Srgb, Gamma };

struct TCamera {
    double FullWell_e = 20000;
    double Peak_e = 10000; // a frame's electrons at the body's brightest pixel
    int Frames = 1;        // averaged into the picture by a stacking program
    double ReadNoise_e = 2;
    double Bias_adu = 64;
    int Bits = 12;          // of the converter: 8, 12, 14 or 16
    bool MsbAligned = true; // stored in a 16-bit file shifted to its top bits
    double SkyLevel = 0.01; // the sky's light at the body, times the body's peak
    double SkyGradient = 0; // across the frame, times the sky's level
    double SkyGradientAngle_deg = 0;
    TToneCurve Tone = TToneCurve::Linear; // encoded into 8 bits when not linear
    double Gamma = 2.2;
    int JpegQuality = 0; // 0: not saved as JPEG
    bool Bayer = false;  // a one-shot colour sensor's RGGB mosaic, demosaiced
    std::uint32_t Seed = 1;
};

struct TIndependentScene {
    int Width = 200;
    int Height = 200;
    TBody Body;
    std::vector<TChannel> Channels{TChannel{}}; // one (grey) or three (blue, green, red)
    TAir Air;
    TOptics Optics;
    TCamera Camera;
};

// The diameter, in pixels, of what the program measures: the globe's equator, or the A ring's
// outer edge, as they would show without the air.
double TrueEquatorialDiameter_px(const TBody& body);
double TrueRingDiameter_px(const TBody& body);
