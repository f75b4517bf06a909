#include "imaging/TextPictureHeader.h"

#include <cctype>
#include <string>

namespace {

using Header = std::optional<TPictureHeader>;

// Longer numbers are no size a decoder would take, and would overflow.
constexpr size_t kMostDigits = 12;

// Reads the whitespace-separated words of a header, with '#' comments to the end of a line.
class TWords {
public:
    explicit TWords(std::string_view text, size_t at) : FText(text), FAt(at) {}

    std::string_view Next() {
        while (FAt < FText.size() && (std::isspace(uint8_t(FText[FAt])) || FText[FAt] == '#')) {
            if (FText[FAt] == '#')
                FAt = std::min(FText.size(), FText.find('\n', FAt));
            else
                ++FAt;
        }
        const size_t start = FAt;
        while (FAt < FText.size() && !std::isspace(uint8_t(FText[FAt])) && FText[FAt] != '#')
            ++FAt;
        return FText.substr(start, FAt - start);
    }

    std::optional<int64_t> Number() { return ToNumber(Next()); }

    static std::optional<int64_t> ToNumber(std::string_view word) {
        if (word.empty() || word.size() > kMostDigits)
            return std::nullopt;
        int64_t value = 0;
        for (char c : word) {
            if (!std::isdigit(uint8_t(c)))
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return value;
    }

private:
    std::string_view FText;
    size_t FAt;
};

// P1 to P6: width, height and (but for the bitmaps) the largest sample value.
Header PixmapHeader(std::string_view text) {
    const char form = text[1];
    TWords words(text, 2);
    const auto width = words.Number(), height = words.Number();
    const bool bitmap = form == '1' || form == '4';
    const auto maximum = bitmap ? std::optional<int64_t>(1) : words.Number();
    if (!width || !height || !maximum)
        return std::nullopt;
    const int64_t channels = form == '3' || form == '6' ? 3 : 1;
    return TPictureHeader{TPictureKindId::Pnm, *width, *height,
                          channels * (*maximum > 255 ? 2 : 1)};
}

// P7: keyword and value pairs up to ENDHDR.
Header PamHeader(std::string_view text) {
    TWords words(text, 2);
    TPictureHeader header{TPictureKindId::Pam, -1, -1, 0};
    int64_t depth = 1, maximum = 255;
    for (std::string_view word = words.Next(); word != "ENDHDR"; word = words.Next()) {
        if (word.empty())
            return std::nullopt;
        if (word == "TUPLTYPE") {
            words.Next();
            continue;
        }
        const auto value = words.Number();
        if (!value)
            return std::nullopt;
        (word == "WIDTH"    ? header.Width
         : word == "HEIGHT" ? header.Height
         : word == "DEPTH"  ? depth
                            : maximum) = *value;
    }
    if (header.Width < 0 || header.Height < 0)
        return std::nullopt;
    header.BytesPerPixel = std::max<int64_t>(depth, 3) * (maximum > 255 ? 2 : 1);
    return header;
}

// PF (colour) or Pf (grey): width, height, then the scale.
Header FloatMapHeader(std::string_view text) {
    TWords words(text, 2);
    const auto width = words.Number(), height = words.Number();
    if (!width || !height || words.Next().empty())
        return std::nullopt;
    return TPictureHeader{TPictureKindId::Pfm, *width, *height, text[1] == 'F' ? 3 * 4 : 4};
}

// Radiance: lines of settings up to an empty one, then "-Y height +X width", the only
// orientation the decoder reads.
Header RadianceHeader(std::string_view text) {
    const size_t blank = text.find("\n\n");
    if (blank == std::string_view::npos)
        return std::nullopt;
    TWords words(text, blank + 2);
    if (words.Next() != "-Y")
        return std::nullopt;
    const auto height = words.Number();
    if (words.Next() != "+X")
        return std::nullopt;
    const auto width = words.Number();
    if (!width || !height)
        return std::nullopt;
    return TPictureHeader{TPictureKindId::RadianceHdr, *width, *height, 3 * 4};
}

} // namespace

std::optional<TPictureHeader> TextPictureHeader(std::string_view text) {
    if (text.size() < 2)
        return std::nullopt;
    if (text[0] == 'P' && text[1] >= '1' && text[1] <= '6')
        return PixmapHeader(text);
    if (text.starts_with("P7"))
        return PamHeader(text);
    if (text.starts_with("PF") || text.starts_with("Pf"))
        return FloatMapHeader(text);
    if (text.starts_with("#?RADIANCE") || text.starts_with("#?RGBE"))
        return RadianceHeader(text);
    return std::nullopt;
}
