#include "camera/FitsHeaderCheck.h"

#include "astro/OrvalisError.h"
#include "camera/FitsTileCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The standard's (FITS 4.0) units and ranges.
constexpr size_t BlockBytes = 2880;
constexpr size_t CardBytes = 80;
constexpr size_t KeywordBytes = 8;
constexpr size_t ValueAt = 10; // after "KEYWORD= "
constexpr int64_t MostAxes = 999;
constexpr int64_t MostFields = 999;
// The mandatory cards, in the standard's order, that cfitsio reads by their places: the
// first, BITPIX, NAXIS, NAXISn, PCOUNT, GCOUNT, TFIELDS.
constexpr int64_t OrderedCards = MostAxes + 6;
constexpr int TableAxes = 2;
constexpr int MostHdus = 1000; // as many as cfitsio moves through
constexpr int BitsPerByte = 8;
// cfitsio decompresses a tile into integers or doubles of 8 bytes at most.
constexpr int64_t TileSampleBytes = 8;
constexpr int64_t DitherValues = 10000; // random numbers a quantized tile's dither draws from
constexpr int64_t LargestCount = int64_t(1) << 53; // where a count would overflow its product

using TCards = std::map<std::string, std::string, std::less<>>;

struct THeader {
    TCards Cards;                   // the first card of each keyword: its value, "" without one
    std::vector<std::string> Order; // the keywords of its first cards, as written
    size_t DataAt = 0;              // where its data begins, past the block of END
};

std::string Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string_view::npos ? std::string()
                                           : std::string(text.substr(first, last - first + 1));
}

// A value without its comment; a string's quotes stay, a slash inside them is no comment.
std::string ValueOf(std::string_view card) {
    std::string_view value = card.substr(std::min(card.size(), ValueAt));
    size_t end = value.size();
    bool quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\'')
            quoted = !quoted;
        else if (value[i] == '/' && !quoted) {
            end = i;
            break;
        }
    }
    return Trimmed(value.substr(0, end));
}

// The header at `at`; nullopt when the file ends before its END card.
std::optional<THeader> ReadHeader(std::span<const uint8_t> file, size_t at) {
    THeader header;
    for (size_t card = at; card + CardBytes <= file.size(); card += CardBytes) {
        const std::string_view text(reinterpret_cast<const char*>(file.data() + card), CardBytes);
        const std::string keyword = Trimmed(text.substr(0, KeywordBytes));
        if (keyword == "END") {
            header.DataAt = (card + CardBytes + BlockBytes - 1) / BlockBytes * BlockBytes;
            return header;
        }
        // cfitsio takes a keyword's first card, with a value or without one.
        header.Cards.emplace(keyword, text.substr(KeywordBytes, 2) == "= " ? ValueOf(text) : "");
        if (header.Order.size() < size_t(OrderedCards))
            header.Order.push_back(keyword);
    }
    return std::nullopt;
}

// A value as a message shows it: a byte that is no printable ASCII as "\xNN".
std::string Shown(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= ' ' && byte <= '~') {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

[[noreturn]] void Refuse(int hdu, const std::string& what) {
    throw OrvalisError("FITS header " + std::to_string(hdu) + " " + what);
}

// An integer keyword within `least`..`most`; `fallback` when absent and one is given.
int64_t Integer(const THeader& header, int hdu, const std::string& name, int64_t least,
                int64_t most, std::optional<int64_t> fallback = std::nullopt) {
    const auto found = header.Cards.find(name);
    if (found == header.Cards.end()) {
        if (fallback)
            return *fallback;
        Refuse(hdu, "lacks " + name);
    }
    const std::string& text = found->second;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end); // "4096." is a whole number too
    const bool whole = !text.empty() && end == text.c_str() + text.size(); // no zero byte either
    if (!whole || value != std::floor(value) || !(value >= double(least)) ||
        !(value <= double(most)))
        Refuse(hdu, "gives " + name + " = " + Shown(text) + ", outside " + std::to_string(least) +
                        ".." + std::to_string(most));
    return int64_t(value);
}

