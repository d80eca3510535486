/*
 * Spells colours, sides and pieces as words, and reads a colour word back. The three tables follow
 * the enum's order, so one index picks the same colour in each.
 */
#include "colours.h"

namespace ludo {

namespace {
constexpr std::array<std::string_view, 4> kWords = {"RED", "GREEN", "BLUE", "YELLOW"};
constexpr std::array<std::string_view, 4> kLower = {"red", "green", "blue", "yellow"};
constexpr std::array<std::string_view, 4> kCapital = {"Red", "Green", "Blue", "Yellow"};
} // namespace

std::string_view colourWord(Colour c) {
    return kWords[index(c)];
}
std::string_view lowerName(Colour c) {
    return kLower[index(c)];
}
std::string_view capitalName(Colour c) {
    return kCapital[index(c)];
}

std::string_view sideWord(Side s) {
    return s ? colourWord(*s) : "NONE";
}

// The match is exact: "red" gives nullopt, and so does "NONE", which therefore reads back as
// nobody.
std::optional<Colour> colourFromWord(std::string_view word) {
    for (Colour c : kAllColours)
        if (colourWord(c) == word) return c;
    return std::nullopt;
}

// Piece 6 is colour 6 / 4 = 1 and numeral 6 % 4 = 2: "GREEN PLAYER III". The table is built on the
// first call and stays, which lets moverWord return a view into it. `piece` must be 0-15; nothing
// checks it.
const std::string& pieceName(int piece) {
    static const std::array<std::string, kPieces> names = [] {
        std::array<std::string, kPieces> n;
        for (int p = 0; p < kPieces; ++p)
            n[p] = std::string(colourWord(pieceColour(p))) + " PLAYER " +
                   std::string(kNumerals[pieceNumeral(p)]);
        return n;
    }();
    return names[piece];
}

std::string_view moverWord(std::optional<int> piece) {
    return piece ? std::string_view(pieceName(*piece)) : "none";
}

std::string pieceStem(int piece) {
    return std::string(lowerName(pieceColour(piece))) + "Player" +
           std::string(kNumerals[pieceNumeral(piece)]);
}

std::string pieceCapitalStem(int piece) {
    return std::string(capitalName(pieceColour(piece))) + "Player" +
           std::string(kNumerals[pieceNumeral(piece)]);
}

} // namespace ludo
