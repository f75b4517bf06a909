#pragma once

#include "camera/CaptureFacts.h"

#include <QJsonObject>

#include <string>

// "YYYY-MM-DDThh:mm:ss[.mmm]Z" of a UTC date-time, the milliseconds only when not zero.
std::string UtcText(TDateTime utc);
std::string UtcText(const TDateTimeFields& utc);

// What a picture file says of its capture, for the JSON of a measured picture: the time in
// UTC with its source ("fits", "ser", "exif", "name"; a time without a zone is read on the
// run's clock and says so), pixel size, aperture, focal length, place, target and names,
// each with its source, only what the file carries. A video adds its frames averaged and
// missing.
QJsonObject CaptureJson(const TCaptureFacts& facts, int video_frames, int missing_frames);
