#pragma once

#include <opencv2/core/mat.hpp>

#include <string>
#include <string_view>

// Decodes the picture file at `path` (the file system's bytes) as it is stored: its own
// channel count and sample depth, EXIF orientation ignored. Returns an empty Mat when
// the file is missing, unreadable, of a kind no decoder reads, or a DICOM file (see
// HasDicomMark); a picture beyond the decoder's limits lets the decoder's cv::Exception out.
cv::Mat DecodePicture(const std::string& path);

// True when `head`, the first bytes of a file, carries the DICOM mark ("DICM" at byte
// 128). The image library hands such files to a medical decoder that trusts the lengths
// written in them (a 261-byte file makes it fill 2 GB), so they are never decoded.
bool HasDicomMark(std::string_view head);

// The working image of a decoded picture: same size, 8-bit, 3 channels BGR. Grey is
// copied into the three channels; samples wider than 8 bits (16-bit, float, ...) are
// scaled by 1/255, rounded half to even and clamped to 0..255. An 8-bit colour picture
// is its own working image: the result shares its pixels, so releasing `decoded` frees
// nothing until the working image goes too. Throws OrvalisError for an empty picture, a
// channel count other than 1 or 3, or signed 8-bit samples.
cv::Mat ToWorkingImage(const cv::Mat& decoded);

// Throws the OrvalisError of ToWorkingImage for a picture that has no working image.
void RequireWorkingForm(const cv::Mat& decoded);

// Writes ToWorkingImage(decoded) into `working`, which already has the picture's size and
// 8-bit BGR samples (a view of a bitmap's pixels, say) and keeps its own memory and row
// stride: no picture-sized copy in between. Throws as ToWorkingImage does, before writing
// anything, and cv::Exception when `working` has another size or type.
void WriteWorkingImage(const cv::Mat& decoded, cv::Mat& working);
