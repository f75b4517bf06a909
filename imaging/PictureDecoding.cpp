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

cv::Mat ScaledTo8Bit(const cv::Mat& deep) {
    cv::Mat scaled;
    deep.convertTo(scaled, CV_8U, kDeepSampleScale);
    return scaled;
}

} // namespace

void RequireWorkingForm(const cv::Mat& decoded) {
    if (decoded.empty())
        throw OrvalisError("No picture to convert.");
    if (decoded.channels() != 1 && decoded.channels() != 3)
        throw OrvalisError("Cannot open a picture with " + std::to_string(decoded.channels()) +
                           " channels: only grey (1) and colour (3) pictures are supported.");
    if (decoded.depth() == CV_8S)
        throw OrvalisError("Cannot open a picture with signed 8-bit samples.");
}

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

void WriteWorkingImage(const cv::Mat& decoded, cv::Mat& working) {
    RequireWorkingForm(decoded);
    CV_Assert(working.type() == CV_8UC3 && working.size() == decoded.size());
    const uchar* const pixels = working.data;
    const bool eightBit = decoded.depth() == CV_8U;
    // Each call below writes into `working` as it is: same size and type, no new allocation.
    if (decoded.channels() == 1)
        cv::cvtColor(eightBit ? decoded : ScaledTo8Bit(decoded), working, cv::COLOR_GRAY2BGR);
    else if (eightBit)
        decoded.copyTo(working);
    else
        decoded.convertTo(working, CV_8U, kDeepSampleScale);
    CV_Assert(working.data == pixels);
}

cv::Mat ToWorkingImage(const cv::Mat& decoded) {
    RequireWorkingForm(decoded);
    if (decoded.channels() == 3 && decoded.depth() == CV_8U)
        return decoded; // shared: a 72 MB copy saved at 24 MP
    cv::Mat working(decoded.size(), CV_8UC3);
    WriteWorkingImage(decoded, working);
    return working;
}