bool Logical(const THeader& header, const char* name) {
    const auto found = header.Cards.find(name);
    return found != header.Cards.end() && found->second == "T";
}

std::string Text(const THeader& header, const char* name) {
    const auto found = header.Cards.find(name);
    if (found == header.Cards.end() || found->second.size() < 2 || found->second[0] != '\'')
        return {};
    return Trimmed(std::string_view(found->second).substr(1, found->second.rfind('\'') - 1));
}

int64_t Bitpix(const THeader& header, int hdu, const std::string& name) {
    const int64_t bitpix = Integer(header, hdu, name, -64, 64);
    for (const int64_t known : {8, 16, 32, 64, -32, -64})
        if (bitpix == known)
            return bitpix;
    Refuse(hdu, "gives " + name + " = " + std::to_string(bitpix) + ", none of the standard's");
}

double Real(const THeader& header, const char* name, double fallback) {
    const auto found = header.Cards.find(name);
    return found == header.Cards.end() ? fallback : std::strtod(found->second.c_str(), nullptr);
}

// The bytes a sample takes as the reader holds it: bytes and unsigned 16-bit as stored,
// other integers and floats as floats, wide ones as doubles.
int64_t HeldSampleBytes(const THeader& header, int64_t bitpix) {
    constexpr double Unsigned16Zero = 32768;
    const double scale = Real(header, "BSCALE", 1), zero = Real(header, "BZERO", 0);
    if (bitpix == 8 && scale == 1 && zero == 0)
        return 1;
    if (bitpix == 16 && scale == 1 && zero == Unsigned16Zero)
        return 2;
    return bitpix == 16 || bitpix == 8 || bitpix == -32 ? 4 : 8;
}

std::string AxesMessage(int64_t axes) {
    return "FITS image of " + std::to_string(axes) +
           " axes; the program reads 2 (grey) or 3 (colour planes)";
}

struct TAxes {
    int64_t Count = 0;
    std::array<int64_t, 3> Sizes{1, 1, 1};
    int64_t Product = 1; // of every axis; 0 without one
};

// NAXIS (or ZNAXIS) and its sizes; an image's count within the program's reach.
TAxes ReadAxes(const THeader& header, int hdu, const std::string& prefix, int64_t most_axes,
               int64_t least_size = 0) {
    TAxes axes;
    axes.Count = Integer(header, hdu, prefix, 0, MostAxes);
    if (axes.Count > most_axes)
        throw OrvalisError(AxesMessage(axes.Count));
    for (int64_t n = 1; n <= axes.Count; ++n) {
        const int64_t size =
            Integer(header, hdu, prefix + std::to_string(n), least_size, LargestCount);
        if (n <= 3)
            axes.Sizes[size_t(n - 1)] = size;
        if (double(axes.Product) * double(size) > double(LargestCount))
            Refuse(hdu, "gives axes whose product overflows");
        axes.Product *= size;
    }
    if (axes.Count == 0)
        axes.Product = 0; // no data at all
    return axes;
}

bool HasPixels(const TAxes& axes) {
    return axes.Count >= 2 && axes.Sizes[0] > 0 && axes.Sizes[1] > 0;
}

void CheckSamples(const TAxes& axes, int64_t sample_bytes, const TPictureLimits& limits) {
    CheckPictureSize("FITS image", {axes.Sizes[0], axes.Sizes[1], axes.Sizes[2], sample_bytes},
                     limits);
}

const char* const KnownCompressions[] = {"RICE_1",      "RICE_ONE", "GZIP_1",    "GZIP_2",
                                         "HCOMPRESS_1", "PLIO_1",   "NOCOMPRESS"};

int64_t CompressionParameter(const THeader& header, int hdu, const char* name, int64_t fallback) {
    for (int i = 1; i <= MostFields; ++i) {
        const std::string number = std::to_string(i);
        if (!header.Cards.count("ZNAME" + number))
            return fallback;
        if (Text(header, ("ZNAME" + number).c_str()) == name)
            return Integer(header, hdu, "ZVAL" + number, 0, LargestCount);
    }
    return fallback;
}

