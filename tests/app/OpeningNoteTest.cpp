#include "PictureFixture.h"

#include "support/HostilePictureFiles.h"

#include <QLabel>
#include <QLineEdit>

#include <opencv2/core.hpp>

#include <functional>

namespace {

struct NoteCase {
    const char* Name;
    // Writes the picture to open (and may change a field first); returns its path.
    std::function<QString(PictureTest& t, TMainForm& f)> Prepare;
    const char* Note; // empty: no note
    const char* InTip;
};

class OpeningNoteTest : public PictureTest, public ::testing::WithParamInterface<NoteCase> {
public:
    using PictureTest::Folder;
    using PictureTest::WriteBytes;
    using PictureTest::WritePicture;
};

QString Disk(PictureTest& t) {
    return static_cast<OpeningNoteTest&>(t).WritePicture("disk.png",
                                                         DiskPicture(200, 150, {80, 60}, 30));
}

const NoteCase NoteCases[] = {
    {"Gone",
     [](PictureTest& t, TMainForm&) {
         return static_cast<OpeningNoteTest&>(t).Folder.filePath("gone.png");
     },
     "Not opened: the file is no longer there.", ""},
    {"NoPicture",
     [](PictureTest& t, TMainForm&) {
         return static_cast<OpeningNoteTest&>(t).WriteBytes("notes.png", "clear night, seeing 3");
     },
     "Not opened: no picture could be read from it.", "cannot read the picture"},
    {"AlphaChannel",
     [](PictureTest& t, TMainForm&) {
         return static_cast<OpeningNoteTest&>(t).WritePicture(
             "alpha.png", cv::Mat(30, 40, CV_8UC4, cv::Scalar::all(255)));
     },
     "Alpha channel: save it without transparency.", "4 channels"},
    {"TooLargeToDecode",
     [](PictureTest& t, TMainForm&) {
         const hostile::Bytes header = hostile::BitmapHeader(100000, 100000);
         return static_cast<OpeningNoteTest&>(t).WriteBytes(
             "huge.bmp",
             QByteArray(reinterpret_cast<const char*>(header.data()), qsizetype(header.size())));
     },
     "Not opened: the file could not be decoded (see its tip).", "too large"},
    {"PixelSizeNoNumber",
     [](PictureTest& t, TMainForm& f) {
         f.Edit1->setText(QStringLiteral("abc"));
         return Disk(t);
     },
     "Pixel size is no number: correct it, then open again.", "'abc'"},
    {"ApertureNoWholeNumber",
     [](PictureTest& t, TMainForm& f) {
         f.Edit6->setText(QStringLiteral("20.3"));
         return Disk(t);
     },
     "Aperture is no whole number: correct it.", "division by zero"},
    {"NoDisk",
     [](PictureTest& t, TMainForm&) {
         return static_cast<OpeningNoteTest&>(t).WritePicture(
             "black.png", cv::Mat(100, 120, CV_8UC3, cv::Scalar::all(0)));
     },
     "No disk found: nothing brighter than grey 25.", ""},
    {"Opened", [](PictureTest& t, TMainForm&) { return Disk(t); }, "", ""},
};

void PrintTo(const NoteCase& c, std::ostream* os) {
    *os << c.Name;
}

// Every opening that does less than it sets out to says so in a note that fits its room;
// the next opening clears it.
TEST_P(OpeningNoteTest, SaysHowTheOpeningEnded) {
    const NoteCase& c = GetParam();
    TMainForm& f = OpenWindow(true);
    OpenPicture(c.Prepare(*this, f));
    Messages.clear(); // a field's own error report is not the opening's
    const QLabel* note = f.OpeningNoteLabel;
    EXPECT_EQ(note->text(), QString::fromUtf8(c.Note));
    EXPECT_EQ(note->isVisible(), *c.Note != '\0');
    EXPECT_TRUE(note->toolTip().contains(QString::fromUtf8(c.InTip)))
        << note->toolTip().toStdString();
    ExpectFits(*note);

    f.Edit1->setText(QStringLiteral("3.75"));
    f.Edit6->setText(QStringLiteral("203"));
    OpenPicture(Disk(*this));
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(note->text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Failures, OpeningNoteTest, ::testing::ValuesIn(NoteCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The note's room is free of every other control, also of the "FL = ..." line at its widest.
TEST_F(PictureTest, TheNoteOverlapsNoOtherControl) {
    TMainForm& f = OpenWindow(true);
    f.Label17->setText(QStringLiteral("FL = 123456mm (F/999.9)"));
    f.Label17->resize(f.Label17->sizeHint().width(), f.Label17->height());
    const QRect note = f.OpeningNoteLabel->geometry();
    EXPECT_TRUE(f.rect().contains(note));
    for (const QWidget* other : f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == f.OpeningNoteLabel || other->isWindow()) {
            continue;
        }
        EXPECT_FALSE(other->geometry().intersects(note))
            << other->metaObject()->className() << " " << other->objectName().toStdString()
            << " at " << other->x() << "," << other->y() << " " << other->width() << "x"
            << other->height();
    }
}

} // namespace
