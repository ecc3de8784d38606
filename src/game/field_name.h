#pragma once

#include "board.h"

#include <string>

namespace tallimo {

// What a screen reader says for field (r, c), 0-based: "Row 2, column 3: " and
// then "black, sum 9", "empty", "selected", "selected, 4" or "4". Every front end
// speaks these words, so that the board sounds the same everywhere.
std::string FieldAccessibleName(const TBoard &board, int r, int c);

} // namespace tallimo
