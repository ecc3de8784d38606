#pragma once

#include "color.h"
#include "puzzle.h"

#include <array>
#include <cstdint>
#include <string>

namespace tallimo {

// What a field's square control holds.
struct TShape {
    bool Visible = true;
    TColor BrushColor = clWhite;
};

// What a field's caption control holds: empty text means no number.
struct TCaption {
    bool Visible = true;
    std::string Caption = "1";
    TColor FontColor = clBlack;
};

struct TBoard {
    std::array<std::array<TShape, kMaxSize>, kMaxSize> shGrid{};
    std::array<std::array<TCaption, kMaxSize>, kMaxSize> laGrid{};
};

// Shows the top-left size x size block and hides the rest, shape then caption.
void ShowFieldsInUse(TBoard &board, int iSize);

// Paints a generated puzzle: black fields get their sums (made positive in
// aPuzzle), white fields are emptied.
void LoadPuzzle(TBoard &board, TPuzzle &aPuzzle, int iSize);

// A click on the caption of field (r, c).
void SelectField(TBoard &board, int r, int c, std::int32_t &iSelRow, std::int32_t &iSelCol);

// A number button ("1" to "4") or Clear (empty text) on the selected red field.
void WriteNumber(TBoard &board, const std::string &text, std::int32_t iSelRow,
                 std::int32_t iSelCol);

// Empties every white field in use.
void ClearWhiteFields(TBoard &board, int iSize);

// Writes the generated solution into every white field in use.
void ShowSolution(TBoard &board, const TPuzzle &aPuzzle, int iSize);

} // namespace tallimo
