#include "imaging/PictureDecoding.h"

#include "astro/OrvalisError.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

constexpr size_t kDicomMarkOffset = 128;
constexpr std::string_view kDicomMark = "DICM";

// 16-bit samples come down to 8 bits by 1/255, not 1/256 or 1/257: the top of the
// range saturates at white.
constexpr double kDeepSampleScale = 1.0 / 255;

cv::Mat GreyToWorking(const cv::Mat& grey) {
    cv::Mat working;
    cv::cvtColor(grey, working, cv::COLOR_GRAY2BGR);
    return working;
}

cv::Mat ScaledTo8Bit(const cv::Mat& deep) {
    cv::Mat scaled;
    deep.convertTo(scaled, CV_8U, kDeepSampleScale);
    return scaled;
}

void RequireSupportedForm(const cv::Mat& decoded) {
    if (decoded.empty())
        throw OrvalisError("No picture to convert.");
    if (decoded.channels() != 1 && decoded.channels() != 3)
        throw OrvalisError("Cannot open a picture with " + std::to_string(decoded.channels()) +
                           " channels: only grey (1) and colour (3) pictures are supported.");
    if (decoded.depth() == CV_8S)
        throw OrvalisError("Cannot open a picture with signed 8-bit samples.");
}

} // namespace

bool HasDicomMark(std::string_view head) {
    return head.substr(std::min(head.size(), kDicomMarkOffset), kDicomMark.size()) == kDicomMark;
}

cv::Mat DecodePicture(const std::string& path) {
    std::string head(kDicomMarkOffset + kDicomMark.size(), '\0');
    std::ifstream file(path, std::ios::binary);
    file.read(head.data(), std::streamsize(head.size()));
    head.resize(size_t(file.gcount()));
    if (HasDicomMark(head))
        return cv::Mat();
    return cv::imread(path, cv::IMREAD_UNCHANGED);
}

cv::Mat ToWorkingImage(const cv::Mat& decoded) {
    RequireSupportedForm(decoded);
    const bool eightBit = decoded.depth() == CV_8U;
    if (decoded.channels() == 1)
        return GreyToWorking(eightBit ? decoded : ScaledTo8Bit(decoded));
    return eightBit ? decoded : ScaledTo8Bit(decoded); // shared: a 72 MB copy saved at 24 MP
}
