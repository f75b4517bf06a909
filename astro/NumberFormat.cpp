#include "astro/NumberFormat.h"

#include "astro/OrvalisError.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

constexpr int DefaultFixedDecimals = 6; // printf's default for %f

std::string& SeparatorSetting() {
    static std::string separator = ".";
    return separator;
}

[[noreturn]] void ThrowBadFormat(std::string_view format) {
    throw OrvalisError("Format '" + std::string(format) +
                       "' invalid or incompatible with argument");
}

// Locale-free fixed-point text ("." inside), so a C locale set by a toolkit cannot leak in.
std::string FixedText(long double value, int decimals) {
    std::string text(5000 + static_cast<std::size_t>(decimals), '\0');
    auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                std::chars_format::fixed, decimals);
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    return text;
}

// Decimal digits with at least `min_digits` digits, zero padded after the sign.
std::string IntegerText(long long value, int min_digits) {
    std::string digits = std::to_string(value);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative)
        digits.erase(0, 1);
    if (static_cast<int>(digits.size()) < min_digits)
        digits.insert(0, static_cast<std::size_t>(min_digits) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

struct Conversion {
    int precision = -1; // -1: none written
    char kind = 0;
    std::size_t end = 0; // index just past the conversion letter
};

// Reads "[.N]<letter>" starting right after a '%'.
Conversion ParseConversion(std::string_view format, std::size_t pos) {
    Conversion conversion;
    if (pos < format.size() && format[pos] == '.') {
        ++pos;
        conversion.precision = 0;
        while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
            conversion.precision = conversion.precision * 10 + (format[pos] - '0');
            if (conversion.precision > 1000)
                ThrowBadFormat(format);
            ++pos;
        }
    }
    if (pos >= format.size())
        ThrowBadFormat(format);
    conversion.kind = format[pos];
    conversion.end = pos + 1;
    return conversion;
}

std::string Convert(std::string_view format, const Conversion& conversion, const FormatArg& arg) {
    switch (conversion.kind) {
    case 'd':
        if (const auto* value = std::get_if<long long>(&arg))
            return IntegerText(*value, conversion.precision);
        break;
    case 'f':
        if (const auto* value = std::get_if<long double>(&arg))
            return WithUserSeparator(FixedText(
                *value, conversion.precision < 0 ? DefaultFixedDecimals : conversion.precision));
        break;
    case 's':
        if (const auto* value = std::get_if<std::string>(&arg))
            return *value;
        break;
    }
    ThrowBadFormat(format);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t SkipDigits(const std::string& text, std::size_t pos) {
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    return pos;
}

// The number between the blanks rewritten with "." for from_chars; empty when malformed.
std::string CanonicalFloatText(const std::string& text) {
    std::size_t pos = 0, end = text.size();
    while (pos < end && IsBlank(text[pos]))
        ++pos;
    while (end > pos && IsBlank(text[end - 1]))
        --end;
    std::string canonical;
    if (pos < end && (text[pos] == '+' || text[pos] == '-'))
        canonical += text[pos++] == '-' ? "-" : "";
    std::size_t digits_end = SkipDigits(text, pos);
    std::size_t mantissa_digits = digits_end - pos;
    canonical += text.substr(pos, digits_end - pos);
    pos = digits_end;
    const std::string& separator = DecimalSeparator();
    if (!separator.empty() && text.compare(pos, separator.size(), separator) == 0) {
        pos += separator.size();
        digits_end = SkipDigits(text, pos);
        mantissa_digits += digits_end - pos;
        canonical += "." + text.substr(pos, digits_end - pos);
        pos = digits_end;
    }
    if (mantissa_digits == 0)
        return {};
    if (pos < end && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t exponent = pos + 1;
        if (exponent < end && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        digits_end = SkipDigits(text, exponent);
        if (digits_end == exponent)
            return {};
        canonical += "e" + text.substr(pos + 1, digits_end - pos - 1);
        pos = digits_end;
    }
    return pos == end ? canonical : std::string{};
}

} // namespace

const std::string& DecimalSeparator() {
    return SeparatorSetting();
}

std::string WithUserSeparator(std::string text) {
    const std::size_t point = text.find('.');
    if (point != std::string::npos)
        text.replace(point, 1, DecimalSeparator());
    return text;
}

void SetDecimalSeparator(const std::string& separator) {
    SeparatorSetting() = separator;
}

std::string Format(std::string_view format, const std::vector<FormatArg>& args) {
    std::string text;
    std::size_t next_arg = 0;
    std::size_t pos = 0;
    while (pos < format.size()) {
        if (format[pos] != '%') {
            text += format[pos++];
            continue;
        }
        if (pos + 1 < format.size() && format[pos + 1] == '%') {
            text += '%';
            pos += 2;
            continue;
        }
        const Conversion conversion = ParseConversion(format, pos + 1);
        if (next_arg >= args.size())
            ThrowBadFormat(format);
        text += Convert(format, conversion, args[next_arg++]);
        pos = conversion.end;
    }
    return text;
}

long double StrToFloat(const std::string& text) {
    const std::string canonical = CanonicalFloatText(text);
    long double value = 0;
    const char* first = canonical.data();
    const char* last = first + canonical.size();
    // from_chars takes no leading '+', and CanonicalFloatText drops it.
    const auto result = std::from_chars(first, last, value);
    if (canonical.empty() || result.ec != std::errc() || result.ptr != last)
        throw OrvalisError("'" + text + "' is not a valid floating point value");
    return value;
}

bool TryStrToInt(const std::string& text, int& value) {
    std::size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    int base = 10;
    if (text.compare(pos, 1, "$") == 0) {
        base = 16;
        pos += 1;
    } else if (text.compare(pos, 2, "0x") == 0 || text.compare(pos, 2, "0X") == 0) {
        base = 16;
        pos += 2;
    }
    unsigned long long magnitude = 0;
    const char* first = text.data() + pos;
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(first, last, magnitude, base);
    if (result.ec != std::errc() || result.ptr != last || first == last || *first == '-')
        return false;
    const long long signed_value =
        negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    if (magnitude > 1ULL << 32 || signed_value < INT_MIN || signed_value > INT_MAX)
        return false;
    value = static_cast<int>(signed_value);
    return true;
}

TDecimalSeparatorScope::TDecimalSeparatorScope(const std::string& separator)
    : FSaved(DecimalSeparator()) {
    SetDecimalSeparator(separator);
}

TDecimalSeparatorScope::~TDecimalSeparatorScope() {
    SetDecimalSeparator(FSaved);
}

long double TTypedNumber::Get() const {
    if (!Value) {
        throw OrvalisError(Error);
    }
    return *Value;
}

TTypedNumber ReadTypedNumber(const std::string& text) {
    TTypedNumber number;
    try {
        number.Value = StrToFloat(text);
    } catch (const OrvalisError& failure) {
        number.Error = failure.what();
    }
    return number;
}
