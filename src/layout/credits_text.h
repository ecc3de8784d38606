#pragma once

#include <string>
#include <string_view>

// The puzzle website, the copyright wording and the author line: the texts that
// are ours to choose, kept together so they change in one place. Plain C++, so
// that every front end reads the same words.
namespace credits {

inline constexpr std::string_view kWebsiteTitle = "Puzzle Lantern";
inline constexpr std::string_view kWebsiteUrl = "https://puzzles.example.org/sum-squares";
inline constexpr std::string_view kAuthorWebsiteUrl = "https://games.example.org";

// One paragraph, no line breaks.
inline std::string CopyrightText()
{
    std::string text = "This puzzle type was found on the ";
    text += kWebsiteTitle;
    text += " website (";
    text += kWebsiteUrl;
    text += "), where it is called \"Sum Squares\". It seems that the puzzle was not invented by "
            "the site's author, but first published in the puzzle magazine Number Nook Monthly, "
            "and it is probably in the public domain. Tallimo itself is freeware and open "
            "source, like all programs on the Tallimo developers' website (";
    text += kAuthorWebsiteUrl;
    text += ").";
    return text;
}

// The About box's version line.
inline constexpr std::string_view kVersionLine =
    "Version 1.2, by the Tallimo developers, 2025 - 2026.";

} // namespace credits
