#include "workflow/SafeFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string_view>
#include <utility>

namespace {

constexpr int MaximumSymlinkHops = 40; // as the kernel's own lookup
constexpr mode_t NewFileMode = 0644;   // before the umask, for a file that did not exist
constexpr std::string_view TemporarySuffix = ".part";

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

// `bytes` written over the file's start, all of them or false.
bool WriteAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + written, bytes.size() - written, off_t(written));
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

constexpr int TemporaryNameTries = 100; // names drawn before a folder counts as unusable

std::string TemporaryPrefix(const std::string& base) {
    return "." + base + ".";
}

// Opens a fresh temporary file in the folder, locked while it is open (so that a later save
// can tell one whose writer is gone); its name in `name`.
int CreateTemporary(int folder, const std::string& base, std::string& name) {
    std::random_device random;
    for (int i = 0; i < TemporaryNameTries; ++i) {
        name = TemporaryPrefix(base) + std::to_string(random()) + std::string(TemporarySuffix);
        const int fd = ::openat(folder, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NewFileMode);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX);
        }
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Removes the temporary files of `base` that a killed save left in the folder: this user's,
// and locked by no writer that is still at work.
void RemoveStaleTemporaries(int folder, const std::string& base) {
    const int listed = ::dup(folder);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0) {
            ::close(listed);
        }
        return;
    }
    const std::string prefix = TemporaryPrefix(base);
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (name.rfind(prefix, 0) != 0 || name.size() < prefix.size() + TemporarySuffix.size() ||
            name.compare(name.size() - TemporarySuffix.size(), TemporarySuffix.size(),
                         TemporarySuffix) != 0) {
            continue;
        }
        TDescriptor stale(
            ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat status {};
        if (stale.Get() >= 0 && ::fstat(stale.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
            status.st_uid == ::geteuid() && ::flock(stale.Get(), LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
    ::closedir(entries);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

TFileRead ReadRegularFile(const std::string& path, std::string& bytes, TFileIdentity* identity) {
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
    if (identity) {
        *identity = TFileIdentity{true, status.st_dev, status.st_ino};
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

namespace {

std::string BaseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t NewFileModeWithMask() {
    const mode_t mask = ::umask(0); // only read: umask has no getter
    ::umask(mask);
    return NewFileMode & ~mask;
}

// The new bytes under the name of `target`, from a synced temporary file renamed over it.
bool ReplaceByRename(const std::string& target, const std::string& bytes, mode_t mode) {
    TDescriptor folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) {
        return false;
    }
    const std::string base = BaseOf(target);
    RemoveStaleTemporaries(folder.Get(), base);
    std::string temporary;
    TDescriptor fd(CreateTemporary(folder.Get(), base, temporary));
    if (fd.Get() < 0) {
        return false;
    }
    const bool written =
        ::fchmod(fd.Get(), mode) == 0 && WriteAll(fd.Get(), bytes) && ::fsync(fd.Get()) == 0 &&
        ::renameat(folder.Get(), temporary.c_str(), folder.Get(), base.c_str()) == 0;
    if (!written) {
        ::unlinkat(folder.Get(), temporary.c_str(), 0);
        return false;
    }
    ::fsync(folder.Get()); // the rename is done; an unsynced folder loses nothing here
    return true;
}

std::string OldBytes(int fd, off_t size) {
    std::string old(size_t(size), '\0');
    const ssize_t got = ::pread(fd, old.data(), old.size(), 0);
    old.resize(size_t(std::max<ssize_t>(got, 0)));
    return old;
}

bool Rewrite(int fd, const std::string& bytes) {
    return WriteAll(fd, bytes) && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
}

// The new bytes written into the open file `fd` itself, which keeps its inode, owner, mode
// and links; a whole synced copy of them waits beside `path` meanwhile, and a failed write
// puts the old bytes back.
bool RewriteInPlace(const std::string& path, int fd, off_t old_size, const std::string& bytes) {
    TDescriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) {
        return false;
    }
    const std::string base = BaseOf(path);
    RemoveStaleTemporaries(folder.Get(), base);
    std::string copy;
    TDescriptor kept(CreateTemporary(folder.Get(), base, copy));
    if (kept.Get() < 0 || !WriteAll(kept.Get(), bytes) || ::fsync(kept.Get()) != 0) {
        if (kept.Get() >= 0) {
            ::unlinkat(folder.Get(), copy.c_str(), 0);
        }
        return false;
    }
    const std::string old = OldBytes(fd, old_size);
    const bool written = Rewrite(fd, bytes);
    if (!written) {
        Rewrite(fd, old);
    }
    ::unlinkat(folder.Get(), copy.c_str(), 0);
    return written;
}

bool Matches(const struct stat& found, const TFileIdentity* read) {
    return !read || (read->Exists && read->Device == found.st_dev && read->Inode == found.st_ino);
}

} // namespace

bool ReplaceFileSafely(const std::string& path, const std::string& bytes,
                       const TFileIdentity* read) {
    struct stat found {};
    if (::stat(path.c_str(), &found) != 0) {
        // A missing file, or a symlink's missing target: created, unless one was read.
        const std::string target = errno == ENOENT ? FinalTarget(path) : std::string();
        return !target.empty() && (!read || !read->Exists) &&
               ReplaceByRename(target, bytes, NewFileModeWithMask());
    }
    if (!S_ISREG(found.st_mode) || !Matches(found, read)) {
        return false;
    }
    struct stat name {};
    const bool linked = ::lstat(path.c_str(), &name) != 0 || S_ISLNK(name.st_mode);
    if (!linked && found.st_nlink == 1 && found.st_uid == ::geteuid()) {
        return ReplaceByRename(path, bytes, found.st_mode & 07777);
    }
    TDescriptor fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    return fd.Get() >= 0 && ::fstat(fd.Get(), &opened) == 0 && S_ISREG(opened.st_mode) &&
           opened.st_dev == found.st_dev && opened.st_ino == found.st_ino &&
           RewriteInPlace(path, fd.Get(), opened.st_size, bytes);
}

namespace {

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
