#include "camera/FitsReader.h"

#include "astro/OrvalisError.h"
#include "camera/BayerMosaic.h"
#include "camera/FitsFacts.h"
#include "camera/FitsHeaderCheck.h"

#include <fitsio.h>
#include <opencv2/core.hpp>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::string_view FitsSignature = "SIMPLE  =";
constexpr int MaxAxes = 3;
constexpr int ColourPlanes = 3;
constexpr double Full16 = 65535;
constexpr LONGLONG FitsBlockBytes = 2880;

// An open cfitsio file over a byte buffer. cfitsio keeps the addresses of the buffer's
// pointer and size, so they live here beside the handle. It reads whole 2880-byte blocks
// from memory without checking the buffer's end, so a file cut inside a block (no FITS file
// is) is read from a copy padded with zeros to that block's end.
class TMemoryFits {
public:
    explicit TMemoryFits(std::span<const uint8_t> file)
        : FBuffer(const_cast<uint8_t*>(file.data())), FSize(file.size()) {
        if (FSize % FitsBlockBytes != 0) {
            FPadded.assign(file.begin(), file.end());
            FPadded.resize((FSize / FitsBlockBytes + 1) * FitsBlockBytes);
            FBuffer = FPadded.data();
            FSize = FPadded.size();
        }
        int status = 0;
        fits_open_memfile(&FFile, "memory", READONLY, &FBuffer, &FSize, 0, nullptr, &status);
        Check(status, "is no FITS file cfitsio reads");
    }
    ~TMemoryFits() {
        int status = 0;
        if (FFile)
            fits_close_file(FFile, &status);
    }
    TMemoryFits(const TMemoryFits&) = delete;
    TMemoryFits& operator=(const TMemoryFits&) = delete;

    fitsfile* File() const { return FFile; }

    static void Check(int status, const char* what) {
        if (status == 0)
            return;
        char text[FLEN_STATUS] = {};
        fits_get_errstatus(status, text);
        fits_clear_errmsg();
        throw OrvalisError(std::string("FITS file ") + what + " (" + text + ")");
    }

private:
    fitsfile* FFile = nullptr;
    std::vector<uint8_t> FPadded;
    void* FBuffer;
    size_t FSize;
};

struct TImageShape {
    int EquivalentType = 0;
    int Axes = 0;
    std::array<long, MaxAxes> Sizes{1, 1, 1};
};

// Moves to the image FindFitsImage found, and no further: cfitsio reads no header past it.
// cfitsio must see the image the program's own reading found, or its checks were of another.
TImageShape MoveToImage(fitsfile* file, const TFitsImagePlace& place) {
    int type = 0, status = 0;
    fits_movabs_hdu(file, place.Hdu, &type, &status);
    TImageShape shape;
    if (status == 0 && type != IMAGE_HDU)
        throw OrvalisError("FITS file without an image");
    fits_get_img_dim(file, &shape.Axes, &status);
    fits_get_img_size(file, MaxAxes, shape.Sizes.data(), &status);
    fits_get_img_equivtype(file, &shape.EquivalentType, &status);
    TMemoryFits::Check(status, "is damaged");
    for (size_t axis = 0; axis < shape.Sizes.size(); ++axis)
        if (shape.Axes != place.Axes || shape.Sizes[axis] != place.Sizes[axis])
            throw OrvalisError("FITS image header says one size to cfitsio and another to the "
                               "program: its cards are damaged");
    return shape;
}

void CheckShape(const TImageShape& shape) {
    if (shape.Axes == 3 && shape.Sizes[2] != 1 && shape.Sizes[2] != ColourPlanes)
        throw OrvalisError("FITS image of " + std::to_string(shape.Sizes[2]) +
                           " planes; the program reads 1 (grey) or 3 (colour)");
}

// cfitsio would read the samples a cut file lacks as zeros: the file must hold them, and
// may lack only the padding of the last block.
void CheckWhole(fitsfile* file, const TImageShape& shape, size_t file_size) {
    LONGLONG header = 0, data = 0, end = 0;
    int status = 0, bitpix = 0;
    fits_get_hduaddrll(file, &header, &data, &end, &status);
    fits_get_img_type(file, &bitpix, &status);
    const LONGLONG samples = LONGLONG(shape.Sizes[0]) * shape.Sizes[1] * shape.Sizes[2];
    // cfitsio reads as far as the HDU's end as it reckons it (PCOUNT and GCOUNT counted, in
    // a primary too), whole blocks of it: the file must reach that last block.
    const LONGLONG needed = std::max(
        end - (FitsBlockBytes - 1),
        fits_is_compressed_image(file, &status) ? 0 : data + samples * std::abs(bitpix) / 8);
    TMemoryFits::Check(status, "is damaged");
    if (LONGLONG(file_size) < needed)
        throw OrvalisError("FITS file ends before its pixels do");
}

