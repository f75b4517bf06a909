#include "Opening.h"

#include "imaging/DiskDetector.h"
#include "imaging/IplConvert.h"
#include "imaging/PictureDecoding.h"

namespace {

constexpr int kSkyThreshold = 25; // grey level the window passes to the detector

} // namespace

OpenedPicture OpenPicture(const std::string& path, DecodedRelease release) {
    cv::Mat decoded = DecodePicture(path);
    const cv::Mat working = ToWorkingImage(decoded);
    if (release == DecodedRelease::AfterConversion)
        decoded.release();
    OpenedPicture opened;
    IplImage2Bitmap(working, opened.bitmap);
    opened.box = DetectObjectBox(working, kSkyThreshold);
    return opened;
}
