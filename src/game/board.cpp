/*
 * Keeps a field's state in its fill colour: black holds a sum, red is selected, lime is a white
 * field with a number, white an empty one. LoadPuzzle sets this up once the sums are computed, and
 * later functions read the colour back to decide what they may change. The selected row and column
 * belong to the caller, with -1 for none.
 */
#include "board.h"

#include <cassert>

namespace tallimo {

namespace {

// Only asserts call this, so a build with NDEBUG would otherwise warn that it is unused.
[[maybe_unused]] bool InBoard(int r, int c)
{
    return r >= 0 && r < kMaxSize && c >= 0 && c < kMaxSize;
}

// A field that loses the selection is lime if it holds a number, white if not.
void Unselect(TBoard &board, int r, int c)
{
    board.shGrid[r][c].BrushColor = board.laGrid[r][c].Caption.empty() ? clWhite : clLime;
    board.laGrid[r][c].FontColor = clBlack;
}

} // namespace

void ShowFieldsInUse(TBoard &board, int iSize)
{
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            const bool inUse = r < iSize && c < iSize;
            board.shGrid[r][c].Visible = inUse;
            board.laGrid[r][c].Visible = inUse;
        }
    }
}

void LoadPuzzle(TBoard &board, TPuzzle &aPuzzle, int iSize)
{
    for (int r = 0; r < iSize; ++r) {
        for (int c = 0; c < iSize; ++c) {
            TShape &shape = board.shGrid[r][c];
            TCaption &caption = board.laGrid[r][c];
            // Zero counts as black, since a black field without white neighbours has sum 0. A sum
            // of 9 arrives as -9 and is stored as 9, so a second call on the same puzzle would
            // take that field for a white one.
            if (aPuzzle[r][c] <= 0) {
                aPuzzle[r][c] = -aPuzzle[r][c];
                caption.Caption = std::to_string(aPuzzle[r][c]);
                shape.BrushColor = clBlack;
                caption.FontColor = clWhite;
            } else {
                caption.Caption.clear();
                shape.BrushColor = clWhite;
                caption.FontColor = clBlack;
            }
        }
    }
}

void SelectField(TBoard &board, int r, int c, std::int32_t &iSelRow, std::int32_t &iSelCol)
{
    assert(InBoard(r, c));
    const TColor fill = board.shGrid[r][c].BrushColor;
    if (fill == clBlack)
        return;
    // The colour decides here, not the indices, so a field still red after the indices went back
    // to -1 can also be switched off.
    if (fill == clRed) {
        Unselect(board, r, c);
        iSelRow = -1;
        iSelCol = -1;
        return;
    }
    if (iSelRow != -1 && iSelCol != -1)
        Unselect(board, iSelRow, iSelCol);
    board.shGrid[r][c].BrushColor = clRed;
    board.laGrid[r][c].FontColor = clBlack;
    iSelRow = r;
    iSelCol = c;
}

void WriteNumber(TBoard &board, const std::string &text, std::int32_t iSelRow, std::int32_t iSelCol)
{
    if (iSelRow == -1 || iSelCol == -1)
        return;
    assert(InBoard(iSelRow, iSelCol));
    // A written field turns lime while the indices still name it, so another number needs a new
    // click first.
    if (board.shGrid[iSelRow][iSelCol].BrushColor != clRed)
        return;
    board.laGrid[iSelRow][iSelCol].Caption = text;
    board.shGrid[iSelRow][iSelCol].BrushColor = text.empty() ? clWhite : clLime;
    board.laGrid[iSelRow][iSelCol].FontColor = clBlack;
}

void ClearWhiteFields(TBoard &board, int iSize)
{
    for (int r = 0; r < iSize; ++r) {
        for (int c = 0; c < iSize; ++c) {
            if (board.shGrid[r][c].BrushColor == clBlack)
                continue;
            board.shGrid[r][c].BrushColor = clWhite;
            board.laGrid[r][c].FontColor = clBlack;
            board.laGrid[r][c].Caption.clear();
        }
    }
}

void ShowSolution(TBoard &board, const TPuzzle &aPuzzle, int iSize)
{
    for (int r = 0; r < iSize; ++r) {
        for (int c = 0; c < iSize; ++c) {
            if (board.shGrid[r][c].BrushColor == clBlack)
                continue;
            board.shGrid[r][c].BrushColor = clLime;
            board.laGrid[r][c].FontColor = clBlack;
            board.laGrid[r][c].Caption = std::to_string(aPuzzle[r][c]);
        }
    }
}

} // namespace tallimo
