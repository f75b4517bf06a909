#include "imaging/PictureKinds.h"

#include <algorithm>

const std::vector<TPictureKind>& PictureKinds() {
    using enum TPictureKindId;
    static const std::vector<TPictureKind> kinds{
        {Gif, "GIF", "GIF Image", {"gif"}, {"image/gif"}},
        {Jpeg, "JPEG", "JPEG Image File", {"jpg", "jpeg", "jpe"}, {"image/jpeg"}},
        {Png, "PNG", "Portable Network Graphics", {"png"}, {"image/png"}},
        {Bmp, "BMP", "Bitmaps", {"bmp", "dib"}, {"image/bmp"}},
        {Tiff, "TIFF", "TIFF Images", {"tif", "tiff"}, {"image/tiff"}},
        {Fits, "FITS", "FITS Images", {"fits", "fit", "fts"}, {"image/fits", "application/fits"}},
        {Ser, "SER", "SER Videos", {"ser"}, {"video/x-ser"}},
        {WebP, "WebP", "WebP Images", {"webp"}, {"image/webp"}},
        {Jpeg2000,
         "JPEG 2000",
         "JPEG 2000 Images",
         {"jp2", "j2k", "j2c", "jpc"},
         {"image/jp2", "image/x-jp2-codestream"}},
        {Pnm,
         "PNM",
         "Portable Pixmaps",
         {"pbm", "pgm", "ppm", "pnm"},
         {"image/x-portable-bitmap", "image/x-portable-graymap", "image/x-portable-pixmap",
          "image/x-portable-anymap"}},
        {Pam, "PAM", "Portable Arbitrary Maps", {"pam"}, {}},
        {Pfm, "PFM", "Portable Float Maps", {"pfm"}, {}},
        {SunRaster, "Sun raster", "Sun Raster Images", {"ras", "sr"}, {"image/x-sun-raster"}},
        {OpenExr, "OpenEXR", "OpenEXR Images", {"exr"}, {"image/x-exr"}},
        {RadianceHdr,
         "Radiance HDR",
         "Radiance HDR Images",
         {"hdr", "pic"},
         {"image/vnd.radiance"}},
    };
    return kinds;
}

const TPictureKind& PictureKindOf(TPictureKindId id) {
    const std::vector<TPictureKind>& kinds = PictureKinds();
    return *std::find_if(kinds.begin(), kinds.end(),
                         [id](const TPictureKind& kind) { return kind.Id == id; });
}
