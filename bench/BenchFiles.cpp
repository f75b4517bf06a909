// The files the whole-process figures of bench/README.md time, written into a folder:
// a 6000 x 4000 picture of a 1400 px Jupiter as 8-bit PNG, 16-bit TIFF, JPEG and 16-bit grey
// FITS, and a 1936 x 1096 16-bit SER of a 300 px disk with a trailer of times.
//   orvalis-bench-files DIR [SER_FRAMES]
#include "BenchScenes.h"
#include "FitsBenchBytes.h"
#include "support/SerWriter.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int UsageStatus = 2;
constexpr int DefaultSerFrames = 400;
constexpr double BigJupiterRadius_px = 700;
constexpr double SerDiskRadius_px = 150;
constexpr int JpegQuality = 95;
// Frames of the SER rendered apart (noise of their own); the rest repeat them.
constexpr int DistinctSerFrames = 8;
constexpr int SerFrameInterval_ms = 20;

constexpr int PictureWidth = 6000, PictureHeight = 4000;
constexpr int SerWidth = 1936, SerHeight = 1096;

TSynthScene BigJupiter(int depth, int channels) {
    return BenchJupiter(PictureWidth, PictureHeight, BigJupiterRadius_px, depth, channels);
}

void WritePictures(const std::filesystem::path& folder) {
    const cv::Mat colour8 = RenderSyntheticPlanet(BigJupiter(8, 3));
    cv::imwrite((folder / "jupiter-24mp.png").string(), colour8);
    cv::imwrite((folder / "jupiter-24mp.jpg").string(), colour8,
                {cv::IMWRITE_JPEG_QUALITY, JpegQuality});
    cv::imwrite((folder / "jupiter-24mp.tif").string(), RenderSyntheticPlanet(BigJupiter(16, 3)),
                {cv::IMWRITE_TIFF_COMPRESSION, 1});
    serfile::WriteFile((folder / "jupiter-24mp.fits").string(),
                       FitsBytesOf(RenderSyntheticPlanet(BigJupiter(16, 1))));
}

void WriteSer(const std::filesystem::path& folder, int frames) {
    TSynthScene scene = BenchJupiter(SerWidth, SerHeight, SerDiskRadius_px, 16, 1);
    std::vector<cv::Mat> distinct;
    for (int k = 0; k < DistinctSerFrames; ++k) {
        scene.Seed = std::uint32_t(k + 1);
        distinct.push_back(RenderSyntheticPlanet(scene));
    }
    serfile::TSerLayout layout;
    layout.Width = scene.Width;
    layout.Height = scene.Height;
    layout.Bits = 16;
    const uint64_t start = serfile::Ticks(2024, 1, 10, 13, 0, 0);
    std::vector<cv::Mat> all;
    for (int k = 0; k < frames; ++k) {
        all.push_back(distinct[std::size_t(k % DistinctSerFrames)]);
        layout.FrameTicks.push_back(start + uint64_t(k) * SerFrameInterval_ms * 10'000);
    }
    layout.StartUtcTicks = start;
    serfile::WriteFile((folder / "jupiter-1936x1096.ser").string(), serfile::SerBytes(layout, all));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: orvalis-bench-files DIR [SER_FRAMES]\n");
        return UsageStatus;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    WritePictures(folder);
    WriteSer(folder, argc == 3 ? std::atoi(argv[2]) : DefaultSerFrames);
    return 0;
}
