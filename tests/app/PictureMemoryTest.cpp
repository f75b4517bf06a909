#include "PictureFixture.h"

#include "app/ImageView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "workflow/FileNameBytes.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>

namespace {

QMenu* OpenMenu() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QStringList EntryTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* entry : menu->actions()) {
        texts << entry->text();
    }
    return texts;
}

// The window's shortcuts work in the active window, which a closed menu hands back.
void Activate(TMainForm& f) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // menus closed before
    f.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
}

// Ctrl+Shift+O, then the entry's digit, as a keyboard user chooses a recent picture.
void ChooseRecent(TMainForm& f, int place) {
    Activate(f);
    QTest::keyClick(&f, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr) << "Ctrl+Shift+O shows no list";
    QTest::keyClick(menu, Qt::Key(Qt::Key_0 + place));
    f.WaitForOpening();
}

class PictureMemoryTest : public PictureTest {
protected:
    // A first window opens the black picture, then the disk, both from the folder "night",
    // and ends, keeping them in the settings file.
    void OpenTwoAndClose() {
        ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("night")));
        Black = WritePicture("night/black.png", cv::Mat(100, 120, CV_8UC3, cv::Scalar::all(0)));
        Disk = WritePicture("night/disk.png", DiskPicture(200, 150, {80, 60}, 30, 200));
        OpenWindow(true);
        OpenPicture(Black);
        OpenPicture(Disk);
        ByDialog = std::make_unique<TPictureState>(*Form);
        Close();
    }
    // A later start, with what the first window kept.
    TMainForm& Reopen() {
        TMainForm& f = Open(LocalTime(2015, 3, 1, 9, 0));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
        return f;
    }

    QString Black, Disk;
    std::unique_ptr<TPictureState> ByDialog;
};

