#include "cli/CaptureJson.h"

#include "astro/AstroAngleUnit.h"
#include "measure/Readout.h"
#include "workflow/HeaderValues.h"

#include <QJsonValue>

#include <cstdio>

namespace {

void InsertNumber(QJsonObject& json, const char* key, const std::optional<double>& value,
                  const char* source) {
    if (value) {
        json.insert(QLatin1String(key), *value);
        json.insert(QLatin1String(key) + QLatin1String("_source"), QLatin1String(source));
    }
}

void InsertText(QJsonObject& json, const char* key, const std::string& text) {
    if (!text.empty()) {
        json.insert(QLatin1String(key), QString::fromStdString(text));
    }
}

} // namespace

std::string UtcText(TDateTime utc) {
    return UtcText(DecodeDateTime(utc));
}

std::string UtcText(const TDateTimeFields& f) {
    char text[32];
    if (f.Millisecond != 0) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", f.Year, f.Month,
                      f.Day, f.Hour, f.Minute, f.Second, f.Millisecond);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", f.Year, f.Month, f.Day,
                      f.Hour, f.Minute, f.Second);
    }
    return text;
}

QJsonObject CaptureJson(const TCaptureFacts& facts, int video_frames, int missing_frames) {
    QJsonObject json;
    if (facts.Time) {
        json.insert("time_utc", QString::fromStdString(UtcText(CaptureUtc(*facts.Time))));
        json.insert("time_source", QLatin1String(TimeSourceName(facts.Time->Source)));
        if (facts.Time->LocalWallClock) {
            json.insert("time_zone", QLatin1String("none written: read as the local time"));
        }
    }
    const char* header = HeaderSourceName(facts);
    InsertNumber(json, "pixel_size_um", facts.PixelWidth_um, header);
    if (facts.Binning) {
        json.insert("binning", *facts.Binning);
    }
    InsertNumber(json, "aperture_mm", facts.Aperture_mm, header);
    InsertNumber(json, "native_focal_length_mm", facts.FocalLength_mm, header);
    InsertNumber(json, "longitude_deg", facts.Longitude_deg, header);
    InsertNumber(json, "latitude_deg", facts.Latitude_deg, header);
    if (facts.TargetIndex) {
        json.insert("target", QString::fromUtf8(Targets()[*facts.TargetIndex].Text));
    }
    InsertText(json, "object", facts.Object);
    InsertText(json, "instrument", facts.Instrument);
    InsertText(json, "telescope", facts.Telescope);
    InsertText(json, "observer", facts.Observer);
    if (video_frames > 0) {
        json.insert("video_frames_averaged", video_frames);
        json.insert("video_frames_missing", missing_frames);
    }
    return json;
}
