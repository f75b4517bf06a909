#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <span>
#include <string>

// Where a picture comes from: a file, or a file's bytes already in memory.
struct TPictureSource {
    std::string Path;                    // the file system's bytes; names the picture
    std::span<const std::uint8_t> Bytes; // decoded instead of the file when not empty
};

TPictureSource PictureFile(std::string path);
// The bytes must outlive the decode; `name` only names them.
TPictureSource PictureBytes(std::span<const std::uint8_t> bytes, std::string name = {});

// The picture decoded as it is stored (its own channels and depth). Empty when nothing could
// be read (missing, unreadable, of a kind no decoder reads, DICOM). With `quiet`, the
// decoders' own warnings are kept off standard error: the PNG and JPEG libraries write there
// directly, while a front names each failing picture itself. Throws OrvalisError naming the
// decoder's refusal (a picture beyond its limits, or its own report).
cv::Mat DecodeSource(const TPictureSource& source, bool quiet);

// The message for a picture that decoded to nothing.
inline constexpr char NoPictureReadMessage[] =
    "cannot read the picture (missing, unreadable or of a kind no decoder reads)";
