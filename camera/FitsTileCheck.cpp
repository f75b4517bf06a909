#include "camera/FitsTileCheck.h"

#include "astro/OrvalisError.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The tile compression convention (FITS 4.0, section 10) and cfitsio's reading of it.
constexpr char CompressedColumn[] = "COMPRESSED_DATA";
constexpr char GzipColumn[] = "GZIP_COMPRESSED_DATA";
constexpr char UncompressedColumn[] = "UNCOMPRESSED_DATA";
constexpr int64_t WidestSample = 8;     // bytes of a tile's pixel as cfitsio decompresses it
constexpr int GzipWindowBits = 15 + 16; // a gzip stream, as cfitsio inflates it
constexpr size_t InflateChunk = size_t(64) << 10;

struct TColumn {
    std::string Name;
    int64_t Offset = 0;      // in the row
    bool Descriptor = false; // of arrays in the heap: P (32-bit) or Q (64-bit)
    bool Wide = false;       // a Q descriptor
    int64_t ElementBytes = 1;
};

int64_t TypeBytes(char type) {
    switch (type) {
    case 'L':
    case 'B':
    case 'A':
    case 'X':
        return 1;
    case 'I':
        return 2;
    case 'J':
    case 'E':
        return 4;
    case 'K':
    case 'D':
    case 'C':
    case 'P':
        return 8;
    case 'M':
    case 'Q':
        return 16;
    default:
        return 0;
    }
}

[[noreturn]] void Refuse(int64_t tile, const std::string& what) {
    throw OrvalisError("FITS tile " + std::to_string(tile + 1) + " " + what);
}

// One TFORM: its repeat count, its type letter and, for a descriptor, its element's.
struct TForm {
    long long Repeat = 1;
    char Type = '\0', Element = '\0';
};

TForm ParseForm(const std::string& form) {
    TForm parsed;
    const char* at = form.c_str();
    if (std::isdigit(static_cast<unsigned char>(*at))) {
        char* end = nullptr;
        parsed.Repeat = std::strtoll(at, &end, 10);
        at = end;
    }
    parsed.Type = at[0];
    parsed.Element = parsed.Type != '\0' ? at[1] : '\0';
    return parsed;
}

// The columns' places in a row, from their TFORMs ("1PB(76)", "1D", "16A").
std::vector<TColumn> Columns(const TFitsTable& table) {
    std::vector<TColumn> columns;
    int64_t offset = 0;
    for (const auto& [name, form] : table.Columns) {
        const TForm parsed = ParseForm(form);
        const int64_t bytes = TypeBytes(parsed.Type);
        const bool descriptor = parsed.Type == 'P' || parsed.Type == 'Q';
        if (bytes == 0 || parsed.Repeat < 0 || parsed.Repeat > table.RowBytes ||
            (descriptor && TypeBytes(parsed.Element) == 0))
            throw OrvalisError("FITS tile table's column " + name + " has the form " + form +
                               ", none the program reads");
        // A descriptor the row holds whole, at least one: a repeat of 0 holds no bytes.
        columns.push_back({name, offset, descriptor && parsed.Repeat >= 1, parsed.Type == 'Q',
                           descriptor ? TypeBytes(parsed.Element) : bytes});
        offset += parsed.Type == 'X' ? (parsed.Repeat + 7) / 8 : parsed.Repeat * bytes;
    }
    if (offset > table.RowBytes)
        throw OrvalisError("FITS tile table's columns take " + std::to_string(offset) +
                           " bytes of its rows of " + std::to_string(table.RowBytes));
    return columns;
}

uint64_t BigEndian(std::span<const uint8_t> file, size_t at, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | file[at + size_t(i)];
    return value;
}

// The bytes a tile's descriptor in `column` points at; empty when it holds none.
std::span<const uint8_t> TileBytes(std::span<const uint8_t> file, const TFitsTable& table,
                                   const TColumn& column, int64_t tile) {
    const size_t at = table.RowsAt + size_t(tile * table.RowBytes + column.Offset);
    const int width = column.Wide ? 8 : 4;
    const uint64_t count = BigEndian(file, at, width), offset = BigEndian(file, at + width, width);
    const uint64_t bytes = count * uint64_t(std::max<int64_t>(column.ElementBytes, 1));
    if (count > uint64_t(table.HeapBytes) || offset > uint64_t(table.HeapBytes) ||
        bytes > uint64_t(table.HeapBytes) - offset)
        Refuse(tile, "points past its table's heap");
    const size_t start = table.RowsAt + size_t(table.HeapOffset) + size_t(offset);
    if (start + bytes > file.size())
        Refuse(tile, "points past the end of the file");
    return file.subspan(start, size_t(bytes));
}

