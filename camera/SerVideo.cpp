#include "camera/SerVideo.h"

#include "astro/OrvalisError.h"
#include "camera/CaptureTime.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>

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
// The trailer's times read at a time: a trailer costs the times it gives, not its bytes twice.
constexpr size_t TimesPerRead = 8192;
// Bytes of a band of rows the mean sums at once over every frame it uses.
constexpr uint64_t MeanBandBytes = uint64_t(4) << 20;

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

void CheckSizes(const TSerHeader& header, const TPictureLimits& limits) {
    if (header.BitsPerPlane < 1 || header.BitsPerPlane > MaxBitsPerPlane)
        throw OrvalisError("SER bit depth " + std::to_string(header.BitsPerPlane) +
                           " is outside 1..16");
    if (header.Width < 1 || header.Height < 1 || header.FrameCount < 1)
        throw OrvalisError("SER header gives " + std::to_string(header.Width) + " x " +
                           std::to_string(header.Height) + " pixels and " +
                           std::to_string(header.FrameCount) + " frames");
    CheckPictureSize("SER frames",
                     {header.Width, header.Height, header.Planes(), header.BytesPerSample()},
                     limits);
}

std::string SystemError(const std::string& path, const char* what) {
    return "SER video " + path + " " + what + " (" + std::strerror(errno) + ")";
}

// `count` bytes at `offset` of the file into `target`, all of them or an error (errno set;
// 0 when the file ended first).
bool ReadAt(int file, uint64_t offset, void* target, size_t count) {
    auto* into = static_cast<char*>(target);
    while (count > 0) {
        errno = 0;
        const ssize_t got = ::pread(file, into, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        offset += static_cast<uint64_t>(got);
        count -= static_cast<size_t>(got);
    }
    return true;
}

void SwapBytes(cv::Mat& samples) {
    for (int row = 0; row < samples.rows; ++row) {
        auto* sample = samples.ptr<uint16_t>(row);
        for (size_t i = 0, n = size_t(samples.cols) * size_t(samples.channels()); i < n; ++i)
            sample[i] = static_cast<uint16_t>(sample[i] << 8 | sample[i] >> 8);
    }
}

// Sums of at most `frames` samples, exact: 16-bit ones for 8-bit frames where they fit.
int SumDepth(int depth, int frames) {
    constexpr int Most8BitInSixteen = 65535 / 255;
    return depth == CV_8U && frames <= Most8BitInSixteen ? CV_16U : CV_32S;
}

} // namespace

uint64_t TSerHeader::FrameBytes() const {
    return uint64_t(Width) * uint64_t(Height) * uint64_t(Planes()) * uint64_t(BytesPerSample());
}

int TSerHeader::StoredType() const {
    return CV_MAKETYPE(BytesPerSample() == 2 ? CV_16U : CV_8U, Planes());
}

bool HasSerSignature(std::span<const uint8_t> head) {
    return head.size() >= SerSignature.size() &&
           std::string_view(reinterpret_cast<const char*>(head.data()), SerSignature.size()) ==
               SerSignature;
}

TSerHeader ParseSerHeader(std::span<const uint8_t, SerHeaderBytes> bytes,
                          const TPictureLimits& limits) {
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
    CheckSizes(header, limits);
    header.Observer = Text(bytes, ObserverAt);
    header.Instrument = Text(bytes, InstrumentAt);
    header.Telescope = Text(bytes, TelescopeAt);
    header.Start = DateTimeFromTicks(LittleEndian(bytes, DateTimeAt, TimeBytes));
    header.StartUtc = DateTimeFromTicks(LittleEndian(bytes, DateTimeUtcAt, TimeBytes));
    return header;
}

TSerVideo::TSerVideo(const std::string& path, const TPictureLimits& limits) : FPath(path) {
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
        FHeader = ParseSerHeader(head, limits);
        const uint64_t size = static_cast<uint64_t>(status.st_size);
        if (S_ISREG(status.st_mode))
            CheckHoles("SER video", FFile, status.st_size, limits);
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
    std::vector<uint8_t> piece(TimesPerRead * TimeBytes);
    FFrameTimes.reserve(frames); // the file holds them: bounded by its real size
    bool any = false;
    for (uint64_t first = 0; first < frames; first += TimesPerRead) {
        const size_t count = size_t(std::min<uint64_t>(TimesPerRead, frames - first));
        if (!ReadAt(FFile, trailerAt + first * TimeBytes, piece.data(), count * TimeBytes))
            throw OrvalisError(SystemError(FPath, "cannot be read"));
        for (size_t i = 0; i < count; ++i) {
            const auto time = DateTimeFromTicks(LittleEndian(piece, i * TimeBytes, TimeBytes));
            FFrameTimes.push_back(time.value_or(0));
            any = any || time.has_value();
        }
    }
    if (!any)
        FFrameTimes = {};
}

