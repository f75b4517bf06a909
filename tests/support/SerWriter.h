#pragma once

// A tiny SER writer for tests: the 178-byte header, frames given as pictures in the
// file's sample layout, and the optional trailer of UTC times (100 ns ticks).

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace serfile {

using Bytes = std::vector<uint8_t>;

struct TSerLayout {
    int32_t ColourId = 0;   // 0 mono, 8..11 Bayer RGGB GRBG GBRG BGGR, 100 RGB, 101 BGR
    int32_t EndianFlag = 0; // as real files: 0 little-endian samples, 1 big-endian
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Bits = 8;
    std::optional<int32_t> FrameCount; // the number of frames given when not said
    std::string Observer, Instrument, Telescope;
    uint64_t StartTicks = 0, StartUtcTicks = 0;
    std::vector<uint64_t> FrameTicks; // the trailer, when not empty
};

inline void PutLittle(Bytes& bytes, uint64_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

inline void PutText(Bytes& bytes, const std::string& text) {
    char field[40] = {};
    std::memcpy(field, text.data(), std::min<size_t>(text.size(), sizeof field));
    bytes.insert(bytes.end(), field, field + sizeof field);
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
inline int64_t DaysFromEpoch(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

// The .NET ticks of a UTC instant: 100 ns from 0001-01-01.
inline uint64_t Ticks(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms = 0) {
    constexpr int64_t TicksPerSecond = 10'000'000;
    constexpr int64_t DaysFrom0001ToEpoch = 719162;
    const int64_t days = DaysFromEpoch(y, mo, d) + DaysFrom0001ToEpoch;
    return uint64_t(((days * 86400 + h * 3600 + mi * 60 + s) * 1000 + ms) *
                    (TicksPerSecond / 1000));
}

// The file's bytes; `frames` hold the samples as stored (RGB order for colour id 100),
// 8- or 16-bit, written with the byte order the flag says.
inline Bytes SerBytes(const TSerLayout& layout, const std::vector<cv::Mat>& frames) {
    Bytes bytes;
    for (const char c : std::string_view("LUCAM-RECORDER"))
        bytes.push_back(uint8_t(c));
    PutLittle(bytes, 0, 4); // LuID
    for (int32_t field : {layout.ColourId, layout.EndianFlag, layout.Width, layout.Height,
                          layout.Bits, layout.FrameCount.value_or(int32_t(frames.size()))})
        PutLittle(bytes, uint32_t(field), 4);
    PutText(bytes, layout.Observer);
    PutText(bytes, layout.Instrument);
    PutText(bytes, layout.Telescope);
    PutLittle(bytes, layout.StartTicks, 8);
    PutLittle(bytes, layout.StartUtcTicks, 8);
    for (const cv::Mat& frame : frames) {
        const cv::Mat whole = frame.isContinuous() ? frame : frame.clone();
        if (whole.elemSize1() == 1) {
            bytes.insert(bytes.end(), whole.data, whole.data + whole.total() * whole.elemSize());
            continue;
        }
        const auto* samples = reinterpret_cast<const uint16_t*>(whole.data);
        for (size_t i = 0; i < whole.total() * whole.channels(); ++i) {
            const uint16_t v = samples[i];
            bytes.push_back(uint8_t(layout.EndianFlag ? v >> 8 : v & 0xFF));
            bytes.push_back(uint8_t(layout.EndianFlag ? v & 0xFF : v >> 8));
        }
    }
    for (uint64_t ticks : layout.FrameTicks)
        PutLittle(bytes, ticks, 8);
    return bytes;
}

// A grey 200 x 160 video, frame i a disk of radius radii[i] px at the centre (none for 0), each
// frame timed `step_ms` after the one before from 2015-03-01 00:00 UT in the trailer.
inline Bytes DiskVideo(const std::vector<int>& radii, int step_ms) {
    TSerLayout layout;
    layout.Width = 200;
    layout.Height = 160;
    std::vector<cv::Mat> frames;
    for (std::size_t i = 0; i < radii.size(); ++i) {
        cv::Mat frame(layout.Height, layout.Width, CV_8UC1, cv::Scalar(0));
        if (radii[i] > 0) {
            cv::circle(frame, {layout.Width / 2, layout.Height / 2}, radii[i], cv::Scalar(200),
                       cv::FILLED, cv::LINE_AA);
        }
        frames.push_back(frame);
        layout.FrameTicks.push_back(Ticks(2015, 3, 1, 0, 0, 0) + uint64_t(i) * step_ms * 10'000);
    }
    return SerBytes(layout, frames);
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace serfile
