#include "camera/SerVideo.h"

#include "astro/OrvalisError.h"
#include "camera/CaptureTime.h"
#include "camera/PictureLimit.h"

#include <opencv2/imgproc.hpp>

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view SerSignature = "LUCAM-RECORDER";
constexpr int MaxBitsPerPlane = 16;
constexpr size_t SerTextBytes = 40;
constexpr size_t TimeBytes = 8;

// Where the header keeps its fields (all integers little-endian).
enum THeaderOffset : size_t {
    ColourIdAt = 18,
    EndiannessAt = 22,
    WidthAt = 26,
    HeightAt = 30,
    DepthAt = 34,
    FrameCountAt = 38,
    ObserverAt = 42,
    InstrumentAt = 82,
    TelescopeAt = 122,
    DateTimeAt = 162,
    DateTimeUtcAt = 170,
};

enum TColourId {
    Mono = 0,
    FirstBayer = 8,
    LastBayer = 11,
    FirstCmy = 16,
    LastCmy = 19,
    Rgb = 100,
    Bgr = 101
};

uint64_t LittleEndian(std::span<const uint8_t> bytes, size_t at, size_t count) {
    uint64_t value = 0;
    for (size_t i = count; i-- > 0;)
        value = value << 8 | bytes[at + i];
    return value;
}

int32_t Int32(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(LittleEndian(bytes, at, 4)));
}