std::optional<TDateTime> TSerVideo::FrameTimeUtc(int index) const {
    if (index < 0 || size_t(index) >= FFrameTimes.size() || FFrameTimes[index] == 0)
        return std::nullopt;
    return FFrameTimes[size_t(index)];
}

void TSerVideo::ThrowReadFailure(int index, uint64_t end) const {
    if (errno != 0)
        throw OrvalisError(SystemError(FPath, "cannot be read"));
    struct stat status {};
    const std::string now = ::fstat(FFile, &status) == 0
                                ? " (" + std::to_string(status.st_size) + " bytes now)"
                                : std::string();
    throw OrvalisError("SER video " + FPath + " ends before frame " + std::to_string(index + 1) +
                       ": the file became shorter while it was read; it needs " +
                       std::to_string(end) + " bytes" + now);
}

void TSerVideo::ReadStoredRows(int index, const cv::Range& rows, cv::Mat& into) const {
    if (index < 0 || index >= FWholeFrames)
        throw OrvalisError("SER frame " + std::to_string(index + 1) + " is not in the video (" +
                           std::to_string(FWholeFrames) + " frames)");
    CV_Assert(into.isContinuous() && into.type() == FHeader.StoredType() &&
              into.rows == rows.size() && into.cols == FHeader.Width);
    const uint64_t rowBytes = FHeader.FrameBytes() / uint64_t(FHeader.Height);
    const uint64_t at =
        SerHeaderBytes + uint64_t(index) * FHeader.FrameBytes() + uint64_t(rows.start) * rowBytes;
    const size_t bytes = size_t(rowBytes) * size_t(rows.size());
    if (!ReadAt(FFile, at, into.data, bytes))
        ThrowReadFailure(index, at + bytes);
    if (FHeader.BytesPerSample() == 2 &&
        FHeader.BigEndian != (std::endian::native == std::endian::big))
        SwapBytes(into);
}

cv::Mat TSerVideo::Shown(cv::Mat stored) const {
    if (FHeader.Colour == TSerColour::Rgb)
        cv::cvtColor(stored, stored, cv::COLOR_RGB2BGR);
    else if (FHeader.Colour == TSerColour::Bayer)
        stored = Demosaiced(stored, FHeader.Pattern);
    return stored;
}

cv::Mat TSerVideo::Frame(int index) const {
    cv::Mat frame(FHeader.Height, FHeader.Width, FHeader.StoredType());
    ReadStoredRows(index, cv::Range(0, FHeader.Height), frame);
    return Shown(std::move(frame));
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
    std::vector<int> used;
    for (int i = 0; i < count; ++i) // the middle frame of each of `count` equal stretches
        used.push_back(int((2 * int64_t(i) + 1) * video.FrameCount() / (2 * int64_t(count))));
    const TSerHeader& header = video.Header();
    const int type = header.StoredType();
    cv::Mat mean(header.Height, header.Width, type);
    const uint64_t rowBytes = header.FrameBytes() / uint64_t(header.Height);
    const int bandRows =
        int(std::clamp<uint64_t>(MeanBandBytes / rowBytes, 1, uint64_t(header.Height)));
    cv::Mat band(bandRows, header.Width, type), sum;
    const int sumType = CV_MAKETYPE(SumDepth(CV_MAT_DEPTH(type), count), header.Planes());
    const bool rgb = header.Colour == TSerColour::Rgb;
    for (int first = 0; first < header.Height; first += bandRows) {
        const cv::Range rows(first, std::min(header.Height, first + bandRows));
        cv::Mat into = band.rowRange(0, rows.size());
        sum = cv::Mat::zeros(rows.size(), header.Width, sumType);
        for (const int index : used) {
            video.ReadStoredRows(index, rows, into);
            cv::add(sum, into, sum, cv::noArray(), sumType);
        }
        cv::Mat out = mean.rowRange(rows);
        sum.convertTo(out, type, 1.0 / count);
        if (rgb) { // turned round a band at a time: no second picture for it
            cv::cvtColor(out, into, cv::COLOR_RGB2BGR);
            into.copyTo(out);
        }
    }
    TSerMean result;
    result.Picture = rgb ? mean : video.Shown(std::move(mean));
    result.FramesUsed = count;
    const auto first = video.FrameTimeUtc(used.front()), last = video.FrameTimeUtc(used.back());
    if (first && last)
        result.Time = TCaptureTime{(*first + *last) / 2, TTimeSource::Ser, false};
    else
        result.Time = video.Facts().Time;
    return result;
}
