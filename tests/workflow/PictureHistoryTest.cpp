#include "astro/NumberFormat.h"
#include "workflow/FileNameBytes.h"
#include "workflow/RecentPictures.h"
#include "workflow/SettingsFile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct MendCase {
    const char* Separator;
    const char* Stored;
    const char* Shown;
};

// A number written with "." becomes the user's form; what is already in it, or no number in
// either form, stays as stored.
const MendCase MendCases[] = {
    {",", "13.4", "13,4"},
    {",", "-127.031863", "-127,031863"},
    {",", " 3.75 ", " 3,75 "},
    {",", "1.5e3", "1,5e3"},
    {",", "13,4", "13,4"},
    {",", "203", "203"},
    {",", "1.2.3", "1.2.3"},
    {",", "abc.", "abc."},
    {",", "", ""},
    {".", "13.4", "13.4"},
    {".", "13,4", "13,4"},
    {"\xC2\xB7", "13.4",
     "13\xC2\xB7"
     "4"}, // a middle dot as separator
};

TEST(MendedStoredNumber, DotWrittenNumbersTakeTheUsersSeparator) {
    for (const MendCase& c : MendCases) {
        SCOPED_TRACE(std::string("separator '") + c.Separator + "', stored '" + c.Stored + "'");
        const TDecimalSeparatorScope user(c.Separator);
        EXPECT_EQ(MendedStoredNumber(QString::fromUtf8(c.Stored)).toStdString(), c.Shown);
    }
}

QStringList Paths(int from, int to) {
    QStringList paths;
    for (int i = from; i <= to; ++i) {
        paths << QStringLiteral("/pictures/p%1.png").arg(i);
    }
    return paths;
}

TEST(PictureHistory, NewestFirstOnceEachAndAtMostEight) {
    TPictureHistory history;
    for (const QString& path : Paths(1, 10)) {
        history.Opened(path);
    }
    QStringList newest_first = Paths(3, 10);
    std::reverse(newest_first.begin(), newest_first.end());
    EXPECT_EQ(history.Recent, newest_first);

    history.Opened(QStringLiteral("/pictures/p5.png"));
    EXPECT_EQ(history.Recent.first(), "/pictures/p5.png");
    EXPECT_EQ(history.Recent.count("/pictures/p5.png"), 1);
    EXPECT_EQ(history.Recent.size(), Settings::RecentPictureCount);

    EXPECT_TRUE(history.Forget(QStringLiteral("/pictures/p5.png")));
    EXPECT_FALSE(history.Forget(QStringLiteral("/pictures/p5.png")));
    EXPECT_FALSE(history.Recent.contains("/pictures/p5.png"));
}

TEST(PictureHistory, RelativePathsAreKeptAbsolute) {
    TPictureHistory history;
    history.Opened(QStringLiteral("night/jupiter.png"));
    EXPECT_TRUE(QDir::isAbsolutePath(history.Recent.value(0)));
    EXPECT_TRUE(history.Recent.value(0).endsWith("/night/jupiter.png"));
}

class PictureHistoryFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        Path = Folder.filePath(QStringLiteral("orvalis.ini"));
    }
    void Save(const TPictureHistory& history) const {
        TIniFile ini(Path);
        WritePictureHistory(ini, history);
        ini.UpdateFile();
    }
    QByteArray Bytes() const {
        QFile file(Path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir Folder;
    QString Path;
};

TEST_F(PictureHistoryFileTest, ComesBackAsSavedBesideTheSixKeys) {
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Information]\nAperture=150\nTagetIndex=3\n");
    file.close();
    TPictureHistory saved;
    saved.Folder = FileNameFromBytes("/home/me/" + std::string(3000, 'n')); // past 2047
    saved.Recent = Paths(1, 8);
    saved.Recent[2] = QStringLiteral(" /blank at both ends/ ");
    saved.Recent[3] = FileNameFromBytes("/pictures/caf\xE9.png"); // Latin-1: no UTF-8
    Save(saved);

    const TPictureHistory read = ReadPictureHistory(TIniFile(Path));
    EXPECT_EQ(read.Folder, saved.Folder);
    EXPECT_EQ(read.Recent, saved.Recent);
    EXPECT_TRUE(Bytes().startsWith("[Information]\nAperture=150\nTagetIndex=3\n"));
    EXPECT_TRUE(Bytes().contains("Recent4=/pictures/caf\xE9.png\n"));

    TPictureHistory shorter;
    shorter.Recent = Paths(20, 21);
    Save(shorter);
    EXPECT_EQ(ReadPictureHistory(TIniFile(Path)).Recent, shorter.Recent);
}

TEST_F(PictureHistoryFileTest, AHistoryNeverUsedAddsNoLines) {
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Information]\nAperture=150\n");
    file.close();
    Save(TPictureHistory{});
    EXPECT_EQ(Bytes(), "[Information]\nAperture=150\n");
}

} // namespace
