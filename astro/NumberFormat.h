#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The process-wide number format: the decimal separator the user reads and types.
// "." until the program fills it from the system locale at start.
const std::string& DecimalSeparator();
void SetDecimalSeparator(const std::string& separator);

// A number written with "." (by a machine: an option, a header, a default) as the user types
// it: its first "." becomes the user's separator.
std::string WithUserSeparator(std::string text);

// One argument of Format: an integer, a floating value or a text.
using FormatArg = std::variant<long long, long double, std::string>;

// printf-like formatting with the user's decimal separator.
// Supports %d (with "%.d" and "%.Nd": at least N digits, zero padded), %.Nf, %s and %%.
// Throws OrvalisError when an argument is missing or of the wrong kind.
std::string Format(std::string_view format, const std::vector<FormatArg>& args);

// Parses a decimal number written with the user's separator (surrounding blanks allowed,
// optional exponent). Throws OrvalisError("'<text>' is not a valid floating point value").
long double StrToFloat(const std::string& text);

// The process-wide decimal separator set for a scope, the one before restored after it.
class TDecimalSeparatorScope {
public:
    explicit TDecimalSeparatorScope(const std::string& separator);
    ~TDecimalSeparatorScope();
    TDecimalSeparatorScope(const TDecimalSeparatorScope&) = delete;
    TDecimalSeparatorScope& operator=(const TDecimalSeparatorScope&) = delete;

private:
    std::string FSaved;
};

// A number the user typed, read once where it was typed: its value, or why it has none.
struct TTypedNumber {
    std::optional<long double> Value;
    std::string Error; // StrToFloat's message when there is no value

    // The value; throws OrvalisError(Error) without one.
    long double Get() const;
};

// StrToFloat of `text` with the user's separator, its failure kept rather than thrown.
TTypedNumber ReadTypedNumber(const std::string& text);

// Parses a whole number: optional blanks and sign, decimal digits, or hexadecimal after
// "$", "0x" or "0X". Returns false (value untouched) when the text is no 32-bit integer.
bool TryStrToInt(const std::string& text, int& value);