TEST_F(PictureMemoryTest, RecentPicturesOpenFromTheKeyboardAsFromTheDialog) {
    OpenTwoAndClose();
    TMainForm& f = Reopen();
    QTest::keyClick(&f, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(OpenMenu(), nullptr);
    const QString night = QDir(Folder.filePath("night")).absolutePath();
    EXPECT_EQ(EntryTexts(OpenMenu()),
              (QStringList{"&1  disk.png  (" + night + ")", "&2  black.png  (" + night + ")"}));
    OpenMenu()->close();

    ChooseRecent(f, 2); // the black picture, now the newest
    EXPECT_EQ(f.PictureHistory().Recent, (QStringList{Black, Disk}));
    ChooseRecent(f, 2);
    ByDialog->ExpectUnchanged(f);
    EXPECT_EQ(f.PictureHistory().Recent, (QStringList{Disk, Black}));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

TEST_F(PictureMemoryTest, TheDialogStartsInTheFolderOfTheLastPicture) {
    OpenTwoAndClose();
    TMainForm& f = Reopen();
    QString started_in;
    InspectDialog = [&started_in](QFileDialog& dialog) {
        started_in = dialog.directory().absolutePath();
    };
    ChosenPicture.clear();
    Activate(f);
    QTest::keyClick(&f, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(started_in, QDir(Folder.filePath("night")).absolutePath());
}

TEST_F(PictureMemoryTest, AGoneRecentPictureIsDroppedWithANote) {
    OpenTwoAndClose();
    ASSERT_TRUE(QFile::remove(Black));
    TMainForm& f = Reopen();
    ChooseRecent(f, 1);
    const TPictureState before(f);
    ChooseRecent(f, 2);
    before.ExpectUnchanged(f);
    EXPECT_EQ(f.PictureHistory().Recent, QStringList{Disk});
    EXPECT_TRUE(f.OpeningNoteLabel->isVisible());
    EXPECT_EQ(f.OpeningNoteLabel->text(), "No longer there: dropped from the recent pictures.");
    ExpectFits(*f.OpeningNoteLabel);
    EXPECT_TRUE(f.OpeningNoteLabel->toolTip().contains(Black));
    Close();
    const QStringList lines = SettingsLines();
    EXPECT_FALSE(lines.contains("Recent2=" + Black)) << lines.join(" | ").toStdString();
}

TEST_F(PictureMemoryTest, SeveralDroppedFilesOpenTheFirstAndSaySo) {
    OpenTwoAndClose();
    TMainForm& f = Reopen();
    DropFiles(f, {Disk, Black});
    f.WaitForOpening();
    ByDialog->ExpectUnchanged(f);
    EXPECT_EQ(f.OpeningNoteLabel->text(), "2 files dropped: the first one opened.");
    ExpectFits(*f.OpeningNoteLabel);
}

// A name is the file system's bytes: one that is no UTF-8 (a Latin-1 "café"), named on the
// command line, opens, is kept in the recent list byte for byte and opens from it again;
// so does a path longer than a settings text's 2047 characters. Both were "No longer there".
TEST_F(PictureMemoryTest, NamesStayTheirBytesThroughTheRecentList) {
    const std::string folder = QFile::encodeName(Folder.path()).toStdString();
    const std::string latin1 = folder + "/caf\xE9.png";
    std::string deep = folder;
    for (int level = 0; level < 9; ++level)
        deep += '/' + std::string(230, char('a' + level));
    ASSERT_TRUE(std::filesystem::create_directories(deep));
    deep += "/disk.png";
    ASSERT_GT(deep.size(), 2047u);
    const cv::Mat disk = DiskPicture(200, 150, {80, 60}, 30, 200);
    ASSERT_TRUE(cv::imwrite(latin1, disk) && cv::imwrite(deep, disk));

    TMainForm& f = OpenWindow(true);
    for (const std::string& name : {latin1, deep}) {
        f.OpenPictureFile(FileNameFromBytes(name)); // as main() hands over its argument
        f.WaitForOpening();
        EXPECT_EQ(f.PlanetImage.size(), QSize(200, 150));
        EXPECT_FALSE(f.OpeningNoteLabel->isVisible()) << f.OpeningNoteLabel->text().toStdString();
    }
    EXPECT_EQ(f.PictureHistory().Recent,
              (QStringList{FileNameFromBytes(deep), FileNameFromBytes(latin1)}));
    Close();
    QFile settings(SettingsPath);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray kept = settings.readAll();
    EXPECT_TRUE(kept.contains(QByteArray::fromStdString("Recent2=" + latin1 + "\n")));
    EXPECT_TRUE(kept.contains(QByteArray::fromStdString("Recent1=" + deep + "\n")));

    TMainForm& again = Reopen();
    ChooseRecent(again, 2);
    EXPECT_EQ(again.PlanetImage.size(), QSize(200, 150));
    EXPECT_FALSE(again.OpeningNoteLabel->isVisible());
    EXPECT_EQ(again.PictureHistory().Recent.value(0), FileNameFromBytes(latin1));
    ChooseRecent(again, 2);
    EXPECT_EQ(again.PictureHistory().Recent.value(0), FileNameFromBytes(deep));
    EXPECT_FALSE(again.OpeningNoteLabel->isVisible());
}

// A right click that drags nothing, or the menu key on the picture box, offers the openings;
// a right drag stays a measurement.
TEST_F(PictureMemoryTest, ThePicturesContextMenuOffersTheOpenings) {
    OpenTwoAndClose();
    TMainForm& f = Reopen();
    ChooseRecent(f, 1);
    Press({50, 50}, Qt::RightButton);
    Move({90, 50});
    Release({90, 50}, Qt::RightButton);
    EXPECT_EQ(OpenMenu(), nullptr);
    EXPECT_EQ(f.Point2, (TPoint{90, 50}));

    Press({50, 50}, Qt::RightButton);
    Release({50, 50}, Qt::RightButton);
    ASSERT_NE(OpenMenu(), nullptr);
    EXPECT_EQ(EntryTexts(OpenMenu()).mid(0, 2),
              (QStringList{"&Open Image...", "&Recent pictures"}));
    QMenu* recent = OpenMenu()->actions().at(1)->menu();
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->actions().size(), 2);
    OpenMenu()->close();

    // The menu key reaches the focused widget as a menu request from the keyboard.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, f.ScrollBox1->rect().center());
    QApplication::sendEvent(f.ScrollBox1, &request);
    ASSERT_NE(OpenMenu(), nullptr) << "the menu key shows no menu";
    OpenMenu()->close();
}

} // namespace
