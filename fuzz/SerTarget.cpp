// Fuzz target: a SER video's bytes through the program's SER reader, from an anonymous file
// as the reader reads frames from a file: the header, the trailer's times, the first and
// last frames and the mean of a few. The program's own refusals are the expected ends of a
// bad file; a crash, a sanitizer report, a hang, an exception of another kind or a frame
// outside the reader's contract is a finding.

#include "FuzzSupport.h"

#include "astro/OrvalisError.h"
#include "camera/SerVideo.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using fuzzsupport::Require;

constexpr int MeanFrames = 3; // enough to sum, few enough to stay quick

void CheckFrame(const TSerVideo& video, const cv::Mat& frame) {
    const TSerHeader& header = video.Header();
    Require(frame.rows == header.Height && frame.cols == header.Width, "a frame has its size");
    Require(frame.channels() == header.ShownPlanes(), "a frame has its planes");
    Require(frame.depth() == (header.BytesPerSample() == 2 ? CV_16U : CV_8U), "its depth");
}

void ReadVideo(const std::string& path) {
    const TSerVideo video(path, fuzzsupport::Limits());
    Require(video.FrameCount() >= 1 && video.MissingFrames() >= 0, "whole frames counted");
    CheckFrame(video, video.Frame(0));
    CheckFrame(video, video.Frame(video.FrameCount() - 1));
    for (const int index : {-1, 0, video.FrameCount() - 1, video.FrameCount()})
        video.FrameTimeUtc(index);
    const TSerMean mean = MeanOfFrames(video, MeanFrames);
    CheckFrame(video, mean.Picture);
    Require(mean.FramesUsed >= 1 && mean.FramesUsed <= MeanFrames, "the mean's frames");
    video.Facts();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int file = ::memfd_create("fuzz-ser", MFD_CLOEXEC);
    Require(file >= 0, "an anonymous file");
    Require(::write(file, data, size) == ssize_t(size), "the bytes written");
    try {
        ReadVideo("/proc/self/fd/" + std::to_string(file));
    } catch (const OrvalisError&) {
    }
    ::close(file);
    return 0;
}
