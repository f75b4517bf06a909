#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <vector>

// The blurred shapes of the limb model: the square root, tabulated once, and a bare surface's
// sampled shapes, each blurred on demand and kept per blur.

// Sigmas, the Gaussian's reach: the light beyond is under 1e-9 of it.
constexpr double KernelReach = 6.0;
// A bare surface's shapes' step: a tenth of the profiles' 0.25 px samples.
constexpr double ShapeStep_px = 0.025;

// Given: t (pixels inward from the limb) and the blur sigma (pixels).
// Returned: the square root sqrt(s) over s >= 0 blurred by a Gaussian of that sigma, at t;
//   from a table made once, exact far outside and far inside.
double BlurredRoot(double t, double sigma);

// A shape sampled from the limb inwards, sample j over [j h, (j + 1) h] (h = ShapeStep_px), its
// last value holding further in; blurred for each blur asked for and tabulated on the samples'
// grid, so that one kernel serves the whole table.
// Given: the shape's samples. Returned: ValueAt, the unblurred sample holding `inward`;
//   BlurredBy, the shape at one blur (made on first use, then kept), safe from several threads.
class TBlurredShape {
    struct TTable {
        double Low = 0;
        std::vector<double> Values;
    };

public:
    // The shape at one blur, read at many points without looking its table up each time.
    class TBlurred {
    public:
        TBlurred(const TTable& table, double beyond) : FTable(&table), FBeyond(beyond) {}
        double At(double t) const {
            const double position = (t - FTable->Low) / ShapeStep_px;
            if (position <= 0) {
                return 0;
            }
            const auto i = static_cast<std::size_t>(position);
            if (i + 1 >= FTable->Values.size()) {
                return FBeyond;
            }
            const double f = position - double(i);
            return FTable->Values[i] * (1 - f) + FTable->Values[i + 1] * f;
        }

    private:
        const TTable* FTable;
        double FBeyond;
    };

    explicit TBlurredShape(std::vector<double> values);
    double ValueAt(double inward) const;
    // Safe to call from several threads at once.
    TBlurred BlurredBy(double sigma) const;

private:
    const TTable& TableFor(double sigma) const;
    TTable Blurred(double sigma) const;

    std::vector<double> FValues;
    mutable std::map<double, TTable> FTables;
    mutable std::mutex FTablesLock;
};
