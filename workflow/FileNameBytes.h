#pragma once

#include <QString>

#include <string>
#include <string_view>

// File names are bytes on this system, not always UTF-8 (a Latin-1 "café.png"). Each byte that
// is no part of valid UTF-8 travels in a QString as the lone surrogate U+DC00 + byte, so a
// name read from the command line reaches the file system exactly as it was given.
QString FileNameFromBytes(std::string_view bytes);
std::string FileNameBytes(const QString& name);

// The name as a terminal or a log may show it: UTF-8 where it is valid, "\xE9" for a byte that
// is not, "\x1B" for control characters (which could move the cursor or retitle the terminal)
// and "\\" for the backslash so the escapes stay unambiguous.
std::string PrintableFileName(const QString& name);

// The last part of the path `path_bytes` (the file system's bytes), printable.
std::string PrintableBaseName(std::string_view path_bytes);

// What the file system says of a name, asked with its bytes (Qt's own file calls would ask
// for "caf?.png" in place of a Latin-1 "caf\xE9.png").
enum class TFileKind { Missing, Regular, Folder, Other };
TFileKind FileKindOf(const QString& name);

// The name made absolute against the working folder (its bytes too), as written otherwise:
// no part of it is resolved or tidied.
QString AbsoluteFileName(const QString& name);
// The folder part of a name ("/" for a file at the root, "." for a bare name).
QString FolderOfFileName(const QString& name);
