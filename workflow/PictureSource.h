#pragma once

#include "camera/CaptureFacts.h"
#include "imaging/PictureLimits.h"
#include "imaging/WorkingLevels.h"

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <span>
#include <string>

// Where a picture comes from: a file, or a file's bytes already in memory.
struct TPictureSource {
    std::string Path;                      // the file system's bytes; names the picture
    std::span<const std::uint8_t> Bytes;   // decoded instead of the file when not empty
    TPictureLimits Limits = PictureLimits; // what it may cost (a fuzz target's are smaller)
};

TPictureSource PictureFile(std::string path);
// The bytes must outlive the decode; `name` only names them.
TPictureSource PictureBytes(std::span<const std::uint8_t> bytes, std::string name = {});

// The picture decoded as it is stored (its own channels and depth). Empty when nothing could
// be read (missing, unreadable, of a kind no decoder reads, DICOM). With `quiet`, the
// decoders' own warnings are kept off standard error: the PNG and JPEG libraries write there
// directly, while a front names each failing picture itself. Throws OrvalisError naming the
// decoder's refusal (a picture beyond its limits, or its own report), and memory that ran
// out as NotEnoughMemoryMessage with what the picture's opening needs.
cv::Mat DecodeSource(const TPictureSource& source, bool quiet);

// A decoded picture with what its file says of the capture.
struct TDecodedPicture {
    cv::Mat Picture;
    TCaptureFacts Facts;
    TSampleDepth Depth;    // what the file declares of its samples' depth
    int VideoFrames = 0;   // of a SER: the frames averaged into Picture
    int MissingFrames = 0; // of a SER cut short: the frames its header counts but it lacks
};

// DecodeSource's picture by the file's kind, with its capture facts: a FITS file (by its
// signature) through the FITS reader; a SER video as the mean of its frames (at most
// SerMeanFrames), timed at their middle; anything else through the picture decoders, with
// the EXIF block of the same bytes. Items the file lacks are taken from its name's capture
// time. Throws as DecodeSource, and OrvalisError for what the camera readers refuse (a FITS
// without an image, a header time that does not parse, ...).
TDecodedPicture DecodeWithFacts(const TPictureSource& source, bool quiet);

// Standard error kept for the program's own lines while the object lives: decoders kept quiet
// on other threads wait meanwhile, and it waits for those already quiet.
class TStandardErrorKept {
public:
    TStandardErrorKept();
    ~TStandardErrorKept();
    TStandardErrorKept(const TStandardErrorKept&) = delete;
    TStandardErrorKept& operator=(const TStandardErrorKept&) = delete;
};

class TSerVideo;
// What a video's header declares of its samples' depth (PixelDepthPerPlane).
TSampleDepth SampleDepthOf(const TSerVideo& video);

// True when the file at `path` (the file system's bytes) begins as a SER video does.
bool IsVideoFile(const std::string& path);

// The message for a picture that decoded to nothing.
inline constexpr char NoPictureReadMessage[] =
    "cannot read the picture (missing, unreadable or of a kind no decoder reads)";
