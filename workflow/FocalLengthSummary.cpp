#include "workflow/FocalLengthSummary.h"

#include "astro/NumberFormat.h"
#include "workflow/PreciseStage.h"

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

QJsonValue SpreadJson(const std::optional<TRobustSpread>& spread) {
    if (!spread) {
        return QJsonValue::Null;
    }
    return QJsonObject{{"median", spread->Median},
                       {"sigma", spread->Sigma},
                       {"standard_error", spread->MedianError},
                       {"used", spread->Count}};
}

std::string SpreadText(const char* name, const std::optional<TRobustSpread>& spread) {
    if (!spread) {
        return std::string(name) + " none";
    }
    const auto number = SummaryMillimetres;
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

TItemOutcome ItemOutcome(int number, const std::optional<TAutomaticMeasurement>& measured,
                         const std::string& failure) {
    TItemOutcome item;
    item.Number = number;
    if (!measured) {
        item.Rejection = failure;
        return item;
    }
    const TOpening& o = measured->Opening;
    item.Measured = true;
    if (o.DiskFound()) {
        item.FocalLength_mm = o.FocalLength->FocalLengthMm;
    } else {
        item.NoBox = NoDiskMessage();
    }
    if (const std::optional<TPreciseFocalLength>& precise = o.Precise.Result) {
        item.Precise_mm = precise->FocalLength_mm;
        item.PreciseError_mm = precise->FocalLengthError_mm;
    } else {
        item.NoPrecise = NoFitReason(o.Precise);
    }
    return item;
}

std::string SummaryMillimetres(double value_mm) {
    // Text output follows the locale's decimal separator, as the window's figures do.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.1f", value_mm);
    return WithUserSeparator(digits);
}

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

void TFocalLengthSummary::Add(const TItemOutcome& item) {
    if (item.Measured) {
        AddMeasured(item.FocalLength_mm, item.NoBox, item.Precise_mm, item.NoPrecise);
    } else {
        AddRejected(item.Rejection);
    }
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

std::optional<TRobustSpread> TFocalLengthSummary::Spread() const {
    return RobustSpread(FSpecified);
}

std::optional<TRobustSpread> TFocalLengthSummary::PreciseSpread() const {
    return RobustSpread(FPrecise);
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
            {"focal_length_mm", SpreadJson(Spread())},
            {"focal_length_rejections", CountsJson(FNoBox)},
            {"precise_focal_length_mm", SpreadJson(PreciseSpread())},
            {"precise_rejections", CountsJson(FPreciseRejections)}};
}

std::string TFocalLengthSummary::Text() const {
    std::string text = std::to_string(Measured()) + " of " +
                       std::to_string(Measured() + Rejected()) +
                       " measured: " + SpreadText("FL", Spread()) + "; " +
                       SpreadText("precise FL", PreciseSpread());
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
