#include "PictureFixture.h"

#include "support/FitsTestFiles.h"
#include "support/HostilePictureFiles.h"
#include "support/SerWriter.h"

#include "app/ImageView.h"
#include "app/OpenPictureDialog.h"
#include "app/TargetComboBox.h"
#include "imaging/PictureHeader.h"
#include "workflow/PictureSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <opencv2/core.hpp>

namespace {

// The centre cross of a disk found at (cx, cy): four pixels on each side.
TPixelSet CrossAt(int cx, int cy) {
    return Union({Row(cy, cx - 4, cx + 4), Column(cx, cy - 4, cy + 4)});
}

TEST_F(PictureTest, DialogOffersThePictureFormatsAndCancellingChangesNothing) {
    TMainForm& f = OpenWindow(false);
    f.Point1 = {5, 5};
    f.Point2 = {9, 9};
    int shown = 0;
    InspectDialog = [&](QFileDialog& dialog) {
        ++shown;
        EXPECT_EQ(dialog.windowTitle(), "Open pictures");
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        const QStringList filters = dialog.nameFilters();
        ASSERT_GE(filters.size(), 3);
        EXPECT_TRUE(filters.first().startsWith("All pictures (*.gif *.jpg "))
            << filters.first().toStdString();
        EXPECT_EQ(filters[1], "GIF Image (*.gif)");
        EXPECT_EQ(filters.last(), "All files (*)");
        EXPECT_EQ(dialog.selectedNameFilter(), filters.first());
    };
    OpenPicture(QString()); // cancelled
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(f.Point1, (TPoint{5, 5}));
    EXPECT_EQ(f.Point2, (TPoint{9, 9}));
    EXPECT_TRUE(f.Label22->isVisible());
    EXPECT_TRUE(f.PlanetImage.isNull());
}

TEST_F(PictureTest, DialogPreviewsTheSelectedPicture) {
    OpenWindow(false);
    TOpenPictureDialog dialog;
    dialog.ShowPreview(WritePicture("wide.png", DiskPicture(400, 100, {200, 50}, 40)));
    EXPECT_EQ(dialog.Preview()->pixmap().size(), QSize(200, 50)); // fitted into 200 x 200
    dialog.ShowPreview(Folder.filePath("missing.png"));
    EXPECT_TRUE(dialog.Preview()->pixmap().isNull());
}

// The files Qt's own dialog offers in `folder` (listed and enabled), once it has read them.
QStringList OfferedFiles(QFileDialog& dialog, const QString& folder) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    const QModelIndex parent = model->index(folder);
    QTest::qWait(20); // a changed filter applies at once to a folder already read
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex entry = model->index(row, 0, parent);
        if (entry.flags().testFlag(Qt::ItemIsEnabled))
            names << entry.data().toString();
    }
    names.sort();
    return names;
}

TEST_F(PictureTest, DialogAllEntryListsEveryPictureKindInAnyCase) {
    OpenWindow(false);
    QTemporaryDir folder;
    for (const char* name :
         {"x.png", "X.TIF", "y.ser", "IMG_0001.JPG", "m.fits", "scan.tiff", "notes.txt", "png"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QStringList pictures{"IMG_0001.JPG", "X.TIF", "m.fits", "scan.tiff", "x.png", "y.ser"};
    TOpenPictureDialog dialog;
    dialog.setDirectory(folder.path());
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(model->index(folder.path())) > 0; }));
    EXPECT_EQ(OfferedFiles(dialog, folder.path()), pictures);

    // Chosen again in the list by the user (keys on the file-type box), after another entry.
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    QTest::keyClick(types, Qt::Key_Down);
    EXPECT_EQ(OfferedFiles(dialog, folder.path()), QStringList{});
    QTest::keyClick(types, Qt::Key_Up);
    EXPECT_EQ(dialog.selectedNameFilter(), TOpenPictureDialog::PictureFilters().first());
    EXPECT_EQ(OfferedFiles(dialog, folder.path()), pictures);
}

