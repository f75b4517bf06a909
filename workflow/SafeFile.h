#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Reading and replacing a small file so that no failure leaves it cut short or gone.

enum class TFileRead {
    Missing,    // no file: nothing to keep
    Read,       // a regular file, read whole
    Unreadable, // there but not readable: must not be replaced by what was not read
    NotRegular, // a folder, a FIFO, a device: neither read nor written
};

// Which file a name led to when it was read: its device and inode; none for a missing one.
struct TFileIdentity {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
};

// Reads `path` (through symlinks) into `bytes`, and which file it was into `identity`; never
// waits on a FIFO.
TFileRead ReadRegularFile(const std::string& path, std::string& bytes,
                          TFileIdentity* identity = nullptr);

// Replaces the file at `path` with `bytes`, never another file than the one `read` (when
// given) and never a file's identity:
//   - a regular file of this user's with one name: the bytes go to a new file in its folder,
//     synced, then renamed over it, so the old file stays whole until the new one is;
//   - a symlink's target, a file of several names (hard links) or of another owner: written
//     in place, its inode, owner, mode and links kept, after a whole copy of the new bytes is
//     synced beside `path`; a failed write puts the old bytes back;
//   - a missing file (or a symlink's missing target) is created as a file of this user's.
// A temporary file left by a save that was killed is removed first. Returns false when
// anything fails, the file found is not the one read, or is no regular file; the old file is
// then unchanged.
bool ReplaceFileSafely(const std::string& path, const std::string& bytes,
                       const TFileIdentity* read = nullptr);

// Writing a file into a folder without following a symlink planted there: the bytes go to a
// new temporary file in the folder (created exclusively, never through a link), synced, then
// put under their name in one step, so no reader ever sees a part of them.
struct TFolderWrite {
    std::string Folder; // as the user named it (a symlink on its way is the user's own)
    std::string Name;   // one path component
    // A regular file of that name is replaced; without it, any existing entry is left alone.
    // A symlink, a folder or a device is never replaced.
    bool Replace = false;
    std::vector<std::string> Keep; // files never written over (the pictures read), by identity
};

enum class TFolderWriteResult { Written, NameTaken, Failed };

// Writes `bytes` as `where` says. Failed leaves nothing behind and sets `error` (an errno);
// NameTaken writes nothing.
TFolderWriteResult WriteIntoFolder(const TFolderWrite& where, const std::string& bytes, int& error);
