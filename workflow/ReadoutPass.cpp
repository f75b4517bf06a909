#include "workflow/ReadoutPass.h"

#include "astro/OrvalisError.h"

std::optional<TReadoutPass> RunReadoutPass(const TDateTimeFields& local, int target_index,
                                           const std::string& longitude_text,
                                           const std::string& latitude_text,
                                           const QLocale& locale) {
    if (target_index < 0) {
        return std::nullopt;
    }
    const std::optional<TReadoutInstant> instant =
        ReadoutInstant(local.Year, local.Month, local.Day, local.Hour, local.Minute);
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
