#include "field_name.h"

#include <cassert>

namespace tallimo {

// The fill decides, as it does for a sighted player: a red field reads "selected"
// even when Done has forgotten the selection and it no longer takes a number,
// because it still looks selected and clicking it behaves as on a selected field.
std::string FieldAccessibleName(const TBoard &board, int r, int c)
{
    assert(r >= 0 && r < kMaxSize && c >= 0 && c < kMaxSize);
    const std::string &text = board.laGrid[r][c].Caption;
    std::string content;
    switch (board.shGrid[r][c].BrushColor) {
    case clBlack:
        content = "black, sum " + text;
        break;
    case clRed:
        content = text.empty() ? "selected" : "selected, " + text;
        break;
    default:
        content = text.empty() ? "empty" : text;
        break;
    }
    return "Row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1) + ": " + content;
}

} // namespace tallimo
