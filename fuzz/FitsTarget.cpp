// Fuzz target: a FITS file's bytes through the program's FITS reader, the header walk that
// guards cfitsio first: the picture, its capture facts. The program's own refusals are the
// expected ends of a bad file; a crash, a sanitizer report, a hang, an exception of another
// kind or a picture outside the reader's contract is a finding.

#include "FuzzSupport.h"

#include "astro/OrvalisError.h"
#include "camera/FitsReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using fuzzsupport::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const TFitsPicture fits = ReadFits({data, size}, fuzzsupport::Limits());
        const cv::Mat& picture = fits.Picture;
        Require(!picture.empty(), "a read picture has pixels");
        Require(picture.depth() == CV_8U || picture.depth() == CV_16U, "8- or 16-bit samples");
        Require(picture.channels() == 1 || picture.channels() == 3, "grey or colour");
        Require(int64_t(picture.total()) <= fuzzsupport::Limits().Pixels, "within the limit");
    } catch (const OrvalisError&) {
    }
    return 0;
}
