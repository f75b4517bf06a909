#pragma once

#include <cstdint>
#include <string>

// What one file may cost, checked from its header (or its size) before anything is allocated.
// The one table of the program's limits: the picture decoders, the FITS and SER readers and
// both fronts apply PictureLimits; a test passes a smaller table to reach a limit cheaply.
struct TPictureLimits {
    // Pixels of a picture or of one video frame: the largest camera sensors (150 MP) twice,
    // with room for a stitched mosaic.
    int64_t Pixels = 300'000'000;
    // Bytes of the samples a decoder holds at once (pixels x planes x bytes per sample, as it
    // reads them, before they become the program's 8- or 16-bit picture): a 300-MP 16-bit
    // grey picture, or a 100-MP 16-bit colour one, fits a 2 GiB buffer.
    int64_t SampleBytes = int64_t(2) << 30;
    // Bytes of a regular file, known from its size before it is read: as large as the
    // largest samples it could hold uncompressed.
    int64_t FileBytes = int64_t(2) << 30;
    // Bytes read from a pipe or a device, whose size is known only at its end: a refused
    // stream costs no more memory than this, and a picture larger than it opens from a file.
    int64_t StreamBytes = int64_t(64) << 20;
    // Bytes of a file's holes (never written, read as zeros without taking disk room): a
    // picture's writer writes every byte, so a file with larger holes is a crafted one,
    // which would fill memory with its zeros.
    int64_t HoleBytes = int64_t(1) << 20;
    // Axes of a FITS image: the program reads 2 (grey) or 3 (colour planes); no header with
    // more reaches cfitsio, which trusts the count.
    int FitsAxes = 3;
};

inline constexpr TPictureLimits PictureLimits{};

// A picture or frame as its header describes it.
struct TPictureShape {
    int64_t Width = 0;
    int64_t Height = 0;
    int64_t Planes = 1;      // colour planes or channels the decoder holds
    int64_t SampleBytes = 1; // bytes of one sample as the decoder holds it
    int64_t Bytes() const;   // of all samples; saturates rather than overflow
};

// Throws OrvalisError, before anything is read, for a picture beyond `limits`:
//   "<what> of W x H pixels is beyond the limit of N megapixels"
//   "<what> of W x H pixels in P planes of B-byte samples needs N MiB, beyond the limit of
//   M MiB"
void CheckPictureSize(const std::string& what, const TPictureShape& shape,
                      const TPictureLimits& limits);

// Throws OrvalisError "<what> has holes (parts never written) of more than M MiB" for the
// open regular file `file` of `size` bytes whose holes exceed the limits' HoleBytes. Counts
// only as far as the limit; a file system that cannot tell its holes has none.
void CheckHoles(const std::string& what, int file, int64_t size, const TPictureLimits& limits);

// Mebibytes as the limits' messages give them, rounded up: "2048".
std::string MebibytesText(int64_t bytes);
