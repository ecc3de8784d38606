#pragma once

#include "board.h"
#include "generator.h"
#include "puzzle.h"

#include <cctype>
#include <string>
#include <vector>

// Builds a loaded puzzle from a solution written row by row, 0 for black.
inline tallimo::TPuzzle PuzzleFromRows(const std::vector<std::vector<int>> &rows)
{
    tallimo::TPuzzle puzzle{};
    const int size = static_cast<int>(rows.size());
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            puzzle[r][c] = rows[r][c];
    tallimo::ComputeSums(puzzle, size);
    return puzzle;
}

// One token per field in use, rows separated by '/': B black, W white, R red, L lime,
// followed by the caption's number where there is one on a white field.
inline std::string Describe(const tallimo::TBoard &board, int size)
{
    std::string out;
    for (int r = 0; r < size; ++r) {
        if (r > 0)
            out += " /";
        for (int c = 0; c < size; ++c) {
            const tallimo::TColor fill = board.shGrid[r][c].BrushColor;
            std::string token = fill == tallimo::clBlack   ? "B"
                                : fill == tallimo::clWhite ? "W"
                                : fill == tallimo::clRed   ? "R"
                                : fill == tallimo::clLime  ? "L"
                                                           : "?";
            if (fill != tallimo::clBlack)
                token += board.laGrid[r][c].Caption;
            if (!out.empty())
                out += ' ';
            out += token;
        }
    }
    return out;
}

// A gtest-safe test name from a case's description.
inline std::string CaseName(std::string text)
{
    for (char &ch : text)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return text;
}