void WriteFile(const QString& path, const hostile::Bytes& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// A file of every kind the decoders read in `folder`, each written by its own library (GIF by
// hand, as Qt writes none; SER by our writer, as no library does), its name in order; a
// picture's decoder names a kind that lists the file's extension.
QStringList WriteEveryKind(const QString& folder) {
    const cv::Mat grey(47, 75, CV_8UC1, cv::Scalar(100));
    const cv::Mat colour(47, 75, CV_8UC3, cv::Scalar::all(100));
    const cv::Mat floats(47, 75, CV_32FC3, cv::Scalar::all(0.5));
    const std::pair<const char*, hostile::Bytes> pictures[] = {
        {"a.gif", hostile::Gif(grey)},
        {"b.jpg", hostile::Encoded(".jpg", colour)},
        {"c.png", hostile::Encoded(".png", grey)},
        {"d.bmp", hostile::Encoded(".bmp", colour)},
        {"e.tiff", hostile::Encoded(".tiff", colour)},
        {"f.webp", hostile::Encoded(".webp", colour)},
        {"g.jp2", hostile::Encoded(".jp2", colour)},
        {"h.pgm", hostile::Encoded(".pgm", grey)},
        {"i.pam", hostile::Encoded(".pam", colour)},
        {"j.pfm", hostile::Encoded(".pfm", floats)},
        {"k.ras", hostile::Encoded(".ras", colour)},
        {"l.exr", hostile::Encoded(".exr", floats)},
        {"m.hdr", hostile::Encoded(".hdr", floats)},
    };
    QStringList names;
    for (const auto& [name, bytes] : pictures) {
        const std::optional<TPictureHeader> header = ReadPictureHeader(bytes);
        const std::string extension = QFileInfo(name).suffix().toStdString();
        const std::vector<std::string_view> none;
        const auto& extensions = header ? PictureKindOf(header->Kind).Extensions : none;
        EXPECT_NE(std::find(extensions.begin(), extensions.end(), extension), extensions.end())
            << name;
        WriteFile(folder + u'/' + QLatin1String(name), bytes);
        names << name;
    }
    fitsfile_test::TFitsLayout fits;
    fits.ImageType = BYTE_IMG;
    fitsfile_test::FitsBytes(QFile::encodeName(folder + "/n.fits").toStdString(), {grey}, fits);
    serfile::TSerLayout ser;
    ser.Width = grey.cols;
    ser.Height = grey.rows;
    serfile::WriteFile(QFile::encodeName(folder + "/o.ser").toStdString(),
                       serfile::SerBytes(ser, {grey}));
    return names << "n.fits"
                 << "o.ser";
}

// Each of them decodes, and the dialog offers every one under "All pictures", the rest too
// under "All files".
TEST_F(PictureTest, DialogOffersAFileOfEveryKindTheDecodersRead) {
    OpenWindow(false);
    QTemporaryDir folder;
    const QStringList pictures = WriteEveryKind(folder.path());
    for (const QString& name : pictures) {
        SCOPED_TRACE(name.toStdString());
        const std::string path = QFile::encodeName(folder.filePath(name)).toStdString();
        EXPECT_FALSE(DecodeWithFacts(PictureFile(path), true).Picture.empty());
    }
    WriteFile(folder.filePath("notes.txt"), hostile::Text("not a picture"));

    TOpenPictureDialog dialog;
    dialog.setDirectory(folder.path());
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(model->index(folder.path())) > 0; }));
    EXPECT_EQ(OfferedFiles(dialog, folder.path()), pictures);
    dialog.selectNameFilter(TOpenPictureDialog::PictureFilters().last());
    QStringList every_file = pictures + QStringList{"notes.txt"};
    every_file.sort();
    EXPECT_EQ(OfferedFiles(dialog, folder.path()), every_file);
}

struct FormCase {
    const char* Name;
    const char* File;
    cv::Mat Picture;
    std::vector<std::pair<QPoint, QColor>> Expected; // pixels of PlanetImage
};

