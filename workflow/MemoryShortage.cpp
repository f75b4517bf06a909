#include "workflow/MemoryShortage.h"

#include "camera/FitsHeaderCheck.h"
#include "camera/FitsReader.h"
#include "camera/SerVideo.h"
#include "imaging/PictureHeader.h"

#include <algorithm>

namespace {

constexpr char NotEnoughMemory[] = "not enough memory to open ";
constexpr int64_t BitmapBytesPerPixel = 3; // 24-bit
constexpr int BitmapsPerOpening = 2;       // the kept bitmap and the shown copy
constexpr int64_t BytesPerMegabyte = 1'000'000;

std::optional<TPictureShape> SerShape(std::span<const uint8_t> head) {
    if (head.size() < SerHeaderBytes)
        return std::nullopt;
    const TSerHeader header = ParseSerHeader(
        std::span<const uint8_t, SerHeaderBytes>(head.data(), SerHeaderBytes), PictureLimits);
    return TPictureShape{header.Width, header.Height, header.ShownPlanes(),
                         header.BytesPerSample()};
}

} // namespace

std::string NotEnoughMemoryMessage(const std::string& name, int64_t needed_bytes) {
    const int64_t megabytes =
        std::max<int64_t>(1, (needed_bytes + BytesPerMegabyte / 2) / BytesPerMegabyte);
    return NotEnoughMemory + (name.empty() ? std::string("the picture") : name) + " (needs about " +
           std::to_string(megabytes) + " MB)";
}

bool IsNotEnoughMemoryMessage(const std::string& message) {
    return message.rfind(NotEnoughMemory, 0) == 0;
}

int64_t OpeningBytes(const TPictureShape& shape) {
    return shape.Bytes() + BitmapsPerOpening * BitmapBytesPerPixel * shape.Width * shape.Height;
}

int64_t OpeningBytes(const cv::Mat& decoded) {
    return OpeningBytes(TPictureShape{decoded.cols, decoded.rows, decoded.channels(),
                                      int64_t(decoded.elemSize1())});
}

std::optional<TPictureShape> ShapeOfHead(std::span<const uint8_t> head) {
    try {
        if (HasSerSignature(head))
            return SerShape(head);
        if (HasFitsSignature(head)) {
            const TFitsImagePlace place = FindFitsImage(head, PictureLimits);
            return TPictureShape{place.Sizes[0], place.Sizes[1], place.Sizes[2], 2};
        }
        if (const auto header = ReadPictureHeader(head))
            return TPictureShape{header->Width, header->Height, header->BytesPerPixel, 1};
    } catch (const std::exception&) {
    }
    return std::nullopt;
}
