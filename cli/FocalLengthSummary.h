#pragma once

#include "limbfit/Statistics.h"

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

// The focal lengths of the pictures or frames of one video or one run, and why the others
// gave none.
class TFocalLengthSummary {
public:
    // A measured picture: its focal length or why there is none, and the precise one or why
    // there is none; one of the two at least.
    void AddMeasured(std::optional<double> focal_length_mm, const std::string& no_box_reason,
                     std::optional<double> precise_mm, const std::string& no_precise_reason);
    // A picture or frame that gave no focal length.
    void AddRejected(const std::string& reason);

    int Measured() const { return FMeasured; }
    int Rejected() const;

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