// The compressed image's table, for the check of its tiles' bytes.
TFitsTable TableOf(const THeader& header, int hdu, const TAxes& axes,
                   const std::array<int64_t, 3>& tile) {
    TFitsTable table;
    table.RowsAt = header.DataAt;
    table.RowBytes = Integer(header, hdu, "NAXIS1", 0, LargestCount);
    table.Rows = Integer(header, hdu, "NAXIS2", 0, LargestCount);
    table.HeapBytes = Integer(header, hdu, "PCOUNT", 0, LargestCount, 0);
    table.HeapOffset = Integer(header, hdu, "THEAP", 0, LargestCount, table.RowBytes * table.Rows);
    const int64_t fields = Integer(header, hdu, "TFIELDS", 0, MostFields);
    for (int64_t n = 1; n <= fields; ++n) {
        const std::string number = std::to_string(n);
        table.Columns.emplace_back(Text(header, ("TTYPE" + number).c_str()),
                                   Text(header, ("TFORM" + number).c_str()));
    }
    table.Method = Text(header, "ZCMPTYPE");
    table.BlockSize = CompressionParameter(header, hdu, "BLOCKSIZE", table.BlockSize);
    table.BytePix = CompressionParameter(header, hdu, "BYTEPIX", table.BytePix);
    table.Bitpix = Integer(header, hdu, "ZBITPIX", -64, 64);
    table.Axes = axes.Sizes;
    table.Tile = tile;
    return table;
}

// A tile-compressed image: its own axes, tiles no larger than the image, a known method.
TAxes CompressedAxes(const THeader& header, int hdu, const TPictureLimits& limits,
                     TFitsTable& table) {
    const int64_t bitpix = Bitpix(header, hdu, "ZBITPIX");
    // A compressed image has pixels along every axis: cfitsio divides by their tiles.
    const TAxes axes = ReadAxes(header, hdu, "ZNAXIS", limits.FitsAxes, 1);
    const std::string method = Text(header, "ZCMPTYPE");
    if (std::find(std::begin(KnownCompressions), std::end(KnownCompressions), method) ==
        std::end(KnownCompressions))
        Refuse(hdu, "gives ZCMPTYPE '" + Shown(method) + "', no compression cfitsio reads");
    std::array<int64_t, 3> tile{1, 1, 1};
    for (int64_t n = 1; n <= axes.Count; ++n) {
        const int64_t size = axes.Sizes[size_t(n - 1)];
        tile[size_t(n - 1)] = Integer(header, hdu, "ZTILE" + std::to_string(n), 1,
                                      std::max<int64_t>(1, size), n == 1 ? size : 1);
    }
    // The dither's first random number, of the convention's table of 10000.
    Integer(header, hdu, "ZDITHER0", 1, DitherValues, 1);
    if (HasPixels(axes)) {
        CheckSamples(axes, HeldSampleBytes(header, bitpix), limits);
        CheckPictureSize("FITS tile", {tile[0], tile[1], tile[2], TileSampleBytes}, limits);
        table = TableOf(header, hdu, axes, tile);
    }
    return axes;
}

// The bytes of the HDU's data: BITPIX/8 x GCOUNT x (PCOUNT + the product of the axes).
// An extension must give PCOUNT and GCOUNT (cfitsio reckons strange sizes without them);
// a primary may leave them out.
int64_t DataBytes(const THeader& header, int hdu, int64_t bitpix, int64_t product, bool table) {
    const std::optional<int64_t> fallback = hdu == 1 ? std::optional<int64_t>(0) : std::nullopt;
    const int64_t pcount = Integer(header, hdu, "PCOUNT", 0, LargestCount, fallback);
    const int64_t gcount = Integer(header, hdu, "GCOUNT", 1, table ? 1 : LargestCount,
                                   fallback ? std::optional<int64_t>(1) : std::nullopt);
    const double bytes = double(std::abs(bitpix) / BitsPerByte) * double(gcount) *
                         (double(pcount) + double(product));
    if (bytes > double(LargestCount))
        Refuse(hdu, "gives data sizes that overflow");
    return int64_t(bytes);
}

