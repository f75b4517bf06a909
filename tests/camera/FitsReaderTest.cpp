#include "CameraTestSupport.h"
#include "support/FitsCards.h"
#include "support/FitsTestFiles.h"

#include "astro/OrvalisError.h"
#include "camera/FitsReader.h"

#include <opencv2/imgproc.hpp>

#include <zlib.h>

#include <cmath>
#include <functional>

namespace {

using camtest::Limits;
using fitsfile_test::FitsBytes;
using fitsfile_test::TFitsLayout;

constexpr int Rows = 10, Cols = 14; // odd shapes: a swapped axis shows

// An upright 16-bit picture reaching both ends of the range, so a mapping of the data's
// own range gives it back exactly.
cv::Mat FullRange16(int type = CV_16UC1) {
    cv::Mat picture = camtest::Noise(Rows, Cols, type);
    picture.at<uint16_t>(0, 0) = 0;
    picture.at<uint16_t>(Rows - 1, Cols - 1) = 65535;
    return picture;
}

struct TSampleCase {
    const char* Name;
    TFitsLayout Layout;
    std::function<cv::Mat()> Picture;            // what the program must see
    std::function<cv::Mat(const cv::Mat&)> Data; // the values the file holds for it
    bool TopDown = false;
};

cv::Mat Same(const cv::Mat& picture) {
    return picture;
}

std::vector<TSampleCase> SampleCases() {
    const auto grey8 = [] { return camtest::Noise(Rows, Cols, CV_8UC1); };
    const auto grey15 = [] { return cv::Mat(camtest::Noise(Rows, Cols, CV_16UC1) & 0x7FFF); };
    const auto even16 = [] { return cv::Mat(camtest::Noise(Rows, Cols, CV_16UC1) & 0xFFFE); };
    const auto tall16 = [] { return camtest::Noise(150, 3, CV_16UC1); };
    const auto scaled = [](double scale, double offset) {
        return [=](const cv::Mat& p) {
            cv::Mat data;
            p.convertTo(data, CV_64F, scale, offset);
            return data;
        };
    };
    return {
        {"Bitpix8", {.ImageType = BYTE_IMG}, grey8, Same},
        {"Unsigned16", {.ImageType = USHORT_IMG}, [] { return FullRange16(); }, Same},
        {"Unsigned16TopDown",
         {.ImageType = USHORT_IMG, .Texts = {{"ROWORDER", "TOP-DOWN"}}},
         [] { return FullRange16(); },
         Same,
         true},
        {"Unsigned16BottomUpSaid",
         {.ImageType = USHORT_IMG, .Texts = {{"ROWORDER", "BOTTOM-UP"}}},
         [] { return FullRange16(); },
         Same},
        {"Unsigned16Compressed",
         {.ImageType = USHORT_IMG, .Compressed = true},
         [] { return FullRange16(); },
         Same},
        {"Signed16WithinRangeKept", {.ImageType = SHORT_IMG}, grey15, Same},
        {"Signed16ScaledByTwo", {.ImageType = SHORT_IMG, .Bscale = 2}, even16, Same},
        {"Int32OwnRangeMapped",
         {.ImageType = LONG_IMG},
         [] { return FullRange16(); },
         scaled(1000, -1e9)},
        {"Unsigned32WithinRangeKept", {.ImageType = ULONG_IMG}, [] { return FullRange16(); }, Same},
        {"FloatZeroToOne",
         {.ImageType = FLOAT_IMG},
         [] { return FullRange16(); },
         scaled(1 / 65535.0, 0)},
        {"FloatZeroToOneCompressed",
         {.ImageType = FLOAT_IMG, .Compressed = true},
         [] { return FullRange16(); },
         scaled(1 / 65535.0, 0)},
        {"FloatBlankIsZero",
         {.ImageType = FLOAT_IMG},
         [] {
             cv::Mat picture = FullRange16();
             picture.at<uint16_t>(3, 5) = 0;
             return picture;
         },
         [=](const cv::Mat& p) {
             cv::Mat data = scaled(1 / 65535.0, 0)(p);
             data.at<double>(3, 5) = std::nan("");
             return data;
         }},
        {"DoubleWithinRangeKept", {.ImageType = DOUBLE_IMG}, [] { return FullRange16(); }, Same},
        // Taller than the rows turned upright at a time, and not a multiple of them.
        {"Unsigned16Tall", {.ImageType = USHORT_IMG}, tall16, Same},
        {"FloatTall", {.ImageType = FLOAT_IMG}, tall16, scaled(1 / 65535.0, 0)},
        {"DoubleNegativeOwnRangeMapped",
         {.ImageType = DOUBLE_IMG},
         [] { return FullRange16(); },
         scaled(0.5, -1000.25)},
    };
}

// Rows as FITS stores them: bottom row first unless the file says top-down.
cv::Mat Stored(const cv::Mat& upright, bool top_down) {
    cv::Mat stored;
    cv::flip(upright, stored, 0);
    return top_down ? upright : stored;
}

TEST(FitsReader, EverySampleFormOpensAsTheSamePicture) {
    const camtest::TTempFolder folder;
    for (const TSampleCase& c : SampleCases()) {
        SCOPED_TRACE(c.Name);
        const cv::Mat picture = c.Picture();
        const auto bytes =
            FitsBytes(folder.File("f.fits"), {Stored(c.Data(picture), c.TopDown)}, c.Layout);
        const TFitsPicture read = ReadFits(bytes, Limits);
        EXPECT_TRUE(camtest::SamePixels(read.Picture, picture))
            << cv::norm(read.Picture, picture, cv::NORM_INF);
    }
}

TEST(FitsReader, ThreePlanesAreRedGreenBlue) {
    const camtest::TTempFolder folder;
    for (const bool compressed : {false, true}) {
        const cv::Mat picture = FullRange16(CV_16UC3); // blue, green, red
        std::vector<cv::Mat> planes;
        cv::split(Stored(picture, false), planes);
        const auto bytes = FitsBytes(folder.File("c.fits"), {planes[2], planes[1], planes[0]},
                                     {.Compressed = compressed});
        EXPECT_TRUE(camtest::SamePixels(ReadFits(bytes, Limits).Picture, picture));
    }
}

// The mosaic's pattern as seen from pixel (dx, dy), written out by hand.
std::string Shifted(const std::string& pattern, int dx, int dy) {
    std::string shifted = pattern;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            shifted[size_t(2 * y + x)] = pattern[size_t(2 * ((y + dy) % 2) + (x + dx) % 2)];
    return shifted;
}

TEST(FitsReader, BayerMosaicsShowTheirColourWhateverTheirOffsetAndRowOrder) {
    const camtest::TTempFolder folder;
    const cv::Scalar colour(1000, 20000, 50000); // blue, green, red
    for (const std::string pattern : {"RGGB", "GRBG", "GBRG", "BGGR"}) {
        for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
            for (const char* order : {"TOP-DOWN", "BOTTOM-UP"}) {
                SCOPED_TRACE(pattern + " " + std::to_string(dx) + std::to_string(dy) + order);
                // BAYERPAT describes the rows in the order they are stored.
                const cv::Mat stored = camtest::FlatMosaic(
                    Rows, Cols, CV_16U, Shifted(pattern, dx, dy).c_str(), colour);
                const TFitsLayout layout{.Texts = {{"BAYERPAT", pattern}, {"ROWORDER", order}},
                                         .Numbers = {{"XBAYROFF", dx}, {"YBAYROFF", dy}}};
                const cv::Mat read =
                    ReadFits(FitsBytes(folder.File("b.fits"), {stored}, layout), Limits).Picture;
                ASSERT_EQ(read.type(), CV_16UC3);
                const cv::Scalar inner = camtest::InnerColour(read);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(inner[c], colour[c], 1) << "channel " << c;
            }
        }
    }
}

