#include "imaging/PictureDecoding.h"

#include "astro/OrvalisError.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <string>

namespace {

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

cv::Mat DecodePicture(const std::string& path) {
    return cv::imread(path, cv::IMREAD_UNCHANGED);
}

cv::Mat ToWorkingImage(const cv::Mat& decoded) {
    RequireSupportedForm(decoded);
    const bool eightBit = decoded.depth() == CV_8U;
    if (decoded.channels() == 1)
        return GreyToWorking(eightBit ? decoded : ScaledTo8Bit(decoded));
    return eightBit ? decoded.clone() : ScaledTo8Bit(decoded);
}
