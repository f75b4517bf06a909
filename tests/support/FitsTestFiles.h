#pragma once

// FITS files written with cfitsio for the tests and the fuzz targets' seeds: the samples of
// each plane as given (doubles, scaled by cfitsio to the BITPIX of the image type), keywords
// as given.

#include <fitsio.h>
#include <opencv2/core.hpp>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fitsfile_test {

using Bytes = std::vector<uint8_t>;

struct TFitsLayout {
    int ImageType = USHORT_IMG; // cfitsio's: BYTE_IMG, SHORT_IMG, USHORT_IMG, LONG_IMG, ...
    double Bscale = 1;          // with Bzero, written and applied when not 1, 0
    double Bzero = 0;
    bool Compressed = false; // tiles in an extension after an empty primary: RICE, floats GZIP
    int Compression = 0;     // cfitsio's method (HCOMPRESS_1, PLIO_1, ...) instead
    std::map<std::string, std::string> Texts;   // keyword -> string value
    std::map<std::string, double> Numbers;      // keyword -> number value
    std::map<std::string, float> Floats;        // as capture programs write their optics
    std::map<std::string, std::string> Primary; // strings of the primary header
    std::vector<long> Axes;                     // instead of the planes' own shape
};

// A file cfitsio could not write ends the test (or the seeds' writer) with its message.
inline void Check(int status) {
    if (status != 0) {
        char text[FLEN_STATUS] = {};
        fits_get_errstatus(status, text);
        throw std::runtime_error(std::string("cfitsio: ") + text);
    }
}

inline Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteKeys(fitsfile* file, const TFitsLayout& layout, int& status) {
    for (const auto& [name, text] : layout.Texts)
        fits_update_key(file, TSTRING, name.c_str(), const_cast<char*>(text.c_str()), nullptr,
                        &status);
    for (const auto& [name, value] : layout.Numbers) {
        double number = value;
        fits_update_key(file, TDOUBLE, name.c_str(), &number, nullptr, &status);
    }
    for (const auto& [name, value] : layout.Floats) {
        float number = value;
        fits_update_key(file, TFLOAT, name.c_str(), &number, nullptr, &status);
    }
}

// The file's bytes: `planes` (one-channel, stored row order, the first plane first) as
// the image of `layout`.
inline Bytes FitsBytes(const std::string& path, const std::vector<cv::Mat>& planes,
                       const TFitsLayout& layout) {
    fitsfile* file = nullptr;
    int status = 0;
    fits_create_file(&file, ("!" + path).c_str(), &status);
    if (layout.Compressed || !layout.Primary.empty()) {
        fits_create_img(file, BYTE_IMG, 0, nullptr, &status);
        for (const auto& [name, text] : layout.Primary)
            fits_update_key(file, TSTRING, name.c_str(), const_cast<char*>(text.c_str()), nullptr,
                            &status);
    }
    const bool floating = layout.ImageType == FLOAT_IMG || layout.ImageType == DOUBLE_IMG;
    if (layout.Compressed) // floats losslessly: gzip without quantizing
        fits_set_compression_type(file,
                                  layout.Compression != 0 ? layout.Compression
                                  : floating              ? GZIP_1
                                                          : RICE_1,
                                  &status);
    if (layout.Compressed && floating)
        fits_set_quantize_level(file, 0, &status);
    std::vector<long> axes = layout.Axes;
    if (axes.empty() && !planes.empty()) {
        axes = {long(planes[0].cols), long(planes[0].rows)};
        if (planes.size() > 1)
            axes.push_back(long(planes.size()));
    }
    if (layout.Compression == HCOMPRESS_1) { // two-dimensional tiles only: the whole plane
        std::vector<long> tile = {axes[0], axes[1], 1};
        fits_set_tile_dim(file, int(axes.size()), tile.data(), &status);
    }
    fits_create_img(file, layout.ImageType, int(axes.size()), axes.data(), &status);
    if (layout.Bscale != 1 || layout.Bzero != 0) {
        double scale = layout.Bscale, zero = layout.Bzero;
        fits_update_key(file, TDOUBLE, "BSCALE", &scale, nullptr, &status);
        fits_update_key(file, TDOUBLE, "BZERO", &zero, nullptr, &status);
        fits_set_bscale(file, scale, zero, &status);
    }
    WriteKeys(file, layout, status);
    LONGLONG first = 1;
    // cfitsio compresses only samples given in the image's own type.
    const bool native = layout.Compressed && (layout.ImageType == USHORT_IMG || floating);
    const int depth = !native ? CV_64F : layout.ImageType == USHORT_IMG ? CV_16U : CV_32F;
    const int type = !native ? TDOUBLE : layout.ImageType == USHORT_IMG ? TUSHORT : TFLOAT;
    for (const cv::Mat& plane : planes) {
        cv::Mat samples;
        plane.convertTo(samples, depth);
        fits_write_img(file, type, first, LONGLONG(samples.total()), samples.data, &status);
        first += LONGLONG(samples.total());
    }
    fits_close_file(file, &status);
    Check(status);
    return ReadAll(path);
}

} // namespace fitsfile_test
