#include "measure/FocalLength.h"

#include "astro/AngleConstants.h"
#include "astro/NumberFormat.h"
#include "astro/OrvalisError.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double MicrometresPerMillimetre = 1000;

// C++ divides by zero silently; the user is meant to read why nothing came out.
long double Divide(long double numerator, long double denominator) {
    if (denominator == 0) {
        throw OrvalisError("Floating point division by zero");
    }
    return numerator / denominator;
}

// Nearest whole millimetre, exact halves to the even neighbour (the default rounding mode).
int RoundToInt32(long double value) {
    const long double rounded = std::nearbyintl(value);
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
          rounded <= std::numeric_limits<std::int32_t>::max())) {
        throw OrvalisError("Floating point overflow");
    }
    return static_cast<int>(rounded);
}

int RoundToPixel(long double value) {
    return static_cast<int>(std::nearbyintl(value));
}

} // namespace

int CalcPointLength(TPoint P1, TPoint P2) {
    const std::int64_t dx = static_cast<std::int64_t>(P2.X) - P1.X;
    const std::int64_t dy = static_cast<std::int64_t>(P2.Y) - P1.Y;
    return static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

TOptics ReadOptics(const std::string& pixel_size_text, const std::string& aperture_text) {
    TOptics optics{ReadTypedNumber(pixel_size_text), ReadTypedNumber(aperture_text), 0};
    if (!TryStrToInt(aperture_text, optics.WholeAperture_mm)) {
        optics.WholeAperture_mm = 0;
    }
    return optics;
}

TOptics OpticsOf(long double pixelSize_um, int aperture_mm) {
    return {{pixelSize_um, {}}, {aperture_mm, {}}, aperture_mm};
}

std::optional<TCompositeFL> CompositeFocalLength(TPoint point1, TPoint point2, double ad_arcsec,
                                                 const TOptics& optics) {
    if (!IsPlaced(point1) || !IsPlaced(point2)) {
        return std::nullopt;
    }
    const int length = CalcPointLength(point1, point2);
    if (length == 0) {
        return TCompositeFL{};
    }
    const double pixel_size_mm =
        static_cast<double>(optics.PixelSize_um.Get()) / MicrometresPerMillimetre;
    const double arcsec_per_mm =
        static_cast<double>(Divide(ad_arcsec, length * static_cast<long double>(pixel_size_mm)));
    TCompositeFL result;
    result.FocalLengthMm = RoundToInt32(Divide(ImageScaleArcsecondsPerRadian, arcsec_per_mm));
    result.FocalRatio = Divide(result.FocalLengthMm, optics.WholeAperture_mm);
    return result;
}

std::string CompositeFLText(const TCompositeFL& focal_length) {
    return Format("FL = %dmm (F/%.1f)",
                  {static_cast<long long>(focal_length.FocalLengthMm), focal_length.FocalRatio});
}

TPoint RotatePoint(TPoint P, TPoint C, long double angle_deg) {
    const long double a = angle_deg * Pi / 180;
    const long double dx = P.X - C.X;
    const long double dy = P.Y - C.Y;
    const long double cos_a = std::cos(a);
    const long double sin_a = std::sin(a);
    return {RoundToPixel(C.X + dx * cos_a - dy * sin_a),
            RoundToPixel(C.Y + dx * sin_a + dy * cos_a)};
}
