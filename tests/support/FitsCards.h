#pragma once

// FITS files written card by card, as the simplest writers do: each card padded to 80
// characters, END, the header padded with blanks to its 2880-byte block, then the data given,
// padded with zeros. For headers no library would write.

#include <cstdint>
#include <string>
#include <vector>

namespace fitscards {

using Bytes = std::vector<uint8_t>;

inline constexpr size_t BlockBytes = 2880;
inline constexpr size_t CardBytes = 80;

// "NAME    = value": the keyword padded to 8, the value from column 11.
inline std::string Card(const std::string& name, const std::string& value) {
    std::string card = name;
    card.resize(8, ' ');
    return card + "= " + value;
}

inline void AppendHdu(Bytes& file, const std::vector<std::string>& cards, const Bytes& data = {}) {
    for (std::string card : cards) {
        card.resize(CardBytes, ' ');
        file.insert(file.end(), card.begin(), card.end());
    }
    const std::string end = std::string("END").append(CardBytes - 3, ' ');
    file.insert(file.end(), end.begin(), end.end());
    file.resize((file.size() + BlockBytes - 1) / BlockBytes * BlockBytes, ' ');
    file.insert(file.end(), data.begin(), data.end());
    file.resize((file.size() + BlockBytes - 1) / BlockBytes * BlockBytes, 0);
}

// One HDU: the cards, END, the data.
inline Bytes Hdu(const std::vector<std::string>& cards, const Bytes& data = {}) {
    Bytes file;
    AppendHdu(file, cards, data);
    return file;
}

// The cards of an image header: SIMPLE (or XTENSION = 'IMAGE'), BITPIX, NAXIS, NAXISn.
inline std::vector<std::string> ImageCards(int bitpix, const std::vector<long long>& axes,
                                           bool extension = false) {
    std::vector<std::string> cards = {
        extension ? Card("XTENSION", "'IMAGE   '") : Card("SIMPLE", "T"),
        Card("BITPIX", std::to_string(bitpix)), Card("NAXIS", std::to_string(axes.size()))};
    for (size_t i = 0; i < axes.size(); ++i)
        cards.push_back(Card("NAXIS" + std::to_string(i + 1), std::to_string(axes[i])));
    if (extension) {
        cards.push_back(Card("PCOUNT", "0"));
        cards.push_back(Card("GCOUNT", "1"));
    }
    return cards;
}

} // namespace fitscards