TEST(FitsReader, HeaderFactsComeWithThePictureAndThePrimaryFillsTheGaps) {
    const camtest::TTempFolder folder;
    const TFitsLayout layout{.Compressed = true,
                             .Texts = {{"OBJECT", "Jupiter"}, {"DATE-OBS", "2021-07-15T21:30:20"}},
                             .Numbers = {{"EXPTIME", 8}, {"XPIXSZ", 2.9}},
                             .Primary = {{"TELESCOP", "C14"}, {"OBJECT", "Moon"}}};
    const TFitsPicture read =
        ReadFits(FitsBytes(folder.File("h.fits"), {FullRange16()}, layout), Limits);
    ASSERT_TRUE(read.Facts.Time);
    camtest::ExpectInstant(read.Facts.Time->Value, 2021, 7, 15, 21, 30, 24);
    EXPECT_EQ(read.Facts.Time->Source, TTimeSource::Fits);
    EXPECT_EQ(read.Facts.PixelWidth_um, 2.9);
    EXPECT_EQ(read.Facts.Object, "Jupiter"); // the image's own header first
    EXPECT_EQ(read.Facts.TargetIndex, 4);
    EXPECT_EQ(read.Facts.Telescope, "C14");
}

TEST(FitsReader, FilesItCannotShowGiveOneClearMessage) {
    const camtest::TTempFolder folder;
    const cv::Mat picture = FullRange16();
    const auto file = [&](const std::vector<cv::Mat>& planes, const TFitsLayout& layout) {
        return FitsBytes(folder.File("bad.fits"), planes, layout);
    };
    const cv::Mat plane(4, 4, CV_16UC1, cv::Scalar(1));
    struct TBadCase {
        const char* Name;
        fitsfile_test::Bytes Bytes;
        TPictureLimits Limits;
        std::string Message;
    };
    auto truncated = file({picture}, {});
    truncated.resize(truncated.size() - 2880);
    const TBadCase cases[] = {
        {"NoImage", file({}, {.Axes = {}}), Limits, "without an image"},
        {"FourAxes", file({}, {.Axes = {4, 4, 3, 2}}), Limits, "of 4 axes"},
        {"TwoPlanes", file({plane, plane}, {}), Limits, "of 2 planes"},
        {"TooLarge", file({picture}, {}), camtest::WithPixels(Rows * Cols - 1),
         "FITS image of 14 x 10 pixels is beyond the limit of 0.000139 megapixels"},
        {"UnknownMosaic", file({picture}, {.Texts = {{"BAYERPAT", "CYYM"}}}), Limits,
         "BAYERPAT \"CYYM\""},
        {"BadTime", file({picture}, {.Texts = {{"DATE-OBS", "last night"}}}), Limits,
         "DATE-OBS \"last night\" is no date"},
        {"Truncated", truncated, Limits, "FITS file"},
        {"NotFits", fitsfile_test::Bytes(3000, 'x'), Limits, "is no FITS file"},
        {"Empty", {}, Limits, "is no FITS file"},
    };
    for (const TBadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            ReadFits(c.Bytes, c.Limits);
            ADD_FAILURE() << "opened";
        } catch (const OrvalisError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
        }
    }
}

