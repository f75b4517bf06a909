#pragma once

#include "camera/CaptureFacts.h"

#include <optional>
#include <string_view>

// The capture time written in a picture's file name (the name alone, or a path: only its
// last part is read), UTC:
//   "2021-07-15-2130_4-Jupiter.tif"  the stacked-result convention, T the tenth of a
//                                    minute: 21:30:24 UT
//   "20210715_213024", "2021-07-15_21-30-24"  capture programs; UTC unless a zone follows
//                                    ("Z", "UTC", "UT", "+0200", "-05:30")
// The date and time must stand apart from other digits and be a real instant of the years
// 1900..2199; any other name (a frame counter, "DSC01234") gives nullopt, and so does a
// zone on the quarter hours beyond any on Earth ("+1500"): a time in an unknown zone is
// no time.
std::optional<TCaptureTime> CaptureTimeFromName(std::string_view name);