std::string Text(std::span<const uint8_t> bytes, size_t at) {
    std::string text(reinterpret_cast<const char*>(bytes.data() + at), SerTextBytes);
    text.resize(std::strlen(text.c_str()));
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

void ReadColour(int32_t id, TSerHeader& header) {
    if (id >= FirstBayer && id <= LastBayer) {
        header.Colour = TSerColour::Bayer;
        header.Pattern = static_cast<TBayerPattern>(id - FirstBayer); // RGGB, GRBG, GBRG, BGGR
    } else if (id == Mono || id == Rgb || id == Bgr) {
        header.Colour = id == Mono  ? TSerColour::Mono
                        : id == Rgb ? TSerColour::Rgb
                                    : TSerColour::Bgr;
    } else if (id >= FirstCmy && id <= LastCmy) {
        throw OrvalisError("SER video of a CMY mosaic (colour id " + std::to_string(id) +
                           "), which the program does not read");
    } else {
        throw OrvalisError("SER colour id " + std::to_string(id) +
                           " is unknown (0 mono, 8-11 Bayer, 100 RGB, 101 BGR)");
    }
}

void CheckSizes(const TSerHeader& header, int64_t max_pixels) {
    if (header.BitsPerPlane < 1 || header.BitsPerPlane > MaxBitsPerPlane)
        throw OrvalisError("SER bit depth " + std::to_string(header.BitsPerPlane) +
                           " is outside 1..16");
    if (header.Width < 1 || header.Height < 1 || header.FrameCount < 1)
        throw OrvalisError("SER header gives " + std::to_string(header.Width) + " x " +
                           std::to_string(header.Height) + " pixels and " +
                           std::to_string(header.FrameCount) + " frames");
    CheckPictureSize("SER frames", header.Width, header.Height, max_pixels);
}

std::string SystemError(const std::string& path, const char* what) {
    return "SER video " + path + " " + what + " (" + std::strerror(errno) + ")";
}

// `count` bytes at `offset` of the file into `target`, all of them or an error.
bool ReadAt(int file, uint64_t offset, void* target, size_t count) {
    auto* into = static_cast<char*>(target);
    while (count > 0) {
        const ssize_t got = ::pread(file, into, count, static_cast<off_t>(offset));
        if (got <= 0)
            return false;
        into += got;
        offset += static_cast<uint64_t>(got);
        count -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace

uint64_t TSerHeader::FrameBytes() const {
    return uint64_t(Width) * uint64_t(Height) * uint64_t(Planes()) * uint64_t(BytesPerSample());
}

bool HasSerSignature(std::span<const uint8_t> head) {
    return head.size() >= SerSignature.size() &&
           std::string_view(reinterpret_cast<const char*>(head.data()), SerSignature.size()) ==
               SerSignature;
}

TSerHeader ParseSerHeader(std::span<const uint8_t, SerHeaderBytes> bytes, int64_t max_pixels) {
    if (!HasSerSignature(bytes))
        throw OrvalisError("file is no SER video (no LUCAM-RECORDER mark)");
    TSerHeader header;
    ReadColour(Int32(bytes, ColourIdAt), header);
    // The description says 1 for little-endian samples, but the first writers took the
    // flag the other way round and real files follow them: 0 is little-endian.
    header.BigEndian = Int32(bytes, EndiannessAt) != 0;
    header.Width = Int32(bytes, WidthAt);
    header.Height = Int32(bytes, HeightAt);
    header.BitsPerPlane = Int32(bytes, DepthAt);
    header.FrameCount = Int32(bytes, FrameCountAt);
    CheckSizes(header, max_pixels);
    header.Observer = Text(bytes, ObserverAt);
    header.Instrument = Text(bytes, InstrumentAt);
    header.Telescope = Text(bytes, TelescopeAt);
    header.Start = DateTimeFromTicks(LittleEndian(bytes, DateTimeAt, TimeBytes));
    header.StartUtc = DateTimeFromTicks(LittleEndian(bytes, DateTimeUtcAt, TimeBytes));
    return header;
}

TSerVideo::TSerVideo(const std::string& path, int64_t max_pixels) : FPath(path) {
    FFile = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (FFile < 0 || ::fstat(FFile, &status) != 0) {
        const std::string message = SystemError(path, "cannot be read");
        Close();
        throw OrvalisError(message);
    }
    std::array<uint8_t, SerHeaderBytes> head{};
    try {
        if (!ReadAt(FFile, 0, head.data(), head.size()))
            throw OrvalisError("file is no SER video (shorter than its header)");
        FHeader = ParseSerHeader(head, max_pixels);
        const uint64_t size = static_cast<uint64_t>(status.st_size);
        FWholeFrames = int(std::min<uint64_t>(uint64_t(FHeader.FrameCount),
                                              (size - SerHeaderBytes) / FHeader.FrameBytes()));
        if (FWholeFrames == 0)
            throw OrvalisError("SER video ends before its first frame");
        ReadFrameTimes(size);
    } catch (...) {
        Close(); // a constructor that throws runs no destructor
        throw;
    }
}

TSerVideo::~TSerVideo() {
    Close();
}

void TSerVideo::Close() {
    if (FFile >= 0)
        ::close(FFile);
    FFile = -1;
}

void TSerVideo::ReadFrameTimes(uint64_t file_size) {
    const uint64_t frames = uint64_t(FHeader.FrameCount);
    const uint64_t trailerAt = SerHeaderBytes + FHeader.FrameBytes() * frames;
    if (file_size < trailerAt + frames * TimeBytes)
        return;
    std::vector<uint8_t> trailer(frames * TimeBytes);
    if (!ReadAt(FFile, trailerAt, trailer.data(), trailer.size()))
        throw OrvalisError(SystemError(FPath, "cannot be read"));
    FFrameTimes.reserve(frames);
    bool any = false;
    for (uint64_t i = 0; i < frames; ++i) {
        const auto time = DateTimeFromTicks(LittleEndian(trailer, i * TimeBytes, TimeBytes));
        FFrameTimes.push_back(time.value_or(0));
        any = any || time.has_value();
    }
    if (!any)
        FFrameTimes.clear();
}

std::optional<TDateTime> TSerVideo::FrameTimeUtc(int index) const {
    if (index < 0 || size_t(index) >= FFrameTimes.size() || FFrameTimes[index] == 0)
        return std::nullopt;
    return FFrameTimes[size_t(index)];
}

cv::Mat TSerVideo::Frame(int index) const {
    if (index < 0 || index >= FWholeFrames)
        throw OrvalisError("SER frame " + std::to_string(index + 1) + " is not in the video (" +
                           std::to_string(FWholeFrames) + " frames)");
    const int depth = FHeader.BytesPerSample() == 2 ? CV_16U : CV_8U;
    cv::Mat frame(FHeader.Height, FHeader.Width, CV_MAKETYPE(depth, FHeader.Planes()));
    const uint64_t at = SerHeaderBytes + uint64_t(index) * FHeader.FrameBytes();
    if (!ReadAt(FFile, at, frame.data, FHeader.FrameBytes()))
        throw OrvalisError(SystemError(FPath, "cannot be read"));
    if (depth == CV_16U && FHeader.BigEndian != (std::endian::native == std::endian::big)) {
        auto* samples = reinterpret_cast<uint16_t*>(frame.data);
        for (size_t i = 0, n = frame.total() * frame.channels(); i < n; ++i)
            samples[i] = static_cast<uint16_t>(samples[i] << 8 | samples[i] >> 8);
    }
    if (FHeader.Colour == TSerColour::Rgb)
        cv::cvtColor(frame, frame, cv::COLOR_RGB2BGR);
    else if (FHeader.Colour == TSerColour::Bayer)
        frame = Demosaiced(frame, FHeader.Pattern);
    return frame;
}

TCaptureFacts TSerVideo::Facts() const {
    TCaptureFacts facts;
    if (FHeader.StartUtc)
        facts.Time = TCaptureTime{*FHeader.StartUtc, TTimeSource::Ser, false};
    else if (FHeader.Start)
        facts.Time = TCaptureTime{*FHeader.Start, TTimeSource::Ser, true};
    facts.Observer = FHeader.Observer;
    facts.Instrument = FHeader.Instrument;
    facts.Telescope = FHeader.Telescope;
    return facts;
}

TSerMean MeanOfFrames(const TSerVideo& video, int max_frames) {
    const int count = std::max(1, std::min(max_frames, video.FrameCount()));
    TSerMean mean;
    cv::Mat sum;
    std::vector<int> used;
    for (int i = 0; i < count; ++i) {
        // The middle frame of each of `count` equal stretches of the video.
        const int index = int((2 * int64_t(i) + 1) * video.FrameCount() / (2 * int64_t(count)));
        const cv::Mat frame = video.Frame(index);
        if (sum.empty())
            sum = cv::Mat::zeros(frame.size(), CV_MAKETYPE(CV_64F, frame.channels()));
        cv::add(sum, frame, sum, cv::noArray(), sum.type());
        used.push_back(index);
        mean.Picture.create(frame.size(), frame.type()); // the frames' own depth
    }
    sum.convertTo(mean.Picture, mean.Picture.type(), 1.0 / count);
    mean.FramesUsed = count;
    const auto first = video.FrameTimeUtc(used.front()), last = video.FrameTimeUtc(used.back());
    if (first && last)
        mean.Time = TCaptureTime{(*first + *last) / 2, TTimeSource::Ser, false};
    else
        mean.Time = video.Facts().Time;
    return mean;
}
