#include "workflow/FileNameBytes.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char16_t EscapedByteBase = 0xDC00; // + a byte of 0x80..0xFF
constexpr char32_t LargestCodePoint = 0x10FFFF;

bool IsEscapedByte(char16_t unit) {
    return unit >= EscapedByteBase + 0x80 && unit <= EscapedByteBase + 0xFF;
}

bool IsContinuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `at` and its code point, or 0 when the bytes
// there are no valid sequence (overlong forms, surrogates and values past U+10FFFF included).
std::size_t ValidSequence(std::string_view bytes, std::size_t at, char32_t& code) {
    const auto lead = static_cast<std::uint8_t>(bytes[at]);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, least = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, least = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, least = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(bytes[at + i]);
        if (!IsContinuation(next)) {
            return 0;
        }
        code = (code << 6) | (next & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < least || code > LargestCodePoint || surrogate ? 0 : length;
}

std::string Utf8(char32_t code) {
    return QString::fromUcs4(&code, 1).toStdString();
}

std::string HexEscape(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", value);
    return text;
}

bool IsControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// The code point at `i`, a surrogate pair read whole (`i` then points at its second half).
char32_t CodePointAt(const QString& name, qsizetype& i) {
    const char16_t unit = name[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
        ++i;
        return QChar::surrogateToUcs4(unit, name[i].unicode());
    }
    return unit;
}

} // namespace

QString FileNameFromBytes(std::string_view bytes) {
    QString name;
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t code = 0;
        const std::size_t length = ValidSequence(bytes, at, code);
        if (length == 0) {
            name += QChar(char16_t(EscapedByteBase + static_cast<std::uint8_t>(bytes[at])));
            ++at;
        } else {
            name += QString::fromUcs4(&code, 1);
            at += length;
        }
    }
    return name;
}

std::string FileNameBytes(const QString& name) {
    std::string bytes;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        if (IsEscapedByte(unit)) {
            bytes += static_cast<char>(unit - EscapedByteBase);
        } else {
            bytes += Utf8(CodePointAt(name, i));
        }
    }
    return bytes;
}

std::string PrintableFileName(const QString& name) {
    std::string text;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        if (IsEscapedByte(unit)) {
            text += HexEscape(unit - EscapedByteBase);
        } else if (unit == u'\\') {
            text += "\\\\";
        } else if (IsControl(unit)) {
            text += HexEscape(unit);
        } else {
            text += Utf8(CodePointAt(name, i));
        }
    }
    return text;
}

std::string PrintableBaseName(std::string_view path_bytes) {
    const std::size_t slash = path_bytes.rfind('/');
    return PrintableFileName(FileNameFromBytes(
        slash == std::string_view::npos ? path_bytes : path_bytes.substr(slash + 1)));
}

TFileKind FileKindOf(const QString& name) {
    struct stat status {};
    if (name.isEmpty() || ::stat(FileNameBytes(name).c_str(), &status) != 0) {
        return TFileKind::Missing;
    }
    return S_ISREG(status.st_mode)   ? TFileKind::Regular
           : S_ISDIR(status.st_mode) ? TFileKind::Folder
                                     : TFileKind::Other;
}

QString AbsoluteFileName(const QString& name) {
    if (name.startsWith(u'/')) {
        return name;
    }
    std::vector<char> folder(PATH_MAX);
    while (::getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE) {
            return name;
        }
        folder.resize(2 * folder.size());
    }
    const QString here = FileNameFromBytes(folder.data());
    return here.endsWith(u'/') ? here + name : here + u'/' + name;
}

QString FolderOfFileName(const QString& name) {
    const qsizetype slash = name.lastIndexOf(u'/');
    if (slash < 0) {
        return QStringLiteral(".");
    }
    return slash == 0 ? QStringLiteral("/") : name.left(slash);
}
