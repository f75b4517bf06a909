#include "workflow/SettingsFile.h"
#include "astro/OrvalisError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Settings;
using namespace std::string_literals;

const std::string OldFile = "; my notes\n[Information]\nAperture=203\nLongitude=10\n[Other]\nA=1\n";

std::string Bytes(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void Write(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary | std::ios::trunc) << bytes;
}

// What the window does at exit: all six keys, then one replacement of the file.
void SaveSix(const QString& path, const QString& aperture) {
    TIniFile ini(path);
    ini.WriteString(Section, SensorPixelSize.Name, QString::fromLatin1(SensorPixelSize.Default));
    ini.WriteString(Section, Aperture.Name, aperture);
    ini.WriteBool(Section, AutoCalc.Name, false);
    ini.WriteInteger(Section, TargetIndex.Name, TargetIndex.Default);
    ini.WriteString(Section, Longitude.Name, QStringLiteral("10"));
    ini.WriteString(Section, Latitude.Name, QString::fromLatin1(Latitude.Default));
    ini.UpdateFile();
}

// The save's message, or "" when it succeeded.
std::string SaveMessage(const QString& path, const QString& aperture = QStringLiteral("150")) {
    try {
        SaveSix(path, aperture);
    } catch (const OrvalisError& e) {
        return e.what();
    }
    return {};
}

// Runs `body` in a child process (for limits and identities that must not touch the tests)
// and returns its wait status.
int InChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

class SettingsSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        Path = QDir(Folder.path()).filePath(QStringLiteral("orvalis.ini"));
    }
    QStringList FolderEntries() const {
        return QDir(Folder.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    }

    QTemporaryDir Folder;
    QString Path;
};

// Each save rewrites the keys' lines only: every other byte stays as it was.
struct KeptBytesCase {
    const char* Name;
    std::string Before;
    const char* Aperture; // as typed
    std::string After;
};

const KeptBytesCase KeptBytesCases[] = {
    {"NulInACommentAndOtherSections",
     "; a\0b\n[Window]\nLeft=10\n[Information]\nAperture=203\nMine=x\n"s, "150",
     "; a\0b\n[Window]\nLeft=10\n[Information]\nAperture=150\nMine=x\n"
     "SensorPixelSize=3.75\nAutoCalc=0\nTagetIndex=4\nLongitude=10\nLatitude=37.515230\n"s},
    {"TextThatIsNoUtf8KeptWhenUnchanged",
     "[Information]\nSensorPixelSize=\xff\xfe\nAperture=203\n# caf\xe9\n", "203",
     "[Information]\nSensorPixelSize=\xff\xfe\nAperture=203\nAutoCalc=0\nTagetIndex=4\n"
     "Longitude=10\nLatitude=37.515230\n# caf\xe9\n"},
    {"WindowsLineEndsAndNoFinalLineEnd", "[Information]\r\nAperture=203", "203",
     "[Information]\r\nAperture=203\r\nSensorPixelSize=3.75\r\nAutoCalc=0\r\nTagetIndex=4\r\n"
     "Longitude=10\r\nLatitude=37.515230\r\n"},
    {"SectionAddedAfterForeignText", "[Window]\nLeft=10", "1",
     "[Window]\nLeft=10\n\n[Information]\nSensorPixelSize=3.75\nAperture=1\nAutoCalc=0\n"
     "TagetIndex=4\nLongitude=10\nLatitude=37.515230\n"},
    {"LineBreaksNeverReachTheFile", "", "1\n[Information]\r\nSensorPixelSize=9.99",
     "[Information]\nSensorPixelSize=3.75\nAperture=1 [Information]  SensorPixelSize=9.99\n"
     "AutoCalc=0\nTagetIndex=4\nLongitude=10\nLatitude=37.515230\n"},
};

class KeptBytesTest : public SettingsSaveTest,
                      public ::testing::WithParamInterface<KeptBytesCase> {};

