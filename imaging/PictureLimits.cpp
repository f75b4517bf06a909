#include "imaging/PictureLimits.h"

#include "astro/OrvalisError.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <unistd.h>

namespace {

constexpr double PixelsPerMegapixel = 1e6;
constexpr int64_t BytesPerMebibyte = int64_t(1) << 20;

// The bytes of `file`'s holes before `size`, counted until they pass `enough`.
int64_t HoleBytesOf(int file, int64_t size, int64_t enough) {
    int64_t holes = 0;
    for (off_t at = 0; at < size && holes <= enough;) {
        const off_t hole = ::lseek(file, at, SEEK_HOLE);
        if (hole < 0 || hole >= size)
            break;
        const off_t data = ::lseek(file, hole, SEEK_DATA);
        const off_t end = data < 0 ? off_t(size) : std::min<off_t>(data, off_t(size));
        holes += end - hole;
        at = end;
    }
    ::lseek(file, 0, SEEK_SET);
    return holes;
}

} // namespace

int64_t TPictureShape::Bytes() const {
    const double bytes = double(Width) * double(Height) * double(Planes) * double(SampleBytes);
    constexpr double Largest = double(std::numeric_limits<int64_t>::max() / 2);
    return bytes >= Largest ? int64_t(Largest) : int64_t(bytes);
}

std::string MebibytesText(int64_t bytes) {
    return std::to_string((bytes + BytesPerMebibyte - 1) / BytesPerMebibyte);
}

void CheckHoles(const std::string& what, int file, int64_t size, const TPictureLimits& limits) {
    const int64_t holes = HoleBytesOf(file, size, limits.HoleBytes);
    if (holes > limits.HoleBytes)
        throw OrvalisError(what + " has holes (parts never written) of more than " +
                           MebibytesText(limits.HoleBytes) + " MiB");
}

void CheckPictureSize(const std::string& what, const TPictureShape& shape,
                      const TPictureLimits& limits) {
    const std::string size = what + " of " + std::to_string(shape.Width) + " x " +
                             std::to_string(shape.Height) + " pixels";
    if (double(shape.Width) * double(shape.Height) > double(limits.Pixels)) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", double(limits.Pixels) / PixelsPerMegapixel);
        throw OrvalisError(size + " is beyond the limit of " + limit + " megapixels");
    }
    if (shape.Bytes() > limits.SampleBytes)
        throw OrvalisError(size + " in " + std::to_string(shape.Planes) +
                           (shape.Planes == 1 ? " plane of " : " planes of ") +
                           std::to_string(shape.SampleBytes) + "-byte samples needs " +
                           MebibytesText(shape.Bytes()) + " MiB, beyond the limit of " +
                           MebibytesText(limits.SampleBytes) + " MiB");
}