// A file cut inside its last block that still holds every pixel opens; cfitsio reads whole
// blocks, so the missing end of the block must not be read past the bytes given.
TEST(FitsReader, AFileCutInsideItsLastBlockOpensWhenItHoldsEveryPixel) {
    const camtest::TTempFolder folder;
    const cv::Mat picture = FullRange16();
    auto bytes = FitsBytes(folder.File("cut.fits"), {Stored(picture, false)}, {});
    const size_t data_bytes = picture.total() * picture.elemSize();
    bytes.resize(bytes.size() - 2880 + data_bytes + 10);
    const TFitsPicture read = ReadFits(bytes, Limits);
    EXPECT_TRUE(camtest::SamePixels(read.Picture, picture));
}

using fitscards::Card;
using fitscards::ImageCards;

// A gzip stream of `bytes` zero bytes, as a tile's.
fitscards::Bytes GzipOfZeros(size_t bytes) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::vector<uint8_t> zeros(bytes, 0);
    fitscards::Bytes out(deflateBound(&z, uLong(bytes)));
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = uInt(bytes);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// An empty primary, then a tile-compressed image's table: one row per tile, `heap` bytes
// of the first tile's code (none: no heap, the other tiles' empty).
fitscards::Bytes Compressed(int zbitpix, const std::vector<long long>& axes,
                            const std::vector<std::string>& more = {},
                            const std::string& method = "RICE_1", const fitscards::Bytes& heap = {},
                            long long rows = 0) {
    fitscards::Bytes file = fitscards::Hdu(ImageCards(8, {}));
    if (rows == 0) // a tile a row, as cfitsio's tiles are by default
        rows = axes.empty() || axes.size() > 3 ? 1 : axes.size() > 1 ? axes[1] : 1;
    std::vector<std::string> cards = {Card("XTENSION", "'BINTABLE'"),
                                      Card("BITPIX", "8"),
                                      Card("NAXIS", "2"),
                                      Card("NAXIS1", "8"),
                                      Card("NAXIS2", std::to_string(rows)),
                                      Card("PCOUNT", std::to_string(heap.size())),
                                      Card("GCOUNT", "1"),
                                      Card("TFIELDS", "1"),
                                      Card("TFORM1", "'1PB(0)'"),
                                      Card("TTYPE1", "'COMPRESSED_DATA'"),
                                      Card("ZIMAGE", "T"),
                                      Card("ZCMPTYPE", "'" + method + "'"),
                                      Card("ZBITPIX", std::to_string(zbitpix)),
                                      Card("ZNAXIS", std::to_string(axes.size()))};
    for (size_t i = 0; i < axes.size(); ++i)
        cards.push_back(Card("ZNAXIS" + std::to_string(i + 1), std::to_string(axes[i])));
    cards.insert(cards.end(), more.begin(), more.end());
    fitscards::Bytes data(size_t(8 * rows), 0);
    for (int shift = 24, i = 0; shift >= 0; shift -= 8, ++i)
        data[size_t(i)] = uint8_t(heap.size() >> shift); // the first row's count, at offset 0
    data.insert(data.end(), heap.begin(), heap.end());
    fitscards::AppendHdu(file, cards, data);
    return file;
}

