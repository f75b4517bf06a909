#include "BenchPictures.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kNoiseSeed = 20140210;
constexpr double kSkyLevel = 12;         // 8-bit grey of the sky, below the detector's 25
constexpr double kDiskLevel = 170;       // 8-bit grey of the disk
constexpr double kNoiseSigma = 6;        // 8-bit units: sensor noise keeps PNG from shrinking
constexpr double kDiskDiameter = 0.6;    // of the picture's height
constexpr double kSixteenBitScale = 257; // 8-bit full scale to 16-bit full scale
constexpr double kSeeingSigma = 2;       // pixels: a limb as the sky blurs it, so the fit sees one

fs::path BenchFolder() {
    static const fs::path folder =
        fs::temp_directory_path() / ("orvalis-bench-" + std::to_string(::getpid()));
    return folder;
}

void RemoveBenchFolder() {
    std::error_code ignored;
    fs::remove_all(BenchFolder(), ignored);
}

BenchPicture Described(const std::string& name, const std::string& file, int width, int height,
                       int depth, int tiffCompression = 0) {
    BenchPicture picture{name, (BenchFolder() / file).string(), width, height, depth, {}};
    if (tiffCompression != 0)
        picture.parameters = {cv::IMWRITE_TIFF_COMPRESSION, tiffCompression};
    return picture;
}

std::vector<BenchPicture> DescribeAll() {
    fs::create_directories(BenchFolder());
    std::atexit(RemoveBenchFolder);
    const int noCompression = 1;  // libtiff's COMPRESSION_NONE
    const int lzwCompression = 5; // libtiff's COMPRESSION_LZW
    return {
        Described("640x480 8-bit PNG", "small8.png", 640, 480, CV_8U),
        Described("6000x4000 8-bit PNG", "large8.png", 6000, 4000, CV_8U),
        Described("6000x4000 16-bit TIFF", "large16.tif", 6000, 4000, CV_16U, noCompression),
        Described("6000x4000 16-bit LZW TIFF", "large16-lzw.tif", 6000, 4000, CV_16U,
                  lzwCompression),
    };
}

} // namespace

const std::vector<BenchPicture>& BenchPictures() {
    static const std::vector<BenchPicture> pictures = DescribeAll();
    return pictures;
}

const std::string& WrittenPath(const BenchPicture& picture) {
    if (!fs::exists(picture.path) &&
        !cv::imwrite(picture.path, DiskOnSky(picture.width_px, picture.height_px, picture.depth),
                     picture.parameters))
        throw std::runtime_error("cannot write " + picture.path);
    return picture.path;
}

// A round disk, its edge covered pixel by pixel (cv::circle draws a polygon, some pixels off
// the circle at this size, which the limb fit rightly refuses as no limb).
cv::Mat DiskOnSky(int width, int height, int depth) {
    cv::Mat picture(height, width, CV_32FC3);
    const cv::Point2d centre(width / 2.0, height / 2.0);
    const double radius = height * kDiskDiameter / 2;
    const cv::Vec3f sky = cv::Vec3f::all(float(kSkyLevel));
    const cv::Vec3f disk(float(kDiskLevel), float(kDiskLevel + 10), float(kDiskLevel + 20));
    picture.forEach<cv::Vec3f>([&](cv::Vec3f& pixel, const int* at) {
        const double distance = std::hypot(at[1] + 0.5 - centre.x, at[0] + 0.5 - centre.y);
        const float covered = float(std::clamp(radius - distance + 0.5, 0.0, 1.0));
        pixel = sky + covered * (disk - sky);
    });
    cv::GaussianBlur(picture, picture, {}, kSeeingSigma);
    cv::Mat noise(picture.size(), picture.type());
    cv::RNG rng(kNoiseSeed);
    rng.fill(noise, cv::RNG::NORMAL, 0, kNoiseSigma);
    picture += noise;
    cv::Mat samples;
    picture.convertTo(samples, CV_MAKETYPE(depth, 3), depth == CV_16U ? kSixteenBitScale : 1);
    return samples;
}