TEST_P(KeptBytesTest, OnlyTheKeysLinesChange) {
    const KeptBytesCase& c = GetParam();
    if (!c.Before.empty()) {
        Write(Path, c.Before);
    }
    TIniFile before(Path);
    const QString pixel = before.ReadString(Section, SensorPixelSize.Name, QStringLiteral("3.75"));
    {
        TIniFile ini(Path);
        ini.WriteString(Section, SensorPixelSize.Name, pixel); // read back unchanged
        ini.WriteString(Section, Aperture.Name, QString::fromUtf8(c.Aperture));
        ini.WriteBool(Section, AutoCalc.Name, false);
        ini.WriteInteger(Section, TargetIndex.Name, TargetIndex.Default);
        ini.WriteString(Section, Longitude.Name, QStringLiteral("10"));
        ini.WriteString(Section, Latitude.Name, QString::fromLatin1(Latitude.Default));
        ini.UpdateFile();
    }
    EXPECT_EQ(Bytes(Path), c.After);
    const TIniFile again(Path);
    EXPECT_EQ(again.ReadString(Section, SensorPixelSize.Name, {}), pixel);
    const QString expected = QString::fromUtf8(c.Aperture).replace('\r', ' ').replace('\n', ' ');
    EXPECT_EQ(again.ReadString(Section, Aperture.Name, {}), expected);
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("orvalis.ini")}) << "no file left over";
}

INSTANTIATE_TEST_SUITE_P(Files, KeptBytesTest, ::testing::ValuesIn(KeptBytesCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A save that cannot finish leaves the old file whole and says so; one that finishes leaves
// the new file whole. Never a mix, never nothing.
TEST_F(SettingsSaveTest, AFileSizeLimitLeavesTheOldFileWhole) {
    Write(Path, OldFile);
    const int status = InChild([this] {
        signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG, as on a full disk
        const rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        return SaveMessage(Path) == "Unable to write to " + Path.toStdString() ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure is reported";
    EXPECT_EQ(Bytes(Path), OldFile);
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("orvalis.ini")}) << "no file left over";
}

// The temporary file a killed save leaves behind goes at the next save.
TEST_F(SettingsSaveTest, AProcessKilledAtItsFirstWriteLeavesTheOldFileWhole) {
    Write(Path, OldFile);
    const int status = InChild([this] {
        const rlimit limit{8, 8}; // SIGXFSZ kills the process in the middle of its write
        setrlimit(RLIMIT_FSIZE, &limit);
        SaveMessage(Path);
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Bytes(Path), OldFile);
    EXPECT_EQ(TIniFile(Path).ReadString(Section, Aperture.Name, {}), "203");
    EXPECT_EQ(FolderEntries().size(), 2) << "the killed save's temporary file";
    EXPECT_EQ(SaveMessage(Path), "");
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("orvalis.ini")});
}

struct stat StatOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

// A file reached through a symlink, or one of several names, or another user's, is written
// in place: the link stays, the file keeps its inode, owner, mode and other names. (It was
// replaced by a new file of the saver's.)
TEST_F(SettingsSaveTest, AFileKeepsItsIdentityThroughLinksAndOwners) {
    const QString dotfiles = QDir(Folder.path()).filePath(QStringLiteral("dotfiles"));
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("dotfiles")));
    const QString target = dotfiles + QStringLiteral("/orvalis.ini");
    const QString other_name = dotfiles + QStringLiteral("/backup.ini");
    const struct {
        const char* Name;
        std::function<void()> Make;
    } cases[] = {
        {"SymlinkToAFileOfTwoNames",
         [&] {
             ASSERT_TRUE(QFile::link(QStringLiteral("dotfiles/orvalis.ini"), Path));
             ASSERT_EQ(::link(QFile::encodeName(target), QFile::encodeName(other_name)), 0);
         }},
        {"TwoNamesWithoutASymlink",
         [&] { ASSERT_EQ(::link(QFile::encodeName(target), QFile::encodeName(Path)), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const QString& name : {Path, target, other_name})
            QFile::remove(name);
        Write(target, OldFile);
        const bool root = ::geteuid() == 0;
        if (root) // a file the saver does not own: the one of another user
            ASSERT_EQ(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
        c.Make();
        const struct stat before = StatOf(target);
        EXPECT_EQ(SaveMessage(Path), "");
        const struct stat after = StatOf(target);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(TIniFile(target).ReadString(Section, Aperture.Name, {}), "150");
        EXPECT_NE(Bytes(target).find("; my notes\n"), std::string::npos);
        EXPECT_EQ(Bytes(Path), Bytes(target));
        EXPECT_TRUE(FolderEntries().contains(QStringLiteral("orvalis.ini")));
        EXPECT_EQ(FolderEntries().filter(QStringLiteral(".part")), QStringList{})
            << "no copy left beside it";
    }
}

// A save never writes over a file that is not the one it read: one put in its place since
// (a sync tool's, an editor's) stays as it is.
TEST_F(SettingsSaveTest, AFilePutInItsPlaceSinceItWasReadIsLeftAlone) {
    Write(Path, OldFile);
    const QString other = QDir(Folder.path()).filePath(QStringLiteral("other.ini"));
    const std::string theirs = "[Information]\nAperture=80\n";
    TIniFile ini(Path);
    ini.WriteString(Section, Aperture.Name, QStringLiteral("150"));
    Write(other, theirs);
    ASSERT_TRUE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(Path)) == 0);
    EXPECT_THROW(ini.UpdateFile(), OrvalisError);
    EXPECT_EQ(Bytes(Path), theirs);
}

