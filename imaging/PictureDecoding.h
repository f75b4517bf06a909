#pragma once

#include "imaging/PictureLimits.h"
#include "imaging/PictureMemory.h"
#include "imaging/WorkingLevels.h"

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Decodes the picture in `bytes` as it is stored: its own channel count and sample depth,
// EXIF orientation ignored, except that float samples (TIFF, OpenEXR, Radiance HDR, PFM)
// come out as the 16-bit picture of the same content: clamped to 0..1 (NaN to 0), then to
// 0..65535, rounded, so brighter values clip at white. GIF goes through Qt's reader into 8-bit
// BGR. Returns an empty Mat for bytes of a kind no decoder reads, a DICOM file (see
// HasDicomMark), an unreadable header or a picture its decoder rejects. Throws OrvalisError, in
// words for the user, for a picture beyond the limits' Pixels or SampleBytes, and for a JPEG or
// PNG cut short (its end marker missing), which the decoders would fill in silently;
// std::bad_alloc when the memory for the picture its header describes cannot be had (see
// IsOutOfMemory).
cv::Mat DecodePictureBytes(std::span<const uint8_t> bytes,
                           const TPictureLimits& limits = PictureLimits);

// Reads the file at `path` (the file system's bytes) once, whole, and decodes those bytes
// with DecodePictureBytes: a pipe works, and what is checked is what is decoded. A missing
// or unreadable file, or a folder, gives an empty Mat; throws as ReadPictureFile.
cv::Mat DecodePicture(const std::string& path);

// The file at `path` read once, whole; nullopt when it cannot be opened or read. Throws
// OrvalisError, before its bytes are read, for a regular file beyond the limits' FileBytes
// or with holes beyond their HoleBytes, and for a pipe or device that gives more than
// StreamBytes.
std::optional<TPictureBytes> ReadPictureFile(const std::string& path,
                                             const TPictureLimits& limits = PictureLimits);

// True when `failure` says that memory ran out: std::bad_alloc, or the image library's
// own report of it.
bool IsOutOfMemory(const std::exception& failure);

// True when `head`, the first bytes of a file, carries the DICOM mark ("DICM" at byte
// 128). The image library hands such files to a medical decoder that trusts the lengths
// written in them (a 261-byte file makes it fill 2 GB), so they are never decoded.
bool HasDicomMark(std::string_view head);

// The working image of a decoded picture at `levels` (WorkingLevelsOf; the specified
// conversion by default): same size, 8-bit, 3 channels BGR. Grey is copied into the three
// channels; samples wider than 8 bits (16-bit, float, ...) are scaled by 1/255, or from the
// own levels, rounded half to even and clamped to 0..255. An 8-bit colour picture is its
// own working image: the result shares its pixels, so releasing `decoded` frees nothing
// until the working image goes too. Throws OrvalisError for an empty picture, a channel
// count other than 1 or 3, or signed 8-bit samples.
cv::Mat ToWorkingImage(const cv::Mat& decoded, const TWorkingLevels& levels = {});

// Throws the OrvalisError of ToWorkingImage for a picture that has no working image.
void RequireWorkingForm(const cv::Mat& decoded);

// Writes ToWorkingImage(decoded, levels) into `working`, which already has the picture's size and
// 8-bit BGR samples (a view of a bitmap's pixels, say) and keeps its own memory and row
// stride: no picture-sized copy in between. Throws as ToWorkingImage does, before writing
// anything, and cv::Exception when `working` has another size or type.
void WriteWorkingImage(const cv::Mat& decoded, cv::Mat& working, const TWorkingLevels& levels = {});

// The 8-bit samples of a grey picture, scaled as for its working image, whose three
// channels they are: the picture itself when it is 8-bit. Throws as ToWorkingImage does,
// and cv::Exception for a colour picture.
cv::Mat EightBitGrey(const cv::Mat& decoded, const TWorkingLevels& levels = {});
