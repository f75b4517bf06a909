#include "workflow/IniText.h"

#include <algorithm>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string Trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

bool SameName(const std::string& a, const std::string& b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsSectionHeader(const std::string& trimmed) {
    return !trimmed.empty() && trimmed.front() == '[';
}

bool IsComment(const std::string& trimmed) {
    return !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
}

} // namespace

TIniText::TIniText(std::string bytes) {
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            FLines.push_back({bytes.substr(start), ""});
            break;
        }
        const size_t endLength = bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        FLines.push_back({bytes.substr(start, end - start), bytes.substr(end, endLength)});
        start = end + endLength;
    }
}

bool TIniText::IsSection(const TLine& line, const std::string& section) const {
    const std::string trimmed = Trimmed(line.Text);
    if (!IsSectionHeader(trimmed)) {
        return false;
    }
    const size_t close = trimmed.find(']');
    return close != std::string::npos && SameName(Trimmed(trimmed.substr(1, close - 1)), section);
}

std::optional<std::string> TIniText::KeyValue(const TLine& line, const std::string& key) const {
    const std::string trimmed = Trimmed(line.Text);
    const size_t equals = trimmed.find('=');
    if (IsSectionHeader(trimmed) || IsComment(trimmed) || equals == std::string::npos ||
        !SameName(Trimmed(trimmed.substr(0, equals)), key)) {
        return std::nullopt;
    }
    return Trimmed(trimmed.substr(equals + 1));
}

std::optional<std::string> TIniText::Value(const std::string& section,
                                           const std::string& key) const {
    std::optional<std::string> value;
    bool inside = false;
    for (const TLine& line : FLines) {
        if (IsSectionHeader(Trimmed(line.Text))) {
            inside = IsSection(line, section);
        } else if (inside) {
            if (auto found = KeyValue(line, key)) {
                value = std::move(found);
            }
        }
    }
    return value;
}

std::string TIniText::NewLineEnd() const {
    return FLines.empty() || FLines.front().End.empty() ? "\n" : FLines.front().End;
}

void TIniText::SetValue(const std::string& section, const std::string& key,
                        const std::string& value) {
    const std::string line = key + '=' + value;
    bool inside = false;
    bool replaced = false;
    std::optional<size_t> lastOfSection; // where a new key line goes
    for (size_t i = 0; i < FLines.size(); ++i) {
        if (IsSectionHeader(Trimmed(FLines[i].Text))) {
            inside = IsSection(FLines[i], section);
            if (inside) {
                lastOfSection = i;
            }
        } else if (inside && KeyValue(FLines[i], key)) {
            FLines[i].Text = line;
            replaced = true;
        } else if (inside && !Trimmed(FLines[i].Text).empty() && !IsComment(Trimmed(FLines[i].Text))) {
            lastOfSection = i;
        }
    }
    if (replaced) {
        return;
    }
    const std::string end = NewLineEnd();
    if (!lastOfSection) {
        if (!FLines.empty() && FLines.back().End.empty()) {
            FLines.back().End = end;
        }
        if (!FLines.empty()) {
            FLines.push_back({"", end});
        }
        FLines.push_back({'[' + section + ']', end});
        lastOfSection = FLines.size() - 1;
    }
    TLine& before = FLines[*lastOfSection];
    if (before.End.empty()) {
        before.End = end; // the last line of a file without a final line end
    }
    FLines.insert(FLines.begin() + std::ptrdiff_t(*lastOfSection + 1), TLine{line, end});
}

std::string TIniText::Bytes() const {
    std::string bytes;
    for (const TLine& line : FLines) {
        bytes += line.Text;
        bytes += line.End;
    }
    return bytes;
}
