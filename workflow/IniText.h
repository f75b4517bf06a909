#pragma once

#include <optional>
#include <string>
#include <vector>

// The bytes of an INI file as lines, so a save rewrites only the lines of the keys it sets and
// leaves every other byte as it was: comments, other sections, NUL bytes, text that is no
// UTF-8, the line ends. Section and key names match without regard to ASCII case; blanks
// around a name or a value are not part of it; ";" or "#" begins a comment line.
class TIniText {
public:
    explicit TIniText(std::string bytes = {});

    // The value of the key's last line in the section (the last one wins, as the section is
    // read from top to bottom); nothing when missing.
    std::optional<std::string> Value(const std::string& section, const std::string& key) const;

    // Replaces the value of every line of the key in the section, or adds one line after the
    // section's last key; the section goes at the end of the file when missing. `value` must
    // hold no line break.
    void SetValue(const std::string& section, const std::string& key, const std::string& value);

    std::string Bytes() const;

private:
    struct TLine {
        std::string Text; // without its line end
        std::string End;  // "\n", "\r\n", "\r" or "" for the last line
    };
    bool IsSection(const TLine& line, const std::string& section) const;
    std::optional<std::string> KeyValue(const TLine& line, const std::string& key) const;
    std::string NewLineEnd() const;

    std::vector<TLine> FLines;
};
