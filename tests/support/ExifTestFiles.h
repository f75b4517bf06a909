#pragma once

// Pictures with an EXIF block written by exiv2, for the tests and the fuzz targets' seeds.

#include <exiv2/exiv2.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace exiffile_test {

// `picture` encoded by its `extension` (".jpg", ".png", ".tif", ...) with an EXIF block
// holding `tags` (exiv2 keys to texts).
inline std::vector<uint8_t> EncodedWithExif(const std::string& extension, const cv::Mat& picture,
                                            const std::map<std::string, std::string>& tags) {
    std::vector<uchar> jpeg;
    cv::imencode(extension, picture, jpeg);
    if (tags.empty())
        return std::vector<uint8_t>(jpeg.begin(), jpeg.end());
    auto image = Exiv2::ImageFactory::open(jpeg.data(), long(jpeg.size()));
    Exiv2::ExifData exif;
    for (const auto& [key, text] : tags)
        exif[key] = text;
    image->setExifData(exif);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf written = io.read(long(io.size()));
    return std::vector<uint8_t>(written.pData_, written.pData_ + written.size_);
}

inline std::vector<uint8_t> JpegWithExif(const cv::Mat& picture,
                                         const std::map<std::string, std::string>& tags) {
    return EncodedWithExif(".jpg", picture, tags);
}

} // namespace exiffile_test
