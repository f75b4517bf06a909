// Hostile input through the window: picture files that are bombs, have zero width, 2 or 4
// channels, are truncated, DICOM, float or GIF, and settings files with huge values,
// binary bytes or no newline. Each ends as the opening's and the settings' rules say,
// silently, never with a crash or a hang (CTest's timeout catches a hang).

#include "PictureFixture.h"

#include "app/ImageView.h"
#include "app/TargetComboBox.h"
#include "support/AddressSpaceLimit.h"
#include "support/HostilePictureFiles.h"
#include "support/SerWriter.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>

namespace {

using namespace hostile;

QByteArray ByteArray(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Every input that once crashed a reader (a library's or the program's) ends in the window's
// note: refused, its picture as it was, or opened with nothing to measure.
TEST_F(PictureTest, FilesThatCrashedAReaderEndInANote) {
    TMainForm& f = OpenWindow(true);
    OpenPicture(WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30, 200)));
    const QDir hostile(QStringLiteral(ORVALIS_TEST_DATA "/hostile"));
    const QStringList files = hostile.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const TPictureState before(f);
        OpenPicture(hostile.filePath(name));
        const QString note = f.OpeningNoteLabel->text();
        EXPECT_TRUE(note.startsWith("Not opened") || note.startsWith("No disk found"))
            << note.toStdString();
        if (note.startsWith("Not opened"))
            EXPECT_TRUE(ChangedPixels(f.PlanetImage, before.Planet).empty());
    }
}

// A picture that decodes to 126 MB of 8-bit colour from a file of a few hundred KB.
constexpr int LargeWidth = 7000, LargeHeight = 6000;
constexpr long long LargeDecoded = 3LL * LargeWidth * LargeHeight;
constexpr long long Margin = 60'000'000; // room left for what is not the picture

// Memory that runs out in the opening's worker ends in a note, not an abort (the window
// once died when the fit's copy of the picture failed): while decoding, and after it,
// where the copy for the precise fit is made. The window keeps its picture, as for any
// picture the decoding refuses.
TEST_F(PictureTest, MemoryThatRunsOutEndsInANoteNotAnAbort) {
    TMainForm& f = OpenWindow(true);
    cv::Mat large(LargeHeight, LargeWidth, CV_8UC3, cv::Scalar::all(0));
    cv::circle(large, {LargeWidth / 2, LargeHeight / 2}, LargeHeight / 4, cv::Scalar::all(200),
               cv::FILLED);
    const QString picture = WritePicture("large.png", large);
    // A video of one such frame: its mean runs out where the picture's decoding did.
    cv::cvtColor(large, large, cv::COLOR_BGR2RGB);
    const Bytes frame =
        serfile::SerBytes({.ColourId = 100, .Width = LargeWidth, .Height = LargeHeight}, {large});
    const QString video = WriteBytes("large.ser", ByteArray(frame));
    large.release();
    OpenPicture(WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30, 200)));
    const std::pair<QString, long long> cases[] = {
        {picture, Margin}, {picture, LargeDecoded + Margin}, {video, Margin}};
    for (const auto& [path, room] : cases) {
        SCOPED_TRACE(path.toStdString() + " " + std::to_string(room));
        const TPictureState before(f);
        {
            const memorylimit::TAddressSpaceLimit limit(room);
            if (!limit.Works())
                GTEST_SKIP() << "the address sanitizer takes the whole address space";
            OpenPicture(path);
        }
        EXPECT_TRUE(ChangedPixels(f.PlanetImage, before.Planet).empty());
        EXPECT_EQ(f.BoxPt, before.Corners);
        EXPECT_EQ(f.OpeningNoteLabel->text(), "Not opened: not enough memory (see its tip).");
        // The picture and two 24-bit bitmaps, by the header's bound or the decoded picture.
        const QRegularExpressionMatch needs =
            QRegularExpression("not enough memory to open " + QFileInfo(path).fileName() +
                               " \\(needs about (\\d+) MB\\)")
                .match(f.OpeningNoteLabel->toolTip());
        ASSERT_TRUE(needs.hasMatch()) << f.OpeningNoteLabel->toolTip().toStdString();
        EXPECT_GE(needs.captured(1).toInt(), 378);
        EXPECT_LE(needs.captured(1).toInt(), 420);
    }
}