std::string Unquoted(const char* value) {
    std::string text = value;
    if (text.empty() || text.front() != '\'')
        return text;
    std::string inner;
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'')
            inner += text[i++]; // a doubled quote is one quote
        else if (text[i] == '\'')
            break;
        else
            inner += text[i];
    }
    while (!inner.empty() && inner.back() == ' ')
        inner.pop_back();
    return inner;
}

// The current HDU's keywords added to `keywords`, where a name is not there already.
void AddKeywords(fitsfile* file, TFitsKeywords& keywords) {
    int count = 0, more = 0, status = 0;
    fits_get_hdrspace(file, &count, &more, &status);
    for (int i = 1; i <= count && status == 0; ++i) {
        // cfitsio fills a field to its end without a terminating zero for some cards: one
        // more byte each, always zero.
        char name[FLEN_KEYWORD + 1] = {}, value[FLEN_VALUE + 1] = {};
        char comment[FLEN_COMMENT + 1] = {};
        fits_read_keyn(file, i, name, value, comment, &status);
        name[FLEN_KEYWORD] = value[FLEN_VALUE] = comment[FLEN_COMMENT] = '\0';
        if (status == 0 && value[0] != '\0')
            keywords.emplace(name, Unquoted(value));
    }
    TMemoryFits::Check(status, "has a damaged header");
}

TFitsKeywords Keywords(fitsfile* file) {
    int hdu = 1, type = 0, status = 0;
    TFitsKeywords keywords;
    fits_get_hdu_num(file, &hdu);
    AddKeywords(file, keywords);
    if (hdu != 1) {
        fits_movabs_hdu(file, 1, &type, &status);
        AddKeywords(file, keywords);
        fits_movabs_hdu(file, hdu, &type, &status);
        TMemoryFits::Check(status, "is damaged");
    }
    return keywords;
}

// Rows read at a time into a plane turned upright as it is read: a band small enough to
// stay in the cache, so turning costs no pass of its own over the picture.
constexpr int RowsPerRead = 64;

// Reads `count` samples from sample `first` (0-based) of the image into `samples`.
void ReadSamples(fitsfile* file, int fitsType, LONGLONG first, LONGLONG count, void* samples) {
    double blankDouble = std::nan("");
    float blankFloat = std::nanf("");
    void* blank = fitsType == TDOUBLE  ? static_cast<void*>(&blankDouble)
                  : fitsType == TFLOAT ? static_cast<void*>(&blankFloat)
                                       : nullptr;
    int anyBlank = 0, status = 0;
    fits_read_img(file, fitsType, 1 + first, count, blank, samples, &anyBlank, &status);
    TMemoryFits::Check(status, "ends before its pixels do");
}

// One plane of samples, with its rows in the order stored, or the last stored row first.
cv::Mat ReadPlane(fitsfile* file, const TImageShape& shape, int plane, int cvType, int fitsType,
                  bool lastRowFirst) {
    cv::Mat samples(int(shape.Sizes[1]), int(shape.Sizes[0]), cvType);
    const LONGLONG count = LONGLONG(samples.total());
    const LONGLONG start = LONGLONG(plane) * count;
    if (!lastRowFirst) {
        ReadSamples(file, fitsType, start, count, samples.data);
        return samples;
    }
    cv::Mat band(std::min(samples.rows, RowsPerRead), samples.cols, cvType);
    for (int row = 0; row < samples.rows; row += RowsPerRead) {
        const int rows = std::min(RowsPerRead, samples.rows - row);
        ReadSamples(file, fitsType, start + LONGLONG(row) * samples.cols,
                    LONGLONG(rows) * samples.cols, band.data);
        for (int i = 0; i < rows; ++i)
            band.row(i).copyTo(samples.row(samples.rows - 1 - row - i));
    }
    return samples;
}

// Samples read as floating point, as 16-bit by the rule of ReadFits.
void To16Bit(std::vector<cv::Mat>& planes, bool floating) {
    double low = INFINITY, high = -INFINITY;
    for (cv::Mat& plane : planes) {
        plane.setTo(0, plane != plane); // blanks: NaN is the one value unequal to itself
        double planeLow = 0, planeHigh = 0;
        cv::minMaxLoc(plane, &planeLow, &planeHigh);
        low = std::min(low, planeLow);
        high = std::max(high, planeHigh);
    }
    double scale = 1, offset = 0;
    if (floating && low >= 0 && high <= 1) {
        scale = Full16;
    } else if (low < 0 || high > Full16) {
        scale = high > low ? Full16 / (high - low) : 0;
        offset = -low * scale;
    }
    for (cv::Mat& plane : planes)
        plane.convertTo(plane, CV_16U, scale, offset);
}

