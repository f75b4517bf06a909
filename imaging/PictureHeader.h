#pragma once

#include "imaging/PictureKinds.h"

#include <cstdint>
#include <optional>
#include <span>

// What a picture file's first bytes say about it, read without decoding a pixel: its kind
// (the decoder its signature picks), its size, and an upper bound of the bytes per pixel
// the decoder makes of it.
struct TPictureHeader {
    TPictureKindId Kind = TPictureKindId::Png; // the decoder its signature picks
    int64_t Width = 0;
    int64_t Height = 0;
    int64_t BytesPerPixel = 0;
    // False when the end marker a complete file carries is missing: a JPEG's EOI after its
    // scans, a PNG's IEND chunk. Other kinds leave a cut file to their decoders' errors.
    bool Complete = true;
};

// The header of the picture in `bytes`; nullopt when no kind the program opens has this
// signature, or the header is cut short or unreadable. Reads only the kinds that the image
// library decodes and GIF; TIFF, WebP and GIF headers are read through Qt's readers.
std::optional<TPictureHeader> ReadPictureHeader(std::span<const uint8_t> bytes);
