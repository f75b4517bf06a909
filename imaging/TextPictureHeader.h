#pragma once

#include "imaging/PictureHeader.h"

#include <optional>
#include <string_view>

// The headers written as text: the portable pixmaps (P1 to P6), PAM (P7), PFM (PF, Pf) and
// Radiance HDR. nullopt for any other file or a header cut short.
std::optional<TPictureHeader> TextPictureHeader(std::string_view text);
