#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ludo {

// The four colours, in the order of the piece table: red, green, blue, yellow.
enum class Colour { Red = 0, Green = 1, Blue = 2, Yellow = 3 };
inline constexpr int kColours = 4;
inline constexpr int kPieces = 16;
inline constexpr int kPiecesPerColour = 4;

inline constexpr std::array<Colour, 4> kAllColours = {Colour::Red, Colour::Green, Colour::Blue,
                                                      Colour::Yellow};

constexpr int index(Colour c) {
    return static_cast<int>(c);
}

// The side to move: a colour, or nobody once the match is decided.
using Side = std::optional<Colour>;
inline constexpr Side kNobody = std::nullopt;

// "RED", "GREEN", "BLUE", "YELLOW": the words `playerTurn` holds.
std::string_view colourWord(Colour c);
// The word for the side to move: a colour word, or "NONE" once nobody moves.
std::string_view sideWord(Side s);
// Reads a colour word back, for tools that read match records.
std::optional<Colour> colourFromWord(std::string_view word);
// "red" / "Red": the spellings of the field names.
std::string_view lowerName(Colour c);
std::string_view capitalName(Colour c);

inline constexpr std::array<std::string_view, 4> kNumerals = {"I", "II", "III", "IV"};

// Piece index 0-15: colour * 4 + numeral (I = 0).
inline int pieceIndex(Colour c, int numeral) {
    return index(c) * kPiecesPerColour + numeral;
}
inline Colour pieceColour(int piece) {
    return static_cast<Colour>(piece / kPiecesPerColour);
}
inline int pieceNumeral(int piece) {
    return piece % kPiecesPerColour;
}
// "RED PLAYER I" ... "YELLOW PLAYER IV".
const std::string& pieceName(int piece);
// The word for the last moved piece: its piece name, or "none" before any move.
std::string_view moverWord(std::optional<int> piece);
// "redPlayerI" ...: the stem of the piece's field names.
std::string pieceStem(int piece);
// "RedPlayerI" ...: the stem of its button and tracker names.
std::string pieceCapitalStem(int piece);

} // namespace ludo
