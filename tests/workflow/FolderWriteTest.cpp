#include "workflow/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

namespace {

constexpr rlim_t SmallFileLimit = 64; // bytes, below the new content's size

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A write that fails keeps the old file whole and leaves no temporary file; a name already
// taken is left alone unless replacing was asked; a name is one path component.
TEST(FolderWrite, OldFileWholeOrNewOne) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string dir = QFile::encodeName(folder.path()).toStdString();
    const std::string large(4096, 'n');
    const struct {
        const char* Case;
        TFolderWrite Where;
        bool Limited; // under a file-size limit, as on a full disk
        TFolderWriteResult Expected;
        int Error;
    } cases[] = {
        {"replaced", {dir, "old", true, {}}, false, TFolderWriteResult::Written, 0},
        {"failing write", {dir, "old", true, {}}, true, TFolderWriteResult::Failed, EFBIG},
        {"taken", {dir, "old", false, {}}, false, TFolderWriteResult::NameTaken, 0},
        {"new name", {dir, "new", false, {}}, false, TFolderWriteResult::Written, 0},
        {"two components", {dir, "a/b", false, {}}, false, TFolderWriteResult::Failed, EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        QFile old(folder.filePath("old"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old content");
        old.close();
        QFile::remove(folder.filePath("new"));
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        if (c.Limited) {
            const rlimit small{SmallFileLimit, saved.rlim_max};
            setrlimit(RLIMIT_FSIZE, &small);
        }
        int error = -1;
        const TFolderWriteResult result = WriteIntoFolder(c.Where, large, error);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(result, c.Expected);
        EXPECT_EQ(error, c.Error);
        const QString written = folder.filePath(QString::fromStdString(c.Where.Name));
        const bool wrote = result == TFolderWriteResult::Written;
        EXPECT_EQ(Bytes(folder.filePath("old")), wrote && c.Where.Name == "old"
                                                     ? QByteArray::fromStdString(large)
                                                     : "old content");
        if (wrote) {
            EXPECT_EQ(Bytes(written), QByteArray::fromStdString(large));
        }
        const int expectedFiles = 1 + (wrote && c.Where.Name == "new");
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), expectedFiles)
            << "no temporary file is left";
    }
}

} // namespace
