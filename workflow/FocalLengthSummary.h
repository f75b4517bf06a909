#pragma once

#include "limbfit/Statistics.h"
#include "workflow/AutomaticMeasurement.h"

#include <QJsonObject>

#include <map>
#include <optional>
#include <string>
#include <vector>

// The robust statistics of many focal lengths of one optical train: the median, the spread as
// the median absolute deviation scaled to a normal distribution's sigma, and the median's
// standard error.

inline constexpr double MedianErrorPerMeanError = 1.2533; // sqrt(pi / 2), for large samples

struct TRobustSpread {
    double Median = 0;
    double Sigma = 0;       // MAD x MadToSigma
    double MedianError = 0; // MedianErrorPerMeanError x Sigma / sqrt(n)
    int Count = 0;
};

// nullopt for no values.
std::optional<TRobustSpread> RobustSpread(std::vector<double> values);

// One picture's or frame's outcome as a run's summary and plot count it.
struct TItemOutcome {
    int Number = 0;                       // the frame's number, or the picture's place in the run
    bool Measured = false;                // a focal length at least, composite or precise
    std::optional<double> FocalLength_mm; // the composite one; nullopt without a box
    std::optional<double> Precise_mm;
    double PreciseError_mm = 0; // one standard error
    std::string Rejection;      // why a rejected item gave no focal length
    std::string NoBox;          // why a measured item gave no composite one
    std::string NoPrecise;      // why a measured item gave no precise one
};

// Item `number`'s outcome: `measured`'s focal lengths, else rejected with `failure`.
TItemOutcome ItemOutcome(int number, const std::optional<TAutomaticMeasurement>& measured,
                         const std::string& failure);

// A summary's millimetres in its text: one decimal, the user's decimal separator.
std::string SummaryMillimetres(double value_mm);

// The focal lengths of the pictures or frames of one video or one run, and why the others
// gave none.
class TFocalLengthSummary {
public:
    void Add(const TItemOutcome& item);
    // A measured picture: its focal length or why there is none, and the precise one or why
    // there is none; one of the two at least.
    void AddMeasured(std::optional<double> focal_length_mm, const std::string& no_box_reason,
                     std::optional<double> precise_mm, const std::string& no_precise_reason);
    // A picture or frame that gave no focal length.
    void AddRejected(const std::string& reason);

    int Measured() const { return FMeasured; }
    int Rejected() const;

    // The spread of the composite and of the precise focal lengths, as the text and JSON give
    // them and a plot draws them; nullopt without one.
    std::optional<TRobustSpread> Spread() const;
    std::optional<TRobustSpread> PreciseSpread() const;

    // {"pictures", "used", "rejected", "rejections": {reason: count}, "focal_length_mm":
    //  {"median", "sigma", "standard_error", "used"}, "focal_length_rejections": {reason:
    //  count}, "precise_focal_length_mm": {…} (null without one), "precise_rejections":
    //  {reason: count}}.
    QJsonObject Json() const;
    // One line: the medians with their spread and error, the counts and the reasons.
    std::string Text() const;

private:
    int FMeasured = 0;
    std::vector<double> FSpecified;
    std::map<std::string, int> FNoBox;
    std::vector<double> FPrecise;
    std::map<std::string, int> FRejections;
    std::map<std::string, int> FPreciseRejections;
};
