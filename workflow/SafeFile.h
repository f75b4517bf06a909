#pragma once

#include <string>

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