fitscards::Bytes TwoHdus(const std::vector<std::string>& second) {
    fitscards::Bytes file = fitscards::Hdu(ImageCards(8, {}));
    fitscards::AppendHdu(file, second);
    return file;
}

// Headers whose counts and sizes cfitsio would trust (a primary of 104 axes overran its
// memory) are refused from the program's own reading, before cfitsio sees a byte; samples
// beyond the limits, as the reader would hold them, too.
TEST(FitsReader, HeadersCfitsioWouldTrustAreCheckedFirst) {
    std::vector<std::string> table = {Card("XTENSION", "'BINTABLE'"),
                                      Card("BITPIX", "8"),
                                      Card("NAXIS", "2"),
                                      Card("NAXIS1", "0"),
                                      Card("NAXIS2", "0"),
                                      Card("PCOUNT", "0"),
                                      Card("GCOUNT", "1"),
                                      Card("TFIELDS", "5000")};
    std::vector<std::string> wideAxes = ImageCards(8, {1, 1, 1});
    for (int n = 4; n <= 104; ++n)
        wideAxes.push_back(Card("NAXIS" + std::to_string(n), "1"));
    wideAxes[2] = Card("NAXIS", "104");
    const struct {
        const char* Name;
        fitscards::Bytes Bytes;
        std::string Message;
    } cases[] = {
        {"PrimaryOf104Axes", camtest::ReadTestData("naxis104.fits"), "FITS image of 104 axes"},
        {"ExtensionOf104Axes", TwoHdus([&] {
             auto cards = wideAxes;
             cards[0] = Card("XTENSION", "'IMAGE   '");
             return cards;
         }()),
         "FITS image of 104 axes"},
        {"ForeignExtensionOf104Axes", TwoHdus([&] {
             auto cards = wideAxes;
             cards[0] = Card("XTENSION", "'FOREIGN '");
             return cards;
         }()),
         "FITS image of 104 axes"},
        {"TableOf3Axes",
         TwoHdus({table[0], table[1], Card("NAXIS", "3"), Card("NAXIS1", "1"), Card("NAXIS2", "1"),
                  Card("NAXIS3", "1"), Card("PCOUNT", "0"), Card("GCOUNT", "1")}),
         "of a table gives NAXIS = 3"},
        {"TableOf5000Fields", TwoHdus(table), "TFIELDS = 5000"},
        {"BitpixSeven", fitscards::Hdu(ImageCards(7, {4, 4})), "BITPIX = 7, none of"},
        {"NegativeAxis", fitscards::Hdu(ImageCards(8, {-5, 4})), "NAXIS1 = -5, outside"},
        {"AxisBeyondAnyInteger",
         fitscards::Hdu({wideAxes[0], wideAxes[1], Card("NAXIS", "2"),
                         Card("NAXIS1", "99999999999999999999"), Card("NAXIS2", "4")}),
         "NAXIS1 = 99999999999999999999, outside"},
        {"AxesOverflowTheirProduct",
         fitscards::Hdu(ImageCards(8, {1LL << 31, 1LL << 31, 1LL << 31})),
         "whose product overflows"},
        {"NoEnd",
         [] {
             fitscards::Bytes bytes;
             for (std::string card : ImageCards(16, {4, 4})) {
                 card.resize(fitscards::CardBytes, ' ');
                 bytes.insert(bytes.end(), card.begin(), card.end());
             }
             bytes.resize(fitscards::BlockBytes, ' ');
             return bytes;
         }(),
         "has no END card"},
        {"GarbageAfterThePrimary",
         [] {
             auto bytes = fitscards::Hdu(ImageCards(8, {}));
             bytes.resize(bytes.size() + 2880, 'x');
             return bytes;
         }(),
         "begins with"},
        {"CompressedOf104Axes", Compressed(16, std::vector<long long>(104, 1)),
         "FITS image of 104 axes"},
        {"CompressedBitpix12", Compressed(12, {4, 4}), "ZBITPIX = 12"},
        {"TileWiderThanTheImage", Compressed(16, {4, 4}, {Card("ZTILE1", "1000000000")}),
         "ZTILE1 = 1000000000, outside 1..4"},
        {"UnknownCompression", Compressed(16, {4, 4}, {}, "LZMA_1"), "no compression cfitsio"},
        // A 35 MB file of three 300-MP planes of doubles took 7.5 GB: now refused at once.
        {"ThreePlanesOfDoubles", fitscards::Hdu(ImageCards(-64, {20000, 15000, 3})),
         "FITS image of 20000 x 15000 pixels in 3 planes of 8-byte samples needs 6867 MiB, "
         "beyond the limit of 2048 MiB"},
        // Found by fuzzing: cfitsio's Rice decoder read past a damaged code's bytes.
        {"RiceCodePastItsBytes", camtest::ReadTestData("rice-past-its-bytes.fits"),
         "FITS tile 26 has a Rice code that runs past its bytes"},
        // Found by fuzzing: a card without "= " that cfitsio took for NAXIS2, the program
        // for no card at all, so they saw two pictures.
        {"NaxisCardWithoutValue", camtest::ReadTestData("naxis2-without-value.fits"),
         "FITS header 1 gives NAXIS2 = , outside"},
        // Found by fuzzing: an axis written "\0 3", which cfitsio divided by zero for.
        {"ZeroByteInAnAxis", camtest::ReadTestData("zero-byte-in-an-axis.fits"),
         "FITS header 2 gives ZNAXIS3 = \\x00             3, outside 1.."},
        // Found by fuzzing: a tile table without GCOUNT, for which cfitsio asked for 408 GB,
        // and one whose NAXIS1 is not the fourth card, which cfitsio takes by its place.
        {"TableWithoutGcount", camtest::ReadTestData("table-without-gcount.fits"),
         "FITS header 2 holds G\\xB7\\xB0\\xAA\\xB1\\xAB\\xDF\\xDF as its card 7, where the "
         "standard puts GCOUNT"},
        {"Naxis1OutOfPlace", camtest::ReadTestData("naxis1-out-of-place.fits"),
         "FITS header 2 holds \\xF9\\xF9\\xF9\\xF9\\xF9\\xF9\\xF9\\xF9 as its card 4, where the "
         "standard puts NAXIS1"},
        // Found by fuzzing: tiles in a column of bytes, not of descriptors, which the
        // program's own check read past the file.
        {"CompressedColumnOfBytes", camtest::ReadTestData("compressed-column-of-bytes.fits"),
         "or no COMPRESSED_DATA column of arrays"},
        // Found by fuzzing: a primary's PCOUNT made cfitsio read whole blocks past the file.
        {"PcountInThePrimary", camtest::ReadTestData("pcount-in-primary.fits"),
         "FITS file ends before its pixels do"},
        // Found by fuzzing: cfitsio grew its room without end for a gzip tile cut short.
        {"GzipTileCutShort", camtest::ReadTestData("gzip-cut-short.fits"),
         "FITS tile 2 is no whole gzip stream"},
        {"GzipTileBomb", Compressed(16, {48, 1}, {}, "GZIP_1", GzipOfZeros(1 << 20)),
         "FITS tile 1 inflates beyond its pixels"},
        {"TilesPastTheHeap",
         [] {
             fitscards::Bytes file = Compressed(16, {48, 1}, {}, "RICE_1", fitscards::Bytes(40, 1));
             file[2 * fitscards::BlockBytes + 2] = 1; // the first row's count: 256 + 40
             return file;
         }(),
         "FITS tile 1 points past its table's heap"},
        {"FewerRowsThanTiles", Compressed(16, {48, 4}, {}, "RICE_1", {}, 1),
         "holds 1 rows for 4 tiles"},
        {"Hcompress",
         // cfitsio's own writer of it breaks its heap on pictures this small: 48 x 32 then.
         FitsBytes(testing::TempDir() + "/h.fits", {camtest::Noise(32, 48, CV_16UC1)},
                   {.Compressed = true, .Compression = HCOMPRESS_1}),
         "FITS tile compression HCOMPRESS_1 is not read"},
        {"ThreePlanesOfDoublesCompressed", Compressed(-64, {20000, 15000, 3}),
         "FITS image of 20000 x 15000 pixels in 3 planes of 8-byte samples needs 6867 MiB"},
        {"OneTileOf270Megapixels",
         Compressed(16, {18000, 15000}, {Card("ZTILE2", "15000"), Card("BZERO", "32768")}),
         "FITS tile of 18000 x 15000 pixels in 1 plane of 8-byte samples"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            ReadFits(c.Bytes, Limits);
            ADD_FAILURE() << "opened";
        } catch (const OrvalisError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
        }
    }
}