// A Rice code read as cfitsio reads it (bytes of `bits` bits a pixel, FS codes of `fs_bits`
// bits), every byte it takes within the code's own: false when one lies past them.
class TRiceReader {
public:
    explicit TRiceReader(std::span<const uint8_t> code) : FCode(code) {}
    bool Next(unsigned& byte) {
        if (FAt >= FCode.size())
            return false;
        byte = FCode[FAt++];
        return true;
    }

private:
    std::span<const uint8_t> FCode;
    size_t FAt = 0;
};

struct TRiceForm {
    int SampleBytes, FsBits, FsMax;
};

bool RiceBlockFits(TRiceReader& reader, const TRiceForm& form, int fs, int64_t pixels, unsigned& b,
                   int& nbits) {
    const int bbits = 8 * form.SampleBytes;
    for (int64_t i = 0; i < pixels && fs >= 0; ++i) {
        if (fs == form.FsMax) { // high entropy: the pixels' differences as they are
            int k = bbits - nbits;
            for (k -= 8; k >= 0; k -= 8)
                if (!reader.Next(b))
                    return false;
            if (nbits > 0 && !reader.Next(b))
                return false;
            b = nbits > 0 ? b & ((1u << nbits) - 1) : 0;
            continue;
        }
        while (b == 0) { // the leading zeros of a difference, then its FS low bits
            nbits += 8;
            if (!reader.Next(b))
                return false;
        }
        nbits = std::bit_width(b) - 1;
        b ^= 1u << nbits;
        for (nbits -= fs; nbits < 0; nbits += 8) {
            unsigned next = 0;
            if (!reader.Next(next))
                return false;
            b = b << 8 | next;
        }
        b &= (1u << nbits) - 1;
    }
    return true;
}

bool RiceCodeFits(std::span<const uint8_t> code, const TRiceForm& form, int64_t pixels,
                  int64_t block) {
    TRiceReader reader(code.size() >= size_t(form.SampleBytes)
                           ? code.subspan(size_t(form.SampleBytes))
                           : std::span<const uint8_t>());
    unsigned b = 0;
    if (code.size() < size_t(form.SampleBytes) || !reader.Next(b))
        return false;
    int nbits = 8;
    for (int64_t i = 0; i < pixels; i += block) {
        for (nbits -= form.FsBits; nbits < 0; nbits += 8) {
            unsigned next = 0;
            if (!reader.Next(next))
                return false;
            b = b << 8 | next;
        }
        const int fs = int(b >> nbits) - 1;
        b &= (1u << nbits) - 1;
        if (!RiceBlockFits(reader, form, fs, std::min(block, pixels - i), b, nbits))
            return false;
    }
    return true;
}

// The bytes a whole gzip stream inflates to, counted up to `most` and one chunk more; nullopt
// for a stream that is damaged or cut short, which cfitsio would go on growing its room for.
std::optional<uint64_t> InflatedBytes(std::span<const uint8_t> stream, uint64_t most) {
    z_stream z{};
    if (inflateInit2(&z, GzipWindowBits) != Z_OK)
        return std::nullopt;
    std::vector<uint8_t> out(InflateChunk);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    uint64_t total = 0;
    int status = Z_OK;
    while (status == Z_OK && total <= most) {
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        status = inflate(&z, Z_NO_FLUSH);
        total += out.size() - z.avail_out;
    }
    inflateEnd(&z);
    return status == Z_STREAM_END || total > most ? std::optional<uint64_t>(total) : std::nullopt;
}

// The pixels of tile `tile`: the tiles along each axis, the last ones cut by the image.
int64_t TilePixels(const TFitsTable& table, int64_t tile) {
    int64_t pixels = 1;
    for (size_t axis = 0; axis < table.Axes.size(); ++axis) {
        const int64_t across = (table.Axes[axis] + table.Tile[axis] - 1) / table.Tile[axis];
        const int64_t place = tile % across;
        tile /= across;
        pixels *= std::min(table.Tile[axis], table.Axes[axis] - place * table.Tile[axis]);
    }
    return pixels;
}