// Samples away from the corner cross (nothing is found in these pictures: cross at 0, 0).
// 16-bit samples: v / 255 rounded and clamped (382 -> 1, 383 -> 2, 64897 -> 254,
// 65535 -> 255, saturated).
std::vector<FormCase> FormCases() {
    cv::Mat grey8 = cv::Mat::zeros(30, 40, CV_8UC1);
    grey8.at<uint8_t>(15, 20) = 200;
    cv::Mat colour8 = cv::Mat::zeros(30, 40, CV_8UC3);
    colour8.at<cv::Vec3b>(15, 20) = {10, 20, 30}; // blue, green, red
    cv::Mat grey16 = cv::Mat::zeros(30, 40, CV_16UC1);
    grey16.at<uint16_t>(15, 20) = 382;
    grey16.at<uint16_t>(15, 21) = 383;
    grey16.at<uint16_t>(15, 22) = 64897;
    grey16.at<uint16_t>(15, 23) = 65535;
    cv::Mat colour16 = cv::Mat::zeros(30, 40, CV_16UC3);
    colour16.at<cv::Vec3w>(15, 20) = {382, 383, 65535};
    return {
        {"Grey8", "grey 8.png", grey8, {{{20, 15}, QColor(200, 200, 200)}}},
        {"Colour8NameWithAnyCharacters",
         "colour ☉ é.png",
         colour8,
         {{{20, 15}, QColor(30, 20, 10)}}},
        {"Grey16Png",
         "grey16.png",
         grey16,
         {{{20, 15}, QColor(1, 1, 1)},
          {{21, 15}, QColor(2, 2, 2)},
          {{22, 15}, QColor(254, 254, 254)},
          {{23, 15}, QColor(255, 255, 255)}}},
        {"Colour16Tiff", "colour16.tif", colour16, {{{20, 15}, QColor(255, 2, 1)}}},
    };
}

TEST_F(PictureTest, EveryAcceptedFormShowsAsEightBitColour) {
    TMainForm& f = OpenWindow(false);
    for (const FormCase& c : FormCases()) {
        SCOPED_TRACE(c.Name);
        OpenPicture(WritePicture(QString::fromUtf8(c.File), c.Picture));
        ASSERT_EQ(f.PlanetImage.size(), QSize(40, 30));
        for (const auto& [at, colour] : c.Expected) {
            EXPECT_EQ(f.PlanetImage.pixelColor(at), colour) << at.x() << "," << at.y();
        }
        EXPECT_EQ(PixelsOf(f.PlanetImage, kLime), Union({Row(0, 0, 4), Column(0, 0, 4)}));
        EXPECT_TRUE(ChangedPixels(Shown(), f.PlanetImage).empty());
        EXPECT_EQ(f.Image1->size(), QSize(40, 30));
        EXPECT_FALSE(f.Label22->isVisible());
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// No image from the decoder, or one of 4 channels: the previous picture stays with its
// marks; only the measuring points are unset.
TEST_F(PictureTest, RefusedOpeningsKeepThePreviousPicture) {
    TMainForm& f = OpenWindow(true);
    const QString alpha = WritePicture("alpha.png", cv::Mat(30, 40, CV_8UC4, cv::Scalar::all(255)));
    const QString corrupt = WriteBytes("corrupt.png", QByteArray("\x89PNG\r\n\x1a\n12345678"));
    OpenPicture(Folder.filePath("missing.png")); // before any picture: "No Image" stays
    EXPECT_TRUE(f.Label22->isVisible());
    EXPECT_EQ(f.Image1->size(), QSize(1, 1));

    OpenPicture(WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30)));
    ASSERT_FALSE(f.Label22->isVisible());
    const TPictureState before(f);
    for (const QString& path : {alpha, corrupt, Folder.filePath("missing.png")}) {
        SCOPED_TRACE(path.toStdString());
        OpenPicture(path);
        before.ExpectUnchanged(f);
        EXPECT_EQ(f.Point1, UnsetPoint);
        EXPECT_EQ(f.Point2, UnsetPoint);
        EXPECT_FALSE(f.Label22->isVisible());
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// The decode call itself fails: the opening goes on and shows PlanetImage as it was.
TEST_F(PictureTest, FailingDecodeCallShowsThePictureAsItWas) {
    TMainForm& f = OpenWindow(false);
    // 100000 x 100000 pixels: beyond the pixels opened, so the decode call itself refuses it.
    const hostile::Bytes header = hostile::BitmapHeader(100000, 100000);
    const QString huge =
        WriteBytes("huge.bmp", QByteArray(reinterpret_cast<const char*>(header.data()),
                                          qsizetype(header.size())));
    OpenPicture(huge); // nothing opened before: an empty picture, "No Image" gone
    EXPECT_FALSE(f.Label22->isVisible());
    EXPECT_TRUE(Shown().isNull());
    EXPECT_EQ(f.Image1->size(), QSize(0, 0));

    OpenPicture(WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30)));
    Press({40, 60});
    Move({120, 60});
    Release({120, 60}); // a measurement drawn on the shown picture
    ASSERT_FALSE(ChangedPixels(Shown(), f.PlanetImage).empty());
    const QImage planet = f.PlanetImage.copy();
    OpenPicture(huge);
    EXPECT_TRUE(ChangedPixels(f.PlanetImage, planet).empty());
    EXPECT_TRUE(ChangedPixels(Shown(), planet).empty()); // the cross stays, the measurement goes
    EXPECT_EQ(f.Point1, UnsetPoint);
    EXPECT_EQ(f.Point2, UnsetPoint);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

// A failure after decoding (here the focal length of the pixel size "abc") ends the
// opening where it happens, silently: the new picture is kept but not shown yet.
TEST_F(PictureTest, LaterFailureEndsTheOpeningAtThatStep) {
    TMainForm& f = OpenWindow(true);
    f.Edit1->setText(QStringLiteral("abc"));
    Messages.clear();
    OpenPicture(WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30)));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
    EXPECT_EQ(f.PlanetImage.size(), QSize(200, 150));
    EXPECT_EQ(f.PlanetImage.pixelColor(f.BoxPt[0].X, f.BoxPt[0].Y), kLime); // box drawn
    EXPECT_TRUE(IsPlaced(f.Point1));
    EXPECT_TRUE(f.Label22->isVisible()); // the steps after loading did not run
    EXPECT_TRUE(Shown().isNull());
}

