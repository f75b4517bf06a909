// The floor an opening is measured against: one picture decoded by the image library alone
// (a FITS file by cfitsio alone), nothing else, as a whole process. Prints the picture's size.
//   orvalis-bare-decode FILE
//   orvalis-bare-decode --version   (the image library's version: a bare program's start-up)
#include <fitsio.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int UsageStatus = 2;

bool IsFits(const std::string& path) {
    for (const char* ending : {".fits", ".fit", ".fts", ".FITS", ".FIT", ".FTS"}) {
        const std::string end(ending);
        if (path.size() >= end.size() &&
            path.compare(path.size() - end.size(), end.size(), end) == 0)
            return true;
    }
    return false;
}

// The first image's samples read as 16-bit unsigned into a new buffer, as a decoder hands a
// picture back; the sample count, 0 on a failure.
long long ReadFitsSamples(const std::string& path) {
    fitsfile* file = nullptr;
    int status = 0;
    int axes_count = 0;
    long axes[3] = {1, 1, 1};
    fits_open_image(&file, path.c_str(), READONLY, &status);
    fits_get_img_dim(file, &axes_count, &status);
    fits_get_img_size(file, 3, axes, &status);
    const long long count = status == 0 ? (long long)axes[0] * axes[1] * axes[2] : 0;
    std::vector<unsigned short> samples(size_t(count > 0 ? count : 0));
    int any_blank = 0;
    fits_read_img(file, TUSHORT, 1, count, nullptr, samples.data(), &any_blank, &status);
    fits_close_file(file, &status);
    return status == 0 ? count : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvalis-bare-decode FILE\n");
        return UsageStatus;
    }
    const std::string path = argv[1];
    if (path == "--version") {
        std::printf("OpenCV %s\n", cv::getVersionString().c_str());
        return 0;
    }
    if (IsFits(path)) {
        const long long samples = ReadFitsSamples(path);
        std::printf("%lld samples\n", samples);
        return samples > 0 ? 0 : 1;
    }
    const cv::Mat picture = cv::imread(path, cv::IMREAD_UNCHANGED);
    std::printf("%d x %d, %d channels\n", picture.cols, picture.rows, picture.channels());
    return picture.empty() ? 1 : 0;
}
