#include "workflow/SafeFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <utility>

namespace {

constexpr int MaximumSymlinkHops = 40; // as the kernel's own lookup
constexpr mode_t NewFileMode = 0644;   // before the umask, for a file that did not exist

// Closes on every path out; the close's own failure is the caller's to check.
class TDescriptor {
public:
    explicit TDescriptor(int fd) : FFd(fd) {}
    ~TDescriptor() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return FFd; }
    bool Close() { return ::close(std::exchange(FFd, -1)) == 0; }

private:
    int FFd;
};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symlinks ends at, existing or not; empty for a loop.
std::string FinalTarget(std::string path) {
    for (int hop = 0; hop < MaximumSymlinkHops; ++hop) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            return path;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || size_t(length) >= target.size()) {
            return {};
        }
        target.resize(size_t(length));
        path = target.front() == '/' ? target : FolderOf(path) + '/' + target;
    }
    return {};
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += size_t(n);
    }
    return true;
}

bool SyncFolder(const std::string& folder) {
    TDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.Get() >= 0 && ::fsync(fd.Get()) == 0;
}

} // namespace

TFileRead ReadRegularFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    TDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) {
            return errno == ENOENT ? TFileRead::Missing : TFileRead::Unreadable;
        }
        return S_ISREG(status.st_mode) ? TFileRead::Unreadable : TFileRead::NotRegular;
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) {
        return TFileRead::Unreadable;
    }
    if (!S_ISREG(status.st_mode)) {
        return TFileRead::NotRegular;
    }
    char buffer[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            bytes.clear();
            return TFileRead::Unreadable;
        }
        if (n == 0) {
            return TFileRead::Read;
        }
        bytes.append(buffer, size_t(n));
    }
}

bool ReplaceFileSafely(const std::string& path, const std::string& bytes) {
    const std::string target = FinalTarget(path);
    if (target.empty()) {
        return false;
    }
    mode_t mode = 0;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            return false;
        }
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0); // only read: umask has no getter
        ::umask(mask);
        mode = NewFileMode & ~mask;
    }
    std::string temporary = target + ".XXXXXX";
    TDescriptor fd(::mkstemp(temporary.data()));
    if (fd.Get() < 0) {
        return false;
    }
    const bool written = ::fchmod(fd.Get(), mode) == 0 && WriteAll(fd.Get(), bytes) &&
                         ::fsync(fd.Get()) == 0 && fd.Close() &&
                         ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!written) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(FolderOf(target)); // the rename is done; an unsynced folder loses nothing here
    return true;
}

namespace {

constexpr int TemporaryNameTries = 100; // names drawn before a folder counts as unusable

// Opens a fresh temporary file in the folder; its name in `name`.
int CreateTemporary(int folder, const std::string& base, std::string& name) {
    std::random_device random;
    for (int i = 0; i < TemporaryNameTries; ++i) {
        name = "." + base + "." + std::to_string(random()) + ".part";
        const int fd = ::openat(folder, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NewFileMode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// 0 when the name may be written, else the errno that refuses it; NameTaken by `taken`.
int CheckExisting(int folder, const TFolderWrite& where, bool& taken) {
    taken = false;
    struct stat entry {};
    if (::fstatat(folder, where.Name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    if (!where.Replace) {
        taken = true;
        return 0;
    }
    if (!S_ISREG(entry.st_mode)) {
        return S_ISLNK(entry.st_mode) ? ELOOP : EISDIR;
    }
    for (const std::string& kept : where.Keep) {
        struct stat input {};
        if (::stat(kept.c_str(), &input) == 0 && SameFile(input, entry)) {
            return EPERM;
        }
    }
    return 0;
}

// Puts the temporary file under its name: over a regular file, or only where there is none.
int PutInPlace(int folder, const std::string& temporary, const TFolderWrite& where) {
    if (where.Replace) {
        return ::renameat(folder, temporary.c_str(), folder, where.Name.c_str()) == 0 ? 0 : errno;
    }
    if (::renameat2(folder, temporary.c_str(), folder, where.Name.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the exclusive rename: a hard link fails on any existing name too.
    if (::linkat(folder, temporary.c_str(), folder, where.Name.c_str(), 0) != 0) {
        return errno;
    }
    ::unlinkat(folder, temporary.c_str(), 0);
    return 0;
}

} // namespace

TFolderWriteResult WriteIntoFolder(const TFolderWrite& where, const std::string& bytes,
                                   int& error) {
    error = 0;
    TDescriptor folder(::open(where.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0 || where.Name.empty() || where.Name.find('/') != std::string::npos) {
        error = folder.Get() < 0 ? errno : EINVAL;
        return TFolderWriteResult::Failed;
    }
    bool taken = false;
    if ((error = CheckExisting(folder.Get(), where, taken)) != 0 || taken) {
        return taken ? TFolderWriteResult::NameTaken : TFolderWriteResult::Failed;
    }
    std::string temporary;
    TDescriptor fd(CreateTemporary(folder.Get(), where.Name, temporary));
    if (fd.Get() < 0) {
        error = errno;
        return TFolderWriteResult::Failed;
    }
    errno = 0;
    if (!WriteAll(fd.Get(), bytes) || ::fsync(fd.Get()) != 0 || !fd.Close()) {
        error = errno != 0 ? errno : EIO;
    } else {
        error = PutInPlace(folder.Get(), temporary, where);
    }
    ::unlinkat(folder.Get(), temporary.c_str(), 0); // gone already when it was renamed
    if (error == EEXIST) {
        error = 0;
        return TFolderWriteResult::NameTaken;
    }
    if (error != 0) {
        return TFolderWriteResult::Failed;
    }
    ::fsync(folder.Get()); // the file is whole; an unsynced folder entry loses nothing here
    return TFolderWriteResult::Written;
}
