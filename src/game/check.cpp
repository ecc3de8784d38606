/*
 * Judges a filled board from what its captions say. CheckSolution turns the captions into numbers
 * once, then tests range and uniqueness on the white fields and the sums on the black ones. Black
 * or white is read from the fill colour, and the expected sums come from the puzzle, where
 * LoadPuzzle must already have made them positive.
 */
#include "check.h"

#include <charconv>
#include <string>

namespace tallimo {

namespace {

using TValues = std::array<std::array<std::int32_t, kMaxSize>, kMaxSize>;

// -1 for an empty caption. Captions hold only what the game writes, so anything
// unreadable is treated like an empty field rather than trusted.
std::int32_t CaptionValue(const std::string &text)
{
    std::int32_t value = -1;
    if (text.empty())
        return value;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "4" gives 4, but "4x" stops early and gives -1, which the
    // range check then rejects.
    if (error != std::errc{} || end != text.data() + text.size())
        return -1;
    return value;
}

bool IsBlack(const TBoard &board, int r, int c)
{
    return board.shGrid[r][c].BrushColor == clBlack;
}

// No other white field of the row or column holds the number of white field (r, c).
bool NumberUnique(const TBoard &board, const TValues &v, int iSize, int r, int c)
{
    bool unique = true;
    // Black fields are skipped because their captions are sums: a black 3 does not clash with a
    // white 3 in the same column.
    for (int k = 0; k < iSize; ++k)
        if (k != r && !IsBlack(board, k, c) && v[k][c] == v[r][c])
            unique = false;
    for (int l = 0; l < iSize; ++l)
        if (l != c && !IsBlack(board, r, l) && v[r][l] == v[r][c])
            unique = false;
    return unique;
}

bool NumbersValid(const TBoard &board, const TValues &v, int iSize, std::int32_t iNumbers)
{
    bool verdict = true;
    for (int r = 0; r < iSize; ++r) {
        for (int c = 0; c < iSize; ++c) {
            if (IsBlack(board, r, c))
                continue;
            if (v[r][c] < 1 || v[r][c] > iNumbers) {
                verdict = false;
                continue;
            }
            if (!NumberUnique(board, v, iSize, r, c))
                verdict = false;
        }
    }
    return verdict;
}

bool SumsValid(const TBoard &board, const TValues &v, int iSize, const TPuzzle &aPuzzle)
{
    bool verdict = true;
    for (int r = 0; r < iSize; ++r)
        for (int c = 0; c < iSize; ++c)
            if (IsBlack(board, r, c) &&
                aPuzzle[r][c] != WhiteNeighbourSum(iSize, r, c, [&](int k, int l) {
                    return IsBlack(board, k, l) ? 0 : v[k][l];
                }))
                verdict = false;
    return verdict;
}

} // namespace

bool CheckSolution(const TBoard &board, int iSize, std::int32_t iNumbers, const TPuzzle &aPuzzle)
{
    TValues v{};
    for (int r = 0; r < iSize; ++r)
        for (int c = 0; c < iSize; ++c)
            v[r][c] = CaptionValue(board.laGrid[r][c].Caption);
    // The order matters: sums are added up only when every white field holds a valid number, so
    // the -1 of an empty field never enters a sum.
    return NumbersValid(board, v, iSize, iNumbers) && SumsValid(board, v, iSize, aPuzzle);
}

} // namespace tallimo