// After a good picture with "Auto calculation", each hostile one: the measuring points are
// unset; a file that gives no picture or one the program refuses leaves everything as it
// was; a decode call that refuses the picture (too large, cut short) leaves the picture and
// shows it afresh, with the overlays of the unset points; float and GIF pictures open.
TEST_F(PictureTest, HostilePicturesEndAsTheOpeningsRulesSay) {
    TMainForm& f = OpenWindow(true);
    const QString good = WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30, 200));
    for (const THostileFile& c : HostilePictureFiles()) {
        SCOPED_TRACE(c.Name);
        OpenPicture(good);
        ASSERT_EQ(f.PlanetImage.size(), QSize(200, 150));
        ASSERT_TRUE(f.PreciseLabel->isVisible());
        const TPictureState before(f);
        OpenPicture(WriteBytes(QString::fromStdString(c.Name), ByteArray(c.Content)));
        EXPECT_FALSE(f.Label22->isVisible());
        switch (c.Outcome) {
        case TOutcome::NoPicture:
        case TOutcome::Unsupported:
            before.ExpectUnchanged(f);
            EXPECT_EQ(f.Point1, UnsetPoint);
            EXPECT_EQ(f.Point2, UnsetPoint);
            break;
        case TOutcome::Refused: {
            EXPECT_TRUE(ChangedPixels(f.PlanetImage, before.Planet).empty());
            QImage expected = f.PlanetImage.copy(); // with the overlays of unset points
            TCanvas canvas(expected);
            f.DrawAll(canvas);
            EXPECT_TRUE(ChangedPixels(Shown(), expected).empty());
            EXPECT_EQ(f.BoxPt, before.Corners);
            EXPECT_EQ(f.Point1, UnsetPoint);
            EXPECT_EQ(f.Point2, UnsetPoint);
            break;
        }
        case TOutcome::Opened:
            EXPECT_EQ(f.PlanetImage.size(), QSize(64, 48));
            EXPECT_EQ(Shown().size(), QSize(64, 48));
            break;
        }
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

struct HostileSettingsCase {
    const char* Name;
    std::string File;
    // What the window starts with: the four texts, the check box, the target index.
    QString PixelSize, Aperture, Longitude, Latitude;
    bool AutoCalc;
    int Target;
    const char* Message; // the first show's report, empty when none
};

void PrintTo(const HostileSettingsCase& c, std::ostream* os) {
    *os << c.Name;
}

const std::string LongValue(100000, '7');
const QString Cut = QString(2047, u'7'); // values are read back cut to 2047 characters

const HostileSettingsCase HostileSettingsCases[] = {
    {"HugeValues",
     "[Information]\nSensorPixelSize=" + LongValue + "\nAperture=" + LongValue +
         "\nAutoCalc=99999999999999999999\nTagetIndex=4294967298\nLongitude=1e4000\n",
     Cut, Cut, "1e4000", "37.515230", false, 4, "Invalid floating point operation"},
    {"HugeIntegersAtTheLimits", "[Information]\nAutoCalc=-2147483648\nTagetIndex=0x7FFFFFFF\n",
     "3.75", "203", "127.031863", "37.515230", true, -1, ""},
    // A zero byte is a byte of its line; the lines after it are read too.
    {"BinaryBytes",
     "\xff\xfe\n[Information]\nTagetIndex=\x01\x02\nAutoCalc=\x80\nLongitude=\xc3\x28\n" +
         std::string(200, '\xbb') + "\nAperture=2" + std::string(1, '\0') + "03\nLatitude=12\n",
     "3.75",
     QString::fromUtf8("2\0"
                       "03",
                       4),
     QString::fromUtf8("\xef\xbf\xbd("), "12", false, 4,
     "'\xef\xbf\xbd(' is not a valid floating point value"},
    {"OnlyBinaryBytes", std::string("\x00\x01\x02\x03\xff\n\r\x1a", 8), "3.75", "203", "127.031863",
     "37.515230", false, 4, ""},
    {"NoNewlineAtTheEnd", "[Information]\nAperture=150\nTagetIndex=2", "3.75", "150", "127.031863",
     "37.515230", false, 2, ""},
    {"NoNewlineAtAll", "[Information]", "3.75", "203", "127.031863", "37.515230", false, 4, ""},
    {"CarriageReturnsOnly", "[Information]\rAperture=150\rTagetIndex=2\r", "3.75", "150",
     "127.031863", "37.515230", false, 2, ""},
};

class HostileSettingsTest : public MainFormTest,
                            public ::testing::WithParamInterface<HostileSettingsCase> {};

// The window starts and shows itself, the settings read as their rules say, the date fields
// and the readout are set (or the one report of a text that is no number), and the exit
// writes the values back in a file the next start reads the same.
TEST_P(HostileSettingsTest, WindowStartsWithSaneControls) {
    const HostileSettingsCase& c = GetParam();
    WriteSettings(c.File);
    {
        const TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0));
        EXPECT_EQ(f.Edit1->text(), c.PixelSize);
        EXPECT_EQ(f.Edit6->text(), c.Aperture);
        EXPECT_EQ(f.Edit5->text(), c.Longitude);
        EXPECT_EQ(f.Edit7->text(), c.Latitude);
        EXPECT_EQ(f.CheckBox1->isChecked(), c.AutoCalc);
        EXPECT_EQ(f.ComboBox1->ItemIndex(), c.Target);
        EXPECT_EQ(f.windowTitle(), "Orvalis - v0.5.50");
        EXPECT_EQ(f.SpinEdit1->value(), 2015);
        EXPECT_EQ(f.Point1, UnsetPoint);
        EXPECT_EQ(Messages, *c.Message ? QStringList{QString::fromUtf8(c.Message)} : QStringList{});
        if (*c.Message == '\0' && c.Target >= 0) {
            EXPECT_NE(f.Edit3->text(), "Universal Time"); // the readout ran
        }
    }
    Close();
    Messages.clear();
    const TMainForm& again = Open(LocalTime(2015, 3, 1, 9, 0));
    EXPECT_EQ(again.Edit1->text(), c.PixelSize);
    EXPECT_EQ(again.Edit6->text(), c.Aperture);
    EXPECT_EQ(again.Edit5->text(), c.Longitude);
    EXPECT_EQ(again.Edit7->text(), c.Latitude);
    EXPECT_EQ(again.CheckBox1->isChecked(), c.AutoCalc);
    EXPECT_EQ(again.ComboBox1->ItemIndex(), c.Target < 0 ? 4 : c.Target);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileSettingsTest, ::testing::ValuesIn(HostileSettingsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
