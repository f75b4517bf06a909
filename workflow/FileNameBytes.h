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
