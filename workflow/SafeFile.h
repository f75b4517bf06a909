#pragma once

#include <string>
#include <vector>

// Reading and replacing a small file so that no failure leaves it cut short or gone.

enum class TFileRead {
    Missing,    // no file: nothing to keep
    Read,       // a regular file, read whole
    Unreadable, // there but not readable: must not be replaced by what was not read
    NotRegular, // a folder, a FIFO, a device: neither read nor written
};

// Reads `path` (through symlinks) into `bytes`; never waits on a FIFO.
TFileRead ReadRegularFile(const std::string& path, std::string& bytes);

// Replaces the file at `path` with `bytes`: written to a new file in the same folder, synced,
// then renamed over it, so the old file stays whole until the new one is. A symlink is written
// through to its target, whose mode is kept. Returns false when anything fails; the old file
// is then unchanged.
bool ReplaceFileSafely(const std::string& path, const std::string& bytes);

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