std::vector<cv::Mat> ReadPlanes(fitsfile* file, const TImageShape& shape, bool lastRowFirst) {
    const int count = shape.Axes == 3 ? int(shape.Sizes[2]) : 1;
    std::vector<cv::Mat> planes;
    const bool bytes = shape.EquivalentType == BYTE_IMG;
    const bool unsigned16 = shape.EquivalentType == USHORT_IMG;
    // Floats hold 16-bit and single-precision data exactly at half the memory of doubles.
    const bool wide = shape.EquivalentType == LONG_IMG || shape.EquivalentType == ULONG_IMG ||
                      shape.EquivalentType == LONGLONG_IMG || shape.EquivalentType == DOUBLE_IMG;
    for (int plane = 0; plane < count; ++plane) {
        if (bytes || unsigned16)
            planes.push_back(ReadPlane(file, shape, plane, bytes ? CV_8U : CV_16U,
                                       bytes ? TBYTE : TUSHORT, lastRowFirst));
        else
            planes.push_back(wide ? ReadPlane(file, shape, plane, CV_64F, TDOUBLE, lastRowFirst)
                                  : ReadPlane(file, shape, plane, CV_32F, TFLOAT, lastRowFirst));
    }
    if (!bytes && !unsigned16)
        To16Bit(planes, shape.EquivalentType == FLOAT_IMG || shape.EquivalentType == DOUBLE_IMG);
    return planes;
}

// Only the offset's parity matters: read as a double, so a number of any size serves.
int OffsetParity(const TFitsKeywords& keywords, const char* name) {
    const auto found = keywords.find(name);
    if (found == keywords.end())
        return 0;
    const double offset = std::round(std::strtod(found->second.c_str(), nullptr));
    return std::isfinite(offset) && std::fmod(std::abs(offset), 2) == 1 ? 1 : 0;
}

bool HasMosaic(const TFitsKeywords& keywords) {
    const auto named = keywords.find("BAYERPAT");
    return named != keywords.end() && !named->second.empty();
}

// The mosaic is demosaiced in the order its rows are stored, where BAYERPAT describes it.
cv::Mat Coloured(std::vector<cv::Mat>& planes, const TFitsKeywords& keywords) {
    if (planes.size() == ColourPlanes) {
        cv::Mat colour;
        cv::merge(std::vector<cv::Mat>{planes[2], planes[1], planes[0]}, colour);
        return colour;
    }
    if (!HasMosaic(keywords))
        return planes[0];
    const auto named = keywords.find("BAYERPAT");
    const auto pattern = BayerPatternFromName(named->second);
    if (!pattern)
        throw OrvalisError("FITS BAYERPAT \"" + named->second +
                           "\" is no mosaic the program reads (RGGB, GRBG, GBRG, BGGR)");
    return Demosaiced(planes[0], ShiftedPattern(*pattern, OffsetParity(keywords, "XBAYROFF"),
                                                OffsetParity(keywords, "YBAYROFF")));
}

bool StoredTopDown(const TFitsKeywords& keywords) {
    const auto order = keywords.find("ROWORDER");
    return order != keywords.end() && order->second == "TOP-DOWN";
}

} // namespace

bool HasFitsSignature(std::span<const uint8_t> head) {
    return head.size() >= FitsSignature.size() &&
           std::string_view(reinterpret_cast<const char*>(head.data()), FitsSignature.size()) ==
               FitsSignature;
}

TFitsPicture ReadFits(std::span<const uint8_t> file, const TPictureLimits& limits) {
    if (!HasFitsSignature(file))
        throw OrvalisError("FITS file is no FITS file cfitsio reads (no SIMPLE card)");
    const TFitsImagePlace place = FindFitsImage(file, limits);
    const TMemoryFits fits(file);
    const TImageShape shape = MoveToImage(fits.File(), place);
    CheckShape(shape);
    CheckWhole(fits.File(), shape, file.size());
    const TFitsKeywords keywords = Keywords(fits.File());
    TFitsPicture result;
    result.Facts = FactsFromFitsKeywords(keywords);
    // A mosaic is demosaiced as stored and turned after; other planes turn as they are read.
    const bool upright = StoredTopDown(keywords);
    const bool mosaic = shape.Sizes[2] == 1 && HasMosaic(keywords);
    std::vector<cv::Mat> planes = ReadPlanes(fits.File(), shape, !upright && !mosaic);
    result.Picture = Coloured(planes, keywords);
    if (!upright && mosaic)
        cv::flip(result.Picture, result.Picture, 0);
    return result;
}