// After such a failure the kept picture and the shown one differ in size; a drag over the
// shown one draws on the kept picture, never outside it.
TEST_F(PictureTest, DragAfterALaterFailureDrawsOnTheKeptPicture) {
    TMainForm& f = OpenWindow(true);
    OpenPicture(WritePicture("small.png", DiskPicture(120, 90, {60, 45}, 20)));
    f.Edit1->setText(QStringLiteral("abc"));
    Messages.clear();
    OpenPicture(WritePicture("large.png", DiskPicture(260, 200, {150, 100}, 40)));
    ASSERT_EQ(f.PlanetImage.size(), QSize(260, 200));
    Press({20, 30});
    Move({110, 80});
    Release({110, 80});
    EXPECT_EQ(f.Point1, (TPoint{20, 30}));
    EXPECT_EQ(f.Point2, (TPoint{110, 80}));
    EXPECT_EQ(Shown().size(), f.PlanetImage.size());
    EXPECT_FALSE(ChangedPixels(Shown(), f.PlanetImage).empty()); // the line and markers
}

TEST_F(PictureTest, BlackFrameWithAutoCalculation) {
    TMainForm& f = OpenWindow(true);
    f.Label17->setText(QStringLiteral("before"));
    OpenPicture(WritePicture("black.png", cv::Mat::zeros(48, 64, CV_8UC3)));
    EXPECT_EQ(PixelsOf(f.PlanetImage, kLime), Union({Row(0, 0, 4), Column(0, 0, 4)}));
    EXPECT_EQ(f.Point1, (TPoint{0, 0}));
    EXPECT_EQ(f.Point2, (TPoint{0, 0}));
    EXPECT_EQ(f.Label17->text(), "FL = 0mm (F/0.0)");
}