// Found by fuzzing: a value of doubled quotes filling its card, which cfitsio hands over
// without a terminating zero; its picture opens, read within its field (under the address
// sanitizer, a read past it fails the test).
TEST(FitsReader, AValueFillingItsCardIsReadWithinIt) {
    const TFitsPicture read = ReadFits(camtest::ReadTestData("value-without-end.fits"), Limits);
    EXPECT_EQ(read.Picture.size(), cv::Size(48, 2));
}

// The mosaic's offsets count by their parity, however large the number written.
TEST(FitsReader, MosaicOffsetsOfAnySizeCountByTheirParity) {
    const camtest::TTempFolder folder;
    const cv::Scalar colour(1000, 20000, 50000);
    const cv::Mat stored = camtest::FlatMosaic(Rows, Cols, CV_16U, "GRBG", colour);
    const TFitsLayout layout{.Texts = {{"BAYERPAT", "RGGB"}, {"ROWORDER", "TOP-DOWN"}},
                             .Numbers = {{"XBAYROFF", 2147483647}, {"YBAYROFF", 1e300}}};
    const cv::Mat read =
        ReadFits(FitsBytes(folder.File("o.fits"), {stored}, layout), Limits).Picture;
    const cv::Scalar inner = camtest::InnerColour(read);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(inner[c], colour[c], 1) << "channel " << c;
}

TEST(FitsReader, SignatureTellsFitsFromOtherFiles) {
    const std::string fits = "SIMPLE  =                    T";
    const std::string png = "\x89PNG\r\n\x1a\n";
    EXPECT_TRUE(HasFitsSignature({reinterpret_cast<const uint8_t*>(fits.data()), fits.size()}));
    EXPECT_FALSE(HasFitsSignature({reinterpret_cast<const uint8_t*>(png.data()), png.size()}));
}

} // namespace
