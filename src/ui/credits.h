#pragma once

#include <QString>

// The puzzle website, the copyright wording and the author line: the texts that
// are ours to choose, kept together so they change in one place.
namespace credits {

inline const QString kWebsiteTitle = QStringLiteral("Puzzle Lantern");
inline const QString kWebsiteUrl = QStringLiteral("https://puzzles.example.org/sum-squares");
inline const QString kAuthorWebsiteUrl = QStringLiteral("https://games.example.org");

// One paragraph, no line breaks.
inline QString CopyrightText()
{
    return QStringLiteral(
               "This puzzle type was found on the %1 website (%2), where it is called "
               "\"Sum Squares\". It seems that the puzzle was not invented by the "
               "site's author, but first published in the puzzle magazine Number "
               "Nook Monthly, and it is probably in the public domain. Tallimo itself "
               "is freeware and open source, like all programs on the Tallimo developers' "
               "website (%3).")
        .arg(kWebsiteTitle, kWebsiteUrl, kAuthorWebsiteUrl);
}

// The About box's version line.
inline const QString kVersionLine =
    QStringLiteral("Version 1.2, by the Tallimo developers, 2025 - 2026.");

} // namespace credits
