#include "workflow/PictureSource.h"

#include "astro/OrvalisError.h"
#include "imaging/PictureDecoding.h"

#include <opencv2/core.hpp>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The image library's check of a picture's size before it decodes it (zero, or beyond its
// limits of 2^20 pixels a side and 2^30 in all).
constexpr char DecoderSizeCheck[] = "validateInputImageSize";

// Standard error (descriptor 2) points at the null device for the scope's lifetime.
class TStandardErrorSilenced {
public:
    TStandardErrorSilenced() {
        std::fflush(stderr);
        FSaved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (FSaved >= 0 && null >= 0) {
            ::dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            ::close(null);
        }
    }
    ~TStandardErrorSilenced() {
        std::fflush(stderr);
        if (FSaved >= 0) {
            ::dup2(FSaved, STDERR_FILENO);
            ::close(FSaved);
        }
    }
    TStandardErrorSilenced(const TStandardErrorSilenced&) = delete;
    TStandardErrorSilenced& operator=(const TStandardErrorSilenced&) = delete;

private:
    int FSaved = -1;
};

cv::Mat Decode(const TPictureSource& source) {
    return source.Bytes.empty() ? DecodePicture(source.Path) : DecodePictureBytes(source.Bytes);
}

} // namespace

TPictureSource PictureFile(std::string path) {
    return {std::move(path), {}};
}

TPictureSource PictureBytes(std::span<const std::uint8_t> bytes, std::string name) {
    return {std::move(name), bytes};
}

cv::Mat DecodeSource(const TPictureSource& source, bool quiet) {
    try {
        if (quiet) {
            const TStandardErrorSilenced silenced;
            return Decode(source);
        }
        return Decode(source);
    } catch (const cv::Exception& failure) {
        // The library's own report names its source files and ends with a newline: only
        // what it says of the picture is shown.
        throw OrvalisError(failure.func == DecoderSizeCheck
                               ? std::string("the picture's size is beyond the decoder's limits")
                               : "the decoder failed: " + failure.err);
    }
}
