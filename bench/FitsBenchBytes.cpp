#include "FitsBenchBytes.h"

#include <fitsio.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>

std::vector<std::uint8_t> FitsBytesOf(const cv::Mat& grey16) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("orvalis_bench_" + std::to_string(::getpid()) + ".fits");
    fitsfile* file = nullptr;
    int status = 0;
    long axes[] = {grey16.cols, grey16.rows};
    const cv::Mat samples = grey16.isContinuous() ? grey16 : grey16.clone();
    fits_create_file(&file, ("!" + path.string()).c_str(), &status);
    fits_create_img(file, USHORT_IMG, 2, axes, &status);
    fits_write_img(file, TUSHORT, 1, LONGLONG(samples.total()), samples.data, &status);
    fits_close_file(file, &status);
    if (status != 0) {
        throw std::runtime_error("cannot write the benchmark's FITS file");
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(path);
    return bytes;
}

cv::Mat ReadFitsBare(const std::vector<std::uint8_t>& bytes, int rows, int cols) {
    cv::Mat samples(rows, cols, CV_16UC1);
    void* buffer = const_cast<std::uint8_t*>(bytes.data());
    size_t size = bytes.size();
    fitsfile* file = nullptr;
    int status = 0;
    int any_blank = 0;
    fits_open_memfile(&file, "bench", READONLY, &buffer, &size, 0, nullptr, &status);
    fits_read_img(file, TUSHORT, 1, LONGLONG(samples.total()), nullptr, samples.data, &any_blank,
                  &status);
    fits_close_file(file, &status);
    return samples;
}
