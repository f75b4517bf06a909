#pragma once

#include <string_view>
#include <vector>

// Every kind of picture file the program opens, listed once: the decoders name what they
// read by it, and the open dialog's filters, the desktop entry, the AppStream text and the
// README are made from it or checked against it.

enum class TPictureKindId {
    Gif,
    Jpeg,
    Png,
    Bmp,
    Tiff,
    Fits,
    Ser,
    WebP,
    Jpeg2000,
    Pnm,
    Pam,
    Pfm,
    SunRaster,
    OpenExr,
    RadianceHdr,
};

struct TPictureKind {
    TPictureKindId Id;
    std::string_view Name;                    // "PNG": as messages and lists name the kind
    std::string_view DialogName;              // the open dialog's entry for it
    std::vector<std::string_view> Extensions; // lower case, without the dot
    // Of the shared MIME database (SER's from our own mime.xml); none where it has none.
    std::vector<std::string_view> MimeTypes;
};

// In the order of the open dialog's entries.
const std::vector<TPictureKind>& PictureKinds();

const TPictureKind& PictureKindOf(TPictureKindId id);
