// The independent renderer's light: the Sun's limb darkening, the planets' laws and Saturn's
// rings, against published values.
#include "LightMoments.h"
#include "tools/independent/IndependentRender.h"
#include "tools/independent/RingSystem.h"
#include "tools/independent/SceneLight.h"
#include "tools/independent/SurfaceLaws.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace {

// The light of the pixel whose centre lies nearest `r` px from the body's centre along +x,
// over the light at the body's centre, and where exactly that pixel's centre lies.
struct TRelative {
    double Light, Radius_px;
};
TRelative RelativeAt(const cv::Mat& light, const TIndependentScene& s, double r) {
    const int y = int(s.Body.CenterY);
    const int x = int(std::floor(s.Body.CenterX + r));
    const double centre = light.at<double>(y, int(s.Body.CenterX));
    return {light.at<double>(y, x) / centre, x + 0.5 - s.Body.CenterX};
}

// Neckel & Labs (1994, Sol. Phys. 153, 91), table 1, the 541.76 nm row: A0 ... A5.
constexpr std::array<double, 6> NeckelLabs542 = {0.26073, 1.27428,  -1.30352,
                                                 1.47085, -0.96618, 0.26384};

TEST(IndependentLight, TheSunDarkensAsNeckelAndLabsMeasured) {
    TIndependentScene s = UniformGlobe(300, 1, 0, 0);
    s.Body.Law = TSurfaceLaw::Photosphere;
    s.Channels[0].Wavelength_nm = 541.76;
    const cv::Mat light = ObservedLight(s, false)[0];
    for (const double r : {0.3, 0.6, 0.8, 0.9, 0.95}) {
        SCOPED_TRACE(r);
        const TRelative seen = RelativeAt(light, s, r * 300);
        const double rho = seen.Radius_px / 300, mu = std::sqrt(1 - rho * rho);
        double expected = 0;
        for (int k = 5; k >= 0; --k) {
            expected = expected * mu + NeckelLabs542[std::size_t(k)];
        }
        // The centre pixel's own light is the disk centre's within 1e-5.
        EXPECT_NEAR(seen.Light, expected, 2e-3);
    }
}

TEST(IndependentLight, MinnaertsExponentComesBackFromTheFullDisk) {
    for (const double k : {0.6, 0.85, 1.05}) {
        SCOPED_TRACE(k);
        TIndependentScene s = UniformGlobe(200, 1, 0, 0);
        s.Channels[0].MinnaertK = k;
        const cv::Mat light = ObservedLight(s, false)[0];
        // At full phase mu0 = mu, so I = mu^(2k - 1): the slope of log I over log mu.
        const TRelative inner = RelativeAt(light, s, 60), outer = RelativeAt(light, s, 180);
        const auto mu = [](const TRelative& p) {
            return std::sqrt(1 - std::pow(p.Radius_px / 200, 2));
        };
        const double slope = std::log(outer.Light / inner.Light) / std::log(mu(outer) / mu(inner));
        EXPECT_NEAR(slope, 2 * k - 1, 0.01);
    }
}

// Chandrasekhar (1960, "Radiative Transfer", table XIII): H of conservative isotropic
// scattering, H(0.5) = 2.0127 and H(1) = 2.9078; Hapke's approximation holds them to 1 %.
TEST(IndependentLight, CloudDecksScatterAsChandrasekharTabulated) {
    EXPECT_NEAR(ChandrasekharH(0.5, 1), 2.0127, 0.02);
    EXPECT_NEAR(ChandrasekharH(1, 1), 2.9078, 0.03);
    EXPECT_DOUBLE_EQ(ChandrasekharH(0, 0.9), 1);
    // Reciprocity: a deep cloud sends back alike with incidence and emission swapped.
    EXPECT_NEAR(CloudDeckRadiance(0.3, 0.8, 0.98) * 0.8, CloudDeckRadiance(0.8, 0.3, 0.98) * 0.3,
                1e-12);
}