TEST_F(SettingsSaveTest, ASymlinkIsWrittenThroughToItsTarget) {
    const QString target = QDir(Folder.path()).filePath(QStringLiteral("dotfiles/orvalis.ini"));
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("dotfiles")));
    Write(target, OldFile);
    chmod(target.toLocal8Bit().constData(), 0640);
    ASSERT_TRUE(QFile::link(QStringLiteral("dotfiles/orvalis.ini"), Path));
    EXPECT_EQ(SaveMessage(Path), "");
    EXPECT_TRUE(QFileInfo(Path).isSymLink());
    EXPECT_EQ(TIniFile(target).ReadString(Section, Aperture.Name, {}), "150");
    EXPECT_NE(Bytes(target).find("; my notes\n"), std::string::npos);
    EXPECT_EQ(QFileInfo(target).permissions() & QFileDevice::ReadOther, 0) << "its mode kept";
}

TEST_F(SettingsSaveTest, AWriteErrorThroughASymlinkIsReported) {
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), Path));
    EXPECT_EQ(SaveMessage(Path), "Unable to write to " + Path.toStdString());
    EXPECT_EQ(QFileInfo(Path).symLinkTarget(), "/dev/full");
}

TEST_F(SettingsSaveTest, AFifoIsNeitherReadNorWritten) {
    ASSERT_EQ(mkfifo(Path.toLocal8Bit().constData(), 0600), 0);
    EXPECT_EQ(TIniFile(Path).ReadString(Section, Aperture.Name, QStringLiteral("none")), "none");
    EXPECT_EQ(SaveMessage(Path), "Unable to write to " + Path.toStdString());
    struct stat status {};
    ASSERT_EQ(lstat(Path.toLocal8Bit().constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// A file that cannot be read is not replaced by defaults. Root reads every file, so the save
// runs as an ordinary user.
TEST_F(SettingsSaveTest, AnUnreadableFileIsNeverWrittenOver) {
    Write(Path, OldFile);
    chmod(Path.toLocal8Bit().constData(), 0200);
    chmod(Folder.path().toLocal8Bit().constData(), 0777);
    const int status = InChild([this] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            return 2;
        }
        if (access(Path.toLocal8Bit().constData(), R_OK) == 0) {
            return 3;
        }
        const std::string expected =
            "Unable to read " + Path.toStdString() + ", so it was not written";
        return SaveMessage(Path) == expected ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) >= 2) {
        GTEST_SKIP() << "this user can read a file of mode 0200";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure is reported";
    EXPECT_EQ(Bytes(Path), OldFile);
}

} // namespace