// A disk of radius 30 at (80, 60): the cross at its centre always; with auto calculation
// also the box outline in PlanetImage, the points across it, the label, and on the shown
// picture the line and markers.
TEST_F(PictureTest, DiskWithAutoCalculationOnAndOff) {
    for (const bool auto_calculation : {false, true}) {
        SCOPED_TRACE(auto_calculation);
        TMainForm& f = OpenWindow(auto_calculation);
        f.Label17->setText(QStringLiteral("before"));
        OpenPicture(WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30)));
        EXPECT_EQ(f.RetBox2D.center.x, 80);
        EXPECT_EQ(f.RetBox2D.center.y, 60);
        const TPixelSet lime = PixelsOf(f.PlanetImage, kLime);
        const TPixelSet cross = CrossAt(80, 60);
        EXPECT_TRUE(std::includes(lime.begin(), lime.end(), cross.begin(), cross.end()));
        EXPECT_EQ(lime == cross, !auto_calculation); // the box outline only with auto
        for (const TPoint& corner : f.BoxPt) {
            EXPECT_EQ(lime.count({corner.X, corner.Y}) == 1, auto_calculation);
        }
        EXPECT_TRUE(PixelsOf(f.PlanetImage, kRed).empty());
        if (auto_calculation) {
            EXPECT_NEAR(f.CalcPointLength(f.Point1, f.Point2), 60, 2);
            EXPECT_NEAR((f.Point1.X + f.Point2.X) / 2.0, 80, 1);
            EXPECT_NEAR((f.Point1.Y + f.Point2.Y) / 2.0, 60, 1);
            EXPECT_EQ(f.Label17->text(),
                      ExpectedFocalLength(f.Point1, f.Point2, f.ADArcSec, 3.75, 203));
            EXPECT_FALSE(PixelsOf(Shown(), kRed).empty()); // the measuring line
            EXPECT_EQ(Shown().pixelColor(f.Point2.X + 10, f.Point2.Y + 10), kLime); // marker
        } else {
            EXPECT_EQ(f.Point1, UnsetPoint);
            EXPECT_EQ(f.Label17->text(), "before");
            EXPECT_TRUE(ChangedPixels(Shown(), f.PlanetImage).empty());
        }
        Close();
    }
}

TEST_F(PictureTest, OpeningTheSameFileTwiceDrawsOneCross) {
    TMainForm& f = OpenWindow(true);
    const QString disk = WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30));
    OpenPicture(disk);
    const QImage first = f.PlanetImage.copy();
    const QImage first_shown = Shown().copy();
    OpenPicture(disk);
    EXPECT_TRUE(ChangedPixels(f.PlanetImage, first).empty());
    EXPECT_TRUE(ChangedPixels(Shown(), first_shown).empty());
}

// A small picture sits at the top-left corner of the black box with no scroll bars; a
// large one scrolls.
TEST_F(PictureTest, LargePicturesScrollSmallOnesSitTopLeft) {
    TMainForm& f = OpenWindow(false);
    OpenPicture(WritePicture("small.png", DiskPicture(200, 150, {80, 60}, 30)));
    EXPECT_EQ(f.Image1->geometry(), QRect(0, 0, 200, 150));
    EXPECT_FALSE(HasVertScrollBar(f.ScrollBox1));
    EXPECT_FALSE(HasHorzScrollBar(f.ScrollBox1));
    EXPECT_EQ(f.ScrollBox1->viewport()->palette().color(QPalette::Window), QColor(Qt::black));
    OpenPicture(WritePicture("large.png", DiskPicture(900, 700, {450, 350}, 100)));
    EXPECT_EQ(f.Image1->size(), QSize(900, 700));
    EXPECT_TRUE(HasVertScrollBar(f.ScrollBox1));
    EXPECT_TRUE(HasHorzScrollBar(f.ScrollBox1));
}

// After a scroll the text block follows the visible top-left corner and the markers are
// drawn again on their pixels.
TEST_F(PictureTest, ScrollingRedrawsTextAndMarkers) {
    TMainForm& f = OpenWindow(true);
    OpenPicture(WritePicture("large.png", DiskPicture(900, 700, {450, 350}, 100)));
    ASSERT_TRUE(IsPlaced(f.Point1));
    const QRect first_rows(0, 0, 300, 55);
    EXPECT_FALSE(TextPixels(Shown(), first_rows).empty());
    f.ScrollBox1->verticalScrollBar()->setValue(200);
    f.ScrollBox1->horizontalScrollBar()->setValue(100);
    EXPECT_EQ(f.Image1->pos(), QPoint(-100, -200));
    EXPECT_TRUE(TextPixels(Shown(), first_rows).empty());
    EXPECT_FALSE(TextPixels(Shown(), QRect(100, 200, 300, 55)).empty());
    EXPECT_EQ(Shown().pixelColor(f.Point1.X - 10, f.Point1.Y), kLime);
    EXPECT_EQ(Shown().pixelColor(f.Point2.X + 10, f.Point2.Y), kLime);
    EXPECT_FALSE(PixelsOf(Shown(), kRed).empty());
}

} // namespace