// Saturn seen from above its pole with the Sun behind the observer: every ring-plane radius
// shows as it is, without foreshortening.
TIndependentScene FaceOnSaturn(double radius_px) {
    TIndependentScene s = UniformGlobe(radius_px, 54364.0 / 60268.0, 90, 0);
    s.Width = s.Height = int(4.8 * radius_px);
    s.Body.CenterX = s.Body.CenterY = s.Width / 2.0;
    s.Body.Rings = true;
    s.Body.PhaseAngle_deg = 1e-3;
    return s;
}

double RingLightAt(const TSceneLight& light, double radius_km) {
    return light.Radiance(radius_km / SaturnEquatorialRadius_km, 0, TChannel{});
}

TEST(IndependentLight, TheRingsHaveTheirGapsAndZonesWherePublished) {
    const TSceneLight light(FaceOnSaturn(100));
    struct TZone {
        const char* Name;
        double Inside_km, Outside_km; // a dark gap's middle, and bright ring beside it
    };
    // USGS ring and gap nomenclature: the Encke gap at 133 590 km, 325 km wide; the Keeler
    // gap near 136 485 km; the Huygens gap at the Cassini division's inner edge.
    for (const TZone& gap : {TZone{"Encke", 133590, 133300}, TZone{"Keeler", 136500, 136450},
                             TZone{"Huygens", 117700, 117400}}) {
        SCOPED_TRACE(gap.Name);
        EXPECT_EQ(RingLightAt(light, gap.Inside_km), 0);
        EXPECT_GT(RingLightAt(light, gap.Outside_km), 0);
    }
    EXPECT_GT(RingLightAt(light, 136760), 0);
    EXPECT_EQ(RingLightAt(light, 136780), 0); // the A ring's outer edge at 136 770 km
    const double b = RingLightAt(light, 107000), innerA = RingLightAt(light, 125000);
    const double outerA = RingLightAt(light, 135000), cassini = RingLightAt(light, 119500);
    const double c = RingLightAt(light, 80000);
    EXPECT_GT(b, innerA);
    EXPECT_GT(innerA, outerA); // the A ring darkens beyond the Encke gap
    EXPECT_GT(outerA, cassini);
    EXPECT_GT(b, 2 * c);
}

TEST(IndependentLight, TheEnckeGapShowsAtItsRadiusInThePicture) {
    const double radius_px = 150; // the gap 0.8 px wide
    const TIndependentScene s = FaceOnSaturn(radius_px);
    const cv::Mat light = ObservedLight(s, false)[0];
    const double gap_px = 133590 / SaturnEquatorialRadius_km * radius_px;
    // The darkest pixel across the ring, along +x from the centre, near where the gap lies.
    int darkest = 0;
    double least = INFINITY;
    for (int x = int(gap_px) - 6; x <= int(gap_px) + 6; ++x) {
        const double v = light.at<double>(int(s.Body.CenterY), int(s.Body.CenterX) + x);
        if (v < least) {
            least = v;
            darkest = x;
        }
    }
    EXPECT_NEAR(darkest + 0.5, gap_px, 0.75);
    EXPECT_NEAR(TrueRingDiameter_px(s.Body), 2 * 136770 / SaturnEquatorialRadius_km * radius_px,
                1e-9);
}

TEST(IndependentLight, TheGlobeShadowsTheRingsBehindIt) {
    TIndependentScene s = FaceOnSaturn(100);
    s.Body.SubObserverLatitude_deg = 26;
    s.Body.PhaseAngle_deg = 30;
    s.Body.SunAzimuth_deg = 0; // the Sun off +x: the globe's shadow falls towards -x
    const TSceneLight light(s);
    // B ring points behind the globe, past its limb on either side (sky frame, radii).
    const double behindLeft = light.Radiance(-1.4, 0.35, TChannel{});
    const double behindRight = light.Radiance(1.4, 0.35, TChannel{});
    EXPECT_GT(behindRight, 0);
    EXPECT_EQ(behindLeft, 0);
    // In front of the globe the rings are lit on both sides.
    EXPECT_NEAR(light.Radiance(-1.4, -0.35, TChannel{}), light.Radiance(1.4, -0.35, TChannel{}),
                1e-12);
}

} // namespace
