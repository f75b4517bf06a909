#include "workflow/ReadoutPass.h"

#include "astro/NumberFormat.h"
#include "astro/OrvalisError.h"

#include <mutex>

namespace {

// The readout's models read the process's zone and shared tables: one pass at a time.
std::mutex PassMutex;

// The pass at the instant `instant_of` gives, under the one lock; nullopt without a target or
// an instant.
template <typename TInstantOf>
std::optional<TReadoutPass> Pass(TInstantOf instant_of, int target_index,
                                 const std::string& longitude_text,
                                 const std::string& latitude_text, const QLocale& locale) {
    if (target_index < 0) {
        return std::nullopt;
    }
    const std::lock_guard<std::mutex> one_at_a_time(PassMutex);
    const std::optional<TReadoutInstant> instant = instant_of();
    if (!instant) {
        return std::nullopt;
    }
    TReadoutPass pass;
    pass.Instant = *instant;
    pass.UniversalTime = UniversalTimeText(instant->UT, locale);
    try {
        pass.Readout = ComputeReadout(*instant, target_index, longitude_text, latitude_text);
    } catch (const OrvalisError& failure) {
        pass.Failure = failure.what();
    }
    return pass;
}

} // namespace

std::optional<TReadoutPass> RunReadoutPass(const TDateTimeFields& local, int target_index,
                                           const std::string& longitude_text,
                                           const std::string& latitude_text,
                                           const QLocale& locale) {
    const auto minute = [&local] {
        return ReadoutInstant(local.Year, local.Month, local.Day, local.Hour, local.Minute);
    };
    return Pass(minute, target_index, longitude_text, latitude_text, locale);
}

std::optional<TReadoutPass> RunReadoutPassAt(TDateTime ut, int target_index,
                                             const std::string& longitude_text,
                                             const std::string& latitude_text,
                                             const QLocale& locale) {
    const auto instant = [ut] { return std::optional(ReadoutInstantAt(ut)); };
    return Pass(instant, target_index, longitude_text, latitude_text, locale);
}

TReadoutReport ReadoutReport(const std::optional<TReadoutPass>& pass, int target_index,
                             const std::string& longitude_text, const std::string& latitude_text) {
    if (!pass) {
        throw OrvalisError("the time is no date and time of the calendar");
    }
    if (!pass->Readout) {
        throw OrvalisError(pass->Failure);
    }
    TReadoutReport report;
    report.TargetIndex = target_index;
    report.Day = pass->Instant.Day;
    report.UT = pass->Instant.UT;
    report.UniversalTime = pass->UniversalTime;
    report.Readout = *pass->Readout;
    report.Observer = {double(StrToFloat(longitude_text)), double(StrToFloat(latitude_text))};
    return report;
}
