#include "cli/MeasureInputs.h"

#include "astro/AstroAngleUnit.h"
#include "astro/NumberFormat.h"
#include "astro/OrvalisError.h"
#include "cli/CaptureJson.h"
#include "cli/CliRun.h"
#include "workflow/HeaderValues.h"
#include "workflow/ReadoutPass.h"

namespace {

constexpr char FromOption[] = "option";
constexpr char FromDefault[] = "default";

std::string PlaceText(bool given, const std::string& option,
                      const std::optional<THeaderValue>& file) {
    return given || !file ? option : file->Text;
}

void ResolveTime(const std::optional<TDateTimeFields>& option_local, const TCaptureFacts& facts,
                 TMeasureInputs& inputs) {
    if (option_local) {
        inputs.OptionLocal = option_local;
        inputs.Utc = LocalTimeToUT(EncodeDateTime(*option_local));
        inputs.TimeSource = FromOption;
        return;
    }
    if (!facts.Time) {
        throw TUsageError("the file carries no capture time: give --time");
    }
    inputs.TimeWithoutZone = facts.Time->LocalWallClock;
    inputs.Utc = CaptureUtc(*facts.Time);
    inputs.TimeSource = TimeSourceName(facts.Time->Source);
}

void ResolveOptics(const TCliRequest& request, const TCaptureFacts& facts,
                   const THeaderInputs& header, TMeasureInputs& inputs) {
    inputs.PixelSize_um = request.PixelSize_um;
    inputs.PixelSizeSource = request.Given.PixelSize ? FromOption : FromDefault;
    if (!request.Given.PixelSize && header.PixelSize_um) {
        inputs.PixelSize_um = header.PixelSize_um->Value;
        inputs.PixelSizeSource = HeaderSourceName(facts);
    }
    inputs.Aperture_mm = request.Aperture_mm;
    inputs.ApertureSource = request.Given.Aperture ? FromOption : FromDefault;
    if (!request.Given.Aperture && header.Aperture_mm) {
        inputs.Aperture_mm = int(header.Aperture_mm->Value);
        inputs.ApertureSource = HeaderSourceName(facts);
    }
}

} // namespace

TMeasureInputs ResolveInputs(const TCliRequest& request,
                             const std::optional<TDateTimeFields>& option_local,
                             const TCaptureFacts& facts) {
    TMeasureInputs inputs;
    inputs.TargetIndex = request.TargetIndex;
    if (!request.Given.Target && request.TargetIndex < 0) {
        if (!facts.TargetIndex) {
            throw TUsageError("the file names no target: give --target");
        }
        inputs.TargetIndex = *facts.TargetIndex;
    }
    ResolveTime(option_local, facts, inputs);
    const THeaderInputs header = AcceptedHeaderValues(facts);
    inputs.LongitudeText =
        PlaceText(request.Given.Longitude, request.LongitudeText, header.Longitude_deg);
    inputs.LatitudeText =
        PlaceText(request.Given.Latitude, request.LatitudeText, header.Latitude_deg);
    ResolveOptics(request, facts, header, inputs);
    return inputs;
}

TReadoutReport ReadoutFor(const TMeasureInputs& inputs, const QLocale& locale) {
    const std::string longitude = WithUserSeparator(inputs.LongitudeText);
    const std::string latitude = WithUserSeparator(inputs.LatitudeText);
    const int target = inputs.TargetIndex;
    return ReadoutReport(
        inputs.OptionLocal
            ? RunReadoutPass(*inputs.OptionLocal, target, longitude, latitude, locale)
            : RunReadoutPassAt(inputs.Utc, target, longitude, latitude, locale),
        target, longitude, latitude);
}

QJsonObject InputsJson(const TMeasureInputs& inputs, const TCaptureFacts& facts) {
    QJsonObject json = CaptureJson(facts, 0, 0);
    json.insert("time_utc", QString::fromStdString(UtcText(inputs.Utc)));
    json.insert("time_source", QString::fromStdString(inputs.TimeSource));
    if (!inputs.TimeWithoutZone) {
        json.remove("time_zone");
    }
    json.insert("pixel_size_um", double(inputs.PixelSize_um));
    json.insert("pixel_size_source", QString::fromStdString(inputs.PixelSizeSource));
    json.insert("aperture_mm", inputs.Aperture_mm);
    json.insert("aperture_source", QString::fromStdString(inputs.ApertureSource));
    return json;
}
