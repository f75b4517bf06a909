#include "PictureFixture.h"

#include "app/ImageView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

// Runs the window's events until the opening's own steps have landed (its fit may still run).
void UntilShown(const TMainForm& f) {
    while (f.OpeningBusy()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

struct TOpeningWay {
    const char* Name;
    std::function<void(TMainForm& f, const QString& path, QString& chosen)> Open;
};

const TOpeningWay OpeningWays[] = {
    {"Ctrl+O",
     [](TMainForm& f, const QString& path, QString& chosen) {
         chosen = path;
         QTest::keyClick(&f, Qt::Key_O, Qt::ControlModifier);
     }},
    {"argument", [](TMainForm& f, const QString& path, QString&) { f.OpenPictureFile(path); }},
    {"drop", [](TMainForm& f, const QString& path, QString&) { DropFiles(f, {path}); }},
};

} // namespace

TEST_F(PictureTest, EveryWayOfOpeningShowsWhatTheDialogShows) {
    OpenWindow(true);
    const QString disk = WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30));
    OpenPicture(disk);
    const TPictureState by_dialog(*Form);
    Close();
    for (const TOpeningWay& way : OpeningWays) {
        SCOPED_TRACE(way.Name);
        TMainForm& f = OpenWindow(true);
        ChosenPicture.clear();
        way.Open(f, disk, ChosenPicture);
        f.WaitForOpening();
        by_dialog.ExpectUnchanged(f);
        Close();
    }
}

TEST_F(PictureTest, InputDuringAnOpeningIsHeldBack) {
    TMainForm& f = OpenWindow(true);
    const QString disk = WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30));
    OpenPicture(disk);
    const TPictureState plain(f);
    const QString pixel_size = f.Edit1->text();

    f.OpenPictureFile(disk);
    ASSERT_TRUE(f.OpeningBusy());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QTest::keyClicks(f.Edit1, QStringLiteral("9"));
    Press({10, 10});
    Release({40, 40});
    f.WaitForOpening();
    EXPECT_EQ(f.Edit1->text(), pixel_size);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    plain.ExpectUnchanged(f);
}

TEST_F(PictureTest, AFitOvertakenByANewerOpeningOrTargetNeverShows) {
    const cv::Mat black(100, 120, CV_8UC3, cv::Scalar::all(0));
    {
        SCOPED_TRACE("newer opening");
        TMainForm& f = OpenWindow(true);
        OpenPicture(WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30, 200)));
        ASSERT_TRUE(f.PreciseLabel->isVisible()) << "the disk alone gets a fit";
        OpenPicture(WritePicture("black.png", black));
        const TPictureState black_state(f);
        f.OpenPictureFile(WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30, 200)));
        UntilShown(f); // the fit of the disk now runs
        f.OpenPictureFile(WritePicture("black.png", black));
        f.WaitForOpening();
        black_state.ExpectUnchanged(f);
        Close();
    }
    {
        SCOPED_TRACE("target changed");
        TMainForm& f = OpenWindow(true);
        f.OpenPictureFile(WritePicture("disk.png", DiskPicture(200, 150, {80, 60}, 30, 200)));
        UntilShown(f);
        const QImage without_limb = f.PlanetImage;
        ChooseTarget(3);
        f.WaitForOpening();
        EXPECT_FALSE(f.PreciseLabel->isVisible());
        EXPECT_EQ(f.PlanetImage, without_limb);
    }
}
