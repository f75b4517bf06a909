#include "PictureFixture.h"

#include "../support/ExifTestFiles.h"
#include "../support/FitsTestFiles.h"

#include "app/TargetComboBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <opencv2/imgproc.hpp>

namespace {

using fitsfile_test::FitsBytes;
using fitsfile_test::TFitsLayout;

std::array<int, 5> DateFieldValues(const TMainForm& f) {
    return {f.SpinEdit1->value(), f.SpinEdit2->value(), f.SpinEdit3->value(), f.SpinEdit4->value(),
            f.SpinEdit5->value()};
}

cv::Mat GreyDisk() {
    cv::Mat grey;
    cv::cvtColor(DiskPicture(160, 120, {80, 60}, 30), grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// The window runs in Asia/Seoul (UTC+9): 21:30:24 UT on 15 July is 06:30 on the 16th.
const std::array<int, 5> SeoulFields{2021, 7, 16, 6, 30};

TEST_F(PictureTest, FitsHeaderFillsTheFieldsBeforeTheFocalLength) {
    TMainForm& f = OpenWindow(true);
    TFitsLayout layout;
    layout.ImageType = BYTE_IMG;
    layout.Texts = {{"DATE-OBS", "2021-07-15T21:30:24"}, {"OBJECT", "Saturn"}};
    layout.Numbers = {{"XPIXSZ", 2.4},
                      {"APTDIA", 235},
                      {"FOCALLEN", 2350},
                      {"SITELONG", 127.5},
                      {"SITELAT", 37.25}};
    const std::string path = Folder.filePath("capture.fits").toStdString();
    FitsBytes(path, {GreyDisk()}, layout);

    OpenPicture(QString::fromStdString(path));

    EXPECT_EQ(DateFieldValues(f), SeoulFields);
    EXPECT_EQ(f.Edit1->text(), "2.4");
    EXPECT_EQ(f.Edit6->text(), "235");
    EXPECT_EQ(f.Edit5->text(), "127.5");
    EXPECT_EQ(f.Edit7->text(), "37.25");
    EXPECT_EQ(f.ComboBox1->ItemIndex(), TargetIndexFromObject("Saturn"));
    EXPECT_EQ(f.NativeFocalLength_mm, 2350); // the factor against the telescope's own
    EXPECT_EQ(f.CaptureNoteLabel->text(), "time from FITS header");
    EXPECT_TRUE(f.CaptureNoteLabel->isVisible());
    // The readout ran for Saturn at the file's instant, and the opening's focal length
    // used it with the file's pixel size and aperture.
    EXPECT_NE(f.ADArcSec, 0);
    EXPECT_EQ(f.Label17->text(), ExpectedFocalLength(f.Point1, f.Point2, f.ADArcSec, 2.4, 235));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(PictureTest, FileNameTimeFillsTheDateAloneAndAPlainNameNothing) {
    TMainForm& f = OpenWindow(true);
    const QString pixel_size = f.Edit1->text();
    const QString longitude = f.Edit5->text();
    const int target = f.ComboBox1->ItemIndex();

    OpenPicture(WritePicture("2021-07-15-2130_4-Jupiter.png", DiskPicture(160, 120, {80, 60}, 30)));
    EXPECT_EQ(DateFieldValues(f), SeoulFields);
    EXPECT_EQ(f.CaptureNoteLabel->text(), "time from file name");
    EXPECT_EQ(f.Edit1->text(), pixel_size);
    EXPECT_EQ(f.Edit5->text(), longitude);
    EXPECT_EQ(f.ComboBox1->ItemIndex(), target);
    EXPECT_EQ(f.Label17->text(),
              ExpectedFocalLength(f.Point1, f.Point2, f.ADArcSec, f.Edit1->text().toDouble(),
                                  f.Edit6->text().toInt()));

    OpenPicture(WritePicture("DSC01234.png", DiskPicture(160, 120, {80, 60}, 30)));
    EXPECT_EQ(DateFieldValues(f), SeoulFields); // kept
    EXPECT_FALSE(f.CaptureNoteLabel->isVisible());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// An EXIF time with its offset is an instant, shown in the window's zone; without one it is
// the camera's wall clock, shown as written and said to be this machine's local time.
TEST_F(PictureTest, ExifTimeWithAndWithoutItsZone) {
    TMainForm& f = OpenWindow(true);
    const struct {
        const char* Offset; // empty: none written
        bool NoZoneNote;
    } cases[] = {{"+00:00", false}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Offset);
        std::map<std::string, std::string> tags{
            {"Exif.Photo.DateTimeOriginal", "2021:07:15 21:30:24"}};
        if (*c.Offset != '\0') {
            tags["Exif.Photo.OffsetTimeOriginal"] = c.Offset;
        }
        const std::vector<uint8_t> jpeg =
            exiffile_test::JpegWithExif(DiskPicture(160, 120, {80, 60}, 30), tags);
        OpenPicture(WriteBytes(
            QStringLiteral("exif%1.jpg").arg(c.NoZoneNote),
            QByteArray(reinterpret_cast<const char*>(jpeg.data()), qsizetype(jpeg.size()))));
        const std::array<int, 5> wall_clock{2021, 7, 15, 21, 30};
        EXPECT_EQ(DateFieldValues(f), c.NoZoneNote ? wall_clock : SeoulFields);
        EXPECT_TRUE(f.CaptureNoteLabel->text().startsWith("time from EXIF"));
        EXPECT_EQ(f.CaptureNoteLabel->text().contains("local time"), c.NoZoneNote);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
