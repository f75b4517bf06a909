#pragma once

#include <opencv2/core/mat.hpp>

#include <string>
#include <vector>

// The pictures the benchmarks open: a bright disk with a rough limb on a noisy dark sky,
// written once per run into a temporary folder (removed at exit) from a fixed seed, so
// every run decodes the same bytes.
struct BenchPicture {
    std::string name; // e.g. "6000x4000 16-bit TIFF"
    std::string path;
    int width_px = 0;
    int height_px = 0;
    int depth = 0;               // OpenCV depth of the samples: CV_8U or CV_16U
    std::vector<int> parameters; // of the encoder
    bool rendered = false;       // written by its maker (a rendered planet), not WrittenPath
};

// 640 x 480 8-bit colour PNG, 6000 x 4000 8-bit colour PNG, 6000 x 4000 16-bit colour TIFF
// uncompressed (as raw converters commonly write them) and LZW-compressed.
const std::vector<BenchPicture>& BenchPictures();

// The picture's file, written on the first call: only the benchmarks that run pay for it.
const std::string& WrittenPath(const BenchPicture& picture);

// The disk on its sky at `depth` (CV_8U or CV_16U), three channels, from the fixed seed.
cv::Mat DiskOnSky(int width, int height, int depth);