// The mandatory cards where the standard puts them: cfitsio takes a table's by their places,
// whatever keyword stands there.
void CheckOrder(const THeader& header, int hdu, int64_t axes, bool table) {
    std::vector<std::string> expected = {hdu == 1 ? "SIMPLE" : "XTENSION", "BITPIX", "NAXIS"};
    for (int64_t n = 1; n <= axes; ++n)
        expected.push_back("NAXIS" + std::to_string(n));
    if (hdu > 1)
        expected.insert(expected.end(), {"PCOUNT", "GCOUNT"});
    if (table)
        expected.push_back("TFIELDS");
    for (size_t card = 0; card < expected.size(); ++card) {
        const std::string found = card < header.Order.size() ? header.Order[card] : "";
        if (found != expected[card])
            Refuse(hdu, "holds " + Shown(found) + " as its card " + std::to_string(card + 1) +
                            ", where the standard puts " + expected[card]);
    }
}

THeader CheckedHeader(std::span<const uint8_t> file, size_t at, int hdu) {
    std::optional<THeader> header = ReadHeader(file, at);
    const char* first = hdu == 1 ? "SIMPLE" : "XTENSION";
    const std::string written = Trimmed(std::string_view(
        reinterpret_cast<const char*>(file.data() + at), std::min(KeywordBytes, file.size() - at)));
    if (written != first)
        Refuse(hdu, "begins with " + Shown(written) + ", not " + first);
    if (!header)
        Refuse(hdu, "has no END card within the file");
    return std::move(*header);
}

} // namespace

TFitsImagePlace FindFitsImage(std::span<const uint8_t> file, const TPictureLimits& limits) {
    size_t at = 0;
    for (int hdu = 1; hdu <= MostHdus && at < file.size(); ++hdu) {
        const THeader header = CheckedHeader(file, at, hdu);
        const std::string extension = Text(header, "XTENSION");
        const bool table = extension == "BINTABLE" || extension == "TABLE";
        const int64_t bitpix = Bitpix(header, hdu, "BITPIX");
        // cfitsio reads any other extension as an image, trusting its axes as it does.
        const TAxes axes = ReadAxes(header, hdu, "NAXIS", table ? MostAxes : limits.FitsAxes);
        if (table && axes.Count != TableAxes)
            Refuse(hdu, "of a table gives NAXIS = " + std::to_string(axes.Count) + ", not 2");
        CheckOrder(header, hdu, axes.Count, table);
        if (table)
            Integer(header, hdu, "TFIELDS", 0, MostFields);
        const bool compressed = extension == "BINTABLE" && Logical(header, "ZIMAGE");
        const bool groups = hdu == 1 && Logical(header, "GROUPS");
        const bool image = hdu == 1 || extension == "IMAGE";
        // Random groups leave their first axis 0 and count the others.
        const int64_t samples = groups ? axes.Sizes[1] * axes.Sizes[2] : axes.Product;
        const int64_t data = DataBytes(header, hdu, bitpix, samples, table);
        if (compressed || (image && !groups && HasPixels(axes))) {
            TFitsTable table;
            const TAxes shown = compressed ? CompressedAxes(header, hdu, limits, table) : axes;
            if (!compressed)
                CheckSamples(axes, HeldSampleBytes(header, bitpix), limits);
            if (compressed && HasPixels(shown))
                CheckFitsTiles(file, table);
            if (HasPixels(shown))
                return {hdu, int(shown.Count), shown.Sizes, compressed, table};
        }
        at = header.DataAt + (size_t(data) + BlockBytes - 1) / BlockBytes * BlockBytes;
    }
    throw OrvalisError("FITS file without an image");
}
