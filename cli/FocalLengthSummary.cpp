#include "cli/FocalLengthSummary.h"

#include "astro/NumberFormat.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

QJsonObject CountsJson(const std::map<std::string, int>& counts) {
    QJsonObject json;
    for (const auto& [reason, count] : counts) {
        json.insert(QString::fromStdString(reason), count);
    }
    return json;
}

QJsonValue SpreadJson(const std::vector<double>& values) {
    const std::optional<TRobustSpread> spread = RobustSpread(values);
    if (!spread) {
        return QJsonValue::Null;
    }
    return QJsonObject{{"median", spread->Median},
                       {"sigma", spread->Sigma},
                       {"standard_error", spread->MedianError},
                       {"used", spread->Count}};
}

std::string SpreadText(const char* name, const std::vector<double>& values) {
    const std::optional<TRobustSpread> spread = RobustSpread(values);
    if (!spread) {
        return std::string(name) + " none";
    }
    // Text output follows the locale's decimal separator, as the window's figures do.
    const auto number = [](double value) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.1f", value);
        return WithUserSeparator(digits);
    };
    return std::string(name) + " median " + number(spread->Median) + " mm, sigma " +
           number(spread->Sigma) + " mm, ± " + number(spread->MedianError) + " mm (" +
           std::to_string(spread->Count) + " used)";
}

std::string CountsText(const std::map<std::string, int>& counts) {
    std::string text;
    for (const auto& [reason, count] : counts) {
        text += (text.empty() ? "" : "; ") + std::to_string(count) + " " + reason;
    }
    return text;
}

} // namespace

std::optional<TRobustSpread> RobustSpread(std::vector<double> values) {
    if (values.empty()) {
        return std::nullopt;
    }
    TRobustSpread spread;
    spread.Count = int(values.size());
    spread.Median = MiddleMedian(values);
    for (double& value : values) {
        value = std::abs(value - spread.Median);
    }
    spread.Sigma = MadToSigma * MiddleMedian(values);
    spread.MedianError = MedianErrorPerMeanError * spread.Sigma / std::sqrt(double(spread.Count));
    return spread;
}

void TFocalLengthSummary::AddMeasured(std::optional<double> focal_length_mm,
                                      const std::string& no_box_reason,
                                      std::optional<double> precise_mm,
                                      const std::string& no_precise_reason) {
    ++FMeasured;
    if (focal_length_mm) {
        FSpecified.push_back(*focal_length_mm);
    } else {
        ++FNoBox[no_box_reason];
    }
    if (precise_mm) {
        FPrecise.push_back(*precise_mm);
    } else {
        ++FPreciseRejections[no_precise_reason];
    }
}

void TFocalLengthSummary::AddRejected(const std::string& reason) {
    ++FRejections[reason];
}

int TFocalLengthSummary::Rejected() const {
    int rejected = 0;
    for (const auto& [reason, count] : FRejections) {
        rejected += count;
    }
    return rejected;
}

QJsonObject TFocalLengthSummary::Json() const {
    return {{"pictures", Measured() + Rejected()},
            {"used", Measured()},
            {"rejected", Rejected()},
            {"rejections", CountsJson(FRejections)},
            {"focal_length_mm", SpreadJson(FSpecified)},
            {"focal_length_rejections", CountsJson(FNoBox)},
            {"precise_focal_length_mm", SpreadJson(FPrecise)},
            {"precise_rejections", CountsJson(FPreciseRejections)}};
}

std::string TFocalLengthSummary::Text() const {
    std::string text =
        std::to_string(Measured()) + " of " + std::to_string(Measured() + Rejected()) +
        " measured: " + SpreadText("FL", FSpecified) + "; " + SpreadText("precise FL", FPrecise);
    if (Rejected() > 0) {
        text += "; rejected: " + CountsText(FRejections);
    }
    if (!FNoBox.empty()) {
        text += "; without a box: " + CountsText(FNoBox);
    }
    if (!FPreciseRejections.empty()) {
        text += "; without a precise fit: " + CountsText(FPreciseRejections);
    }
    return text;
}
