// Writes the settings fuzz target's seed corpus into the folder given: the file the program
// writes with its defaults and hand-edited variants (other line ends, no final newline,
// quotes, hexadecimal and out-of-range integers, long and binary values, other sections).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

constexpr int kLongValueLength = 3000; // past the 2047 characters a value is cut to

const std::string kDefaults = "[Information]\n"
                              "SensorPixelSize=3.75\n"
                              "Aperture=203\n"
                              "AutoCalc=0\n"
                              "TagetIndex=4\n"
                              "Longitude=127.031863\n"
                              "Latitude=37.515230\n";

// Control bytes, bytes that are no UTF-8, a second "=" and a zero byte.
const char kBinary[] = "[Information]\nAperture=\x01\xff\xfe\x80=\n\0[x]\n";

std::string WithLineEnds(std::string text, const std::string& end) {
    std::string result;
    for (char c : text)
        result += c == '\n' ? end : std::string(1, c);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    const std::pair<const char*, std::string> seeds[] = {
        {"defaults.ini", kDefaults},
        {"crlf.ini", WithLineEnds(kDefaults, "\r\n")},
        {"no-final-newline.ini", "[Information]\nTagetIndex=0x5\nAutoCalc=2"},
        {"hexadecimal.ini", "[Information]\nTagetIndex=$6\nAutoCalc=-1\nAperture=203.5\n"},
        {"out-of-range.ini", "[Information]\nTagetIndex=9\nAutoCalc=99999999999\n"},
        {"quoted.ini", "[Information]\nSensorPixelSize=\" 3.75 \"\nLongitude=\"\"\"\"\n"},
        {"text-values.ini", "[Information]\nSensorPixelSize=abc\nLatitude= \nLongitude=12,5\n"},
        {"other-sections.ini",
         "; comment\n[Other]\nAperture=1\n\n[Information]\nAperture=150\n[Information]\n"
         "Aperture=180\n"},
        {"long-value.ini", "[Information]\nLongitude=" + std::string(kLongValueLength, '7') + "\n"},
        {"binary.ini", std::string(kBinary, sizeof kBinary - 1)},
        {"bom.ini", "\xEF\xBB\xBF" + kDefaults},
    };
    for (const auto& [name, text] : seeds)
        std::ofstream(folder / name, std::ios::binary)
            .write(text.data(), std::streamsize(text.size()));
    std::printf("%zu seeds in %s\n", std::size(seeds), folder.c_str());
    return 0;
}
