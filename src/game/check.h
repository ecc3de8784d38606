#pragma once

#include "board.h"
#include "puzzle.h"

#include <cstdint>

namespace tallimo {

inline constexpr const char *kSolvedText = "You have successfully solved this Tallimo puzzle!";
inline constexpr const char *kNotSolvedText =
    "Sorry. Your numbers are no valid solution of this Tallimo puzzle !";

// Judges the fields in use by the rules (not against the generated solution):
// every white field holds 1..iNumbers, no number twice in a row or column, every
// black field's sum matches its white neighbours. Changes nothing.
bool CheckSolution(const TBoard &board, int iSize, std::int32_t iNumbers, const TPuzzle &aPuzzle);

} // namespace tallimo
