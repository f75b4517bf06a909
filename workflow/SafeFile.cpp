#include "workflow/SafeFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
