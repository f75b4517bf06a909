#pragma once

#include "camera/BayerMosaic.h"
#include "camera/CaptureFacts.h"
#include "imaging/PictureLimits.h"

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// SER, the raw video of astro cameras: a 178-byte header, the frames one after another,
// then optionally one UTC time per frame.

inline constexpr size_t SerHeaderBytes = 178;

// True when `head`, the first bytes of a file, starts as a SER video does.
bool HasSerSignature(std::span<const uint8_t> head);

enum class TSerColour { Mono, Bayer, Rgb, Bgr };

struct TSerHeader {
    TSerColour Colour = TSerColour::Mono;
    TBayerPattern Pattern = TBayerPattern::RGGB; // of a Bayer video
    int Width = 0;
    int Height = 0;
    int BitsPerPlane = 8;   // 1..16: one byte per sample up to 8, two from 9
    int FrameCount = 0;     // as the header says; the file may hold fewer
    bool BigEndian = false; // of two-byte samples
    std::string Observer;
    std::string Instrument;
    std::string Telescope;
    std::optional<TDateTime> Start;    // the capture computer's wall clock
    std::optional<TDateTime> StartUtc; // UTC

    int Planes() const { return Colour == TSerColour::Rgb || Colour == TSerColour::Bgr ? 3 : 1; }
    int ShownPlanes() const { return Colour == TSerColour::Mono ? 1 : 3; } // a mosaic's in colour
    int BytesPerSample() const { return BitsPerPlane > 8 ? 2 : 1; }
    uint64_t FrameBytes() const;
    int StoredType() const; // the image library's type of a frame as stored
};

// The header of a SER file. Throws OrvalisError for another file, an unknown or unread
// colour id (the CMY mosaics), a bit depth outside 1..16, a width, height or frame count
// below 1, or frames beyond `limits` (CheckPictureSize).
TSerHeader ParseSerHeader(std::span<const uint8_t, SerHeaderBytes> bytes,
                          const TPictureLimits& limits);

// A SER file opened for reading frames one at a time; the file stays on disk, a frame is
// read when asked for. Frame() may be called from several threads at once.
class TSerVideo {
public:
    // Throws OrvalisError for a file that cannot be read, ParseSerHeader's errors, a file
    // with holes beyond the limits' (CheckHoles) and a file that ends before its first frame.
    // The trailer's times are read in small pieces: they cost 8 bytes a whole frame.
    TSerVideo(const std::string& path, const TPictureLimits& limits);
    ~TSerVideo();
    TSerVideo(const TSerVideo&) = delete;
    TSerVideo& operator=(const TSerVideo&) = delete;

    const TSerHeader& Header() const { return FHeader; }
    // The frames the file holds whole, and how many of the header's count it lacks.
    int FrameCount() const { return FWholeFrames; }
    int MissingFrames() const { return FHeader.FrameCount - FWholeFrames; }
    // True when the file ends with one UTC time per frame (not all zero).
    bool HasFrameTimes() const { return !FFrameTimes.empty(); }
    // Frame `index`'s UTC time from the trailer; nullopt without one.
    std::optional<TDateTime> FrameTimeUtc(int index) const;

    // Frame `index` (0 .. FrameCount() - 1) as the program's picture: 8- or 16-bit as
    // stored, grey, or BGR (RGB turned round, a mosaic demosaiced). Throws OrvalisError for
    // an index out of range or a failing read, saying so when the file has become shorter
    // than the frame since it was opened.
    cv::Mat Frame(int index) const;

    // Rows `rows` of frame `index` as stored (StoredType, samples in the machine's order) read
    // into `into`, which has their size and type. Throws as Frame.
    void ReadStoredRows(int index, const cv::Range& rows, cv::Mat& into) const;
    // A frame as stored (or the mean of some) as the program's picture, as Frame gives it.
    cv::Mat Shown(cv::Mat stored) const;

    // The header's facts: start time (UTC, else the wall clock flagged local), observer,
    // instrument and telescope.
    TCaptureFacts Facts() const;

private:
    std::string FPath;
    int FFile = -1;
    TSerHeader FHeader;
    int FWholeFrames = 0;
    std::vector<TDateTime> FFrameTimes;

    void ReadFrameTimes(uint64_t file_size);
    void Close();
    [[noreturn]] void ThrowReadFailure(int index, uint64_t end) const;
};

// How many frames the picture of a video averages at most: enough to smooth the seeing and
// the noise, few enough to open in a moment.
inline constexpr int SerMeanFrames = 256;

struct TSerMean {
    cv::Mat Picture; // the frames' mean, at their depth and colour
    int FramesUsed = 0;
    std::optional<TCaptureTime> Time; // the middle of the used frames, else the header's
};

// The mean of at most `max_frames` frames spread evenly over the video: the video's picture
// for one measurement. Summed a band of rows at a time over the frames, in integers, so it
// holds little beyond the mean itself.
TSerMean MeanOfFrames(const TSerVideo& video, int max_frames);