int64_t TileCount(const TFitsTable& table) {
    int64_t tiles = 1;
    for (size_t axis = 0; axis < table.Axes.size(); ++axis)
        tiles *= (table.Axes[axis] + table.Tile[axis] - 1) / table.Tile[axis];
    return tiles;
}

void CheckCode(std::span<const uint8_t> code, const TFitsTable& table, int64_t tile, bool gzip) {
    const int64_t pixels = TilePixels(table, tile);
    if (gzip) {
        const uint64_t most = uint64_t(pixels * WidestSample);
        const std::optional<uint64_t> inflated = InflatedBytes(code, most);
        if (!inflated || *inflated > most)
            Refuse(tile, inflated ? "inflates beyond its pixels" : "is no whole gzip stream");
        return;
    }
    const TRiceForm form = table.BytePix == 1   ? TRiceForm{1, 3, 6}
                           : table.BytePix == 2 ? TRiceForm{2, 4, 14}
                                                : TRiceForm{4, 5, 25};
    if (!RiceCodeFits(code, form, pixels, table.BlockSize))
        Refuse(tile, "has a Rice code that runs past its bytes");
}

const TColumn* Find(const std::vector<TColumn>& columns, const char* name) {
    const auto found = std::find_if(columns.begin(), columns.end(), [&](const TColumn& c) {
        return c.Name == name && c.Descriptor;
    });
    return found == columns.end() ? nullptr : &*found;
}

void CheckMethod(const TFitsTable& table) {
    if (table.Method == "HCOMPRESS_1" || table.Method == "PLIO_1")
        throw OrvalisError("FITS tile compression " + table.Method +
                           " is not read: its decoder trusts the data (RICE_1, GZIP_1, GZIP_2 "
                           "and NOCOMPRESS are read)");
    if (table.Method.rfind("RICE", 0) == 0 &&
        (table.BlockSize < 1 ||
         (table.BytePix != 1 && table.BytePix != 2 && table.BytePix != 4 && table.BytePix != 8)))
        throw OrvalisError("FITS tile compression RICE_1 with BLOCKSIZE " +
                           std::to_string(table.BlockSize) + " and BYTEPIX " +
                           std::to_string(table.BytePix) + " is not read");
}

} // namespace

void CheckFitsTiles(std::span<const uint8_t> file, const TFitsTable& table) {
    CheckMethod(table);
    const std::vector<TColumn> columns = Columns(table);
    const TColumn* compressed = Find(columns, CompressedColumn);
    const TColumn* gzip = Find(columns, GzipColumn);
    const TColumn* raw = Find(columns, UncompressedColumn);
    const int64_t tiles = TileCount(table);
    if (!compressed || table.Rows < tiles)
        throw OrvalisError("FITS tile table holds " + std::to_string(table.Rows) + " rows for " +
                           std::to_string(tiles) + " tiles, or no " + CompressedColumn +
                           " column of arrays");
    if (table.RowsAt + size_t(table.RowBytes * table.Rows) > file.size())
        throw OrvalisError("FITS file ends before its tile table does");
    const bool riceCoded = table.Method.rfind("RICE", 0) == 0;
    for (int64_t tile = 0; tile < tiles; ++tile) {
        const size_t most = size_t(TilePixels(table, tile) * WidestSample);
        const std::span<const uint8_t> code = TileBytes(file, table, *compressed, tile);
        // A tile that would not compress is kept gzipped or as it is, in a column of its own.
        const std::span<const uint8_t> gzipped =
            code.empty() && gzip ? TileBytes(file, table, *gzip, tile) : code.first(0);
        const std::span<const uint8_t> plain =
            code.empty() && gzipped.empty() && raw ? TileBytes(file, table, *raw, tile) : code;
        if (table.Method == "NOCOMPRESS" || (code.empty() && gzipped.empty())) {
            if (plain.size() > most)
                Refuse(tile, "holds more samples than its pixels");
        } else {
            CheckCode(code.empty() ? gzipped : code, table, tile, code.empty() || !riceCoded);
        }
    }
}
