/*
 * Turns colours and piece numbers into the strings the match compares and binds by, and answers
 * who sits at the board and who moves next. Piece names are built from the colour words, and the
 * turn order filters a fixed clockwise ring through the seating.
 */
#include "colours.h"

namespace ludo {

namespace {
// Looked up by index(c), so the three tables must keep the same colour order.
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

std::optional<Colour> colourFromWord(std::string_view word) {
    for (Colour c : kAllColours)
        if (colourWord(c) == word) return c;
    return std::nullopt;
}

const std::string& pieceName(int piece) {
    // Built on the first call and kept, so the returned reference stays valid; piece must lie in 0
    // to kPieces - 1, as nothing checks it.
    static const std::array<std::string, kPieces> names = [] {
        std::array<std::string, kPieces> n;
        for (int p = 0; p < kPieces; ++p)
            n[p] = std::string(colourWord(pieceColour(p))) + " PLAYER " +
                   std::string(kNumerals[pieceNumeral(p)]);
        return n;
    }();
    return names[piece];
}

std::string pieceStem(int piece) {
    return std::string(lowerName(pieceColour(piece))) + "Player" +
           std::string(kNumerals[pieceNumeral(piece)]);
}

std::string pieceCapitalStem(int piece) {
    return std::string(capitalName(pieceColour(piece))) + "Player" +
           std::string(kNumerals[pieceNumeral(piece)]);
}

std::vector<Colour> seatedColours(int players) {
    switch (players) {
    case 2:
        return {Colour::Red, Colour::Green};
    case 3:
        return {Colour::Red, Colour::Blue, Colour::Yellow};
    case 4:
        return {Colour::Red, Colour::Green, Colour::Blue, Colour::Yellow};
    default:
        // Any other count seats nobody, which makes nextColour return nullopt.
        return {};
    }
}

bool isSeated(Colour c, int players) {
    for (Colour s : seatedColours(players))
        if (s == c) return true;
    return false;
}

std::optional<Colour> nextColour(Colour c, int players) {
    // The turn goes clockwise round the seated colours: RED, BLUE, GREEN, YELLOW.
    static constexpr std::array<Colour, 4> clockwise = {Colour::Red, Colour::Blue, Colour::Green,
                                                        Colour::Yellow};
    if (!isSeated(c, players)) return std::nullopt;
    int i = 0;
    while (clockwise[i] != c)
        ++i;
    // With two players, GREEN is at 2: step 1 finds YELLOW unseated, step 2 wraps to 0 and returns
    // RED.
    for (int step = 1; step <= 4; ++step) {
        Colour n = clockwise[(i + step) % 4];
        if (isSeated(n, players)) return n;
    }
    return std::nullopt;
}

} // namespace ludo
