# Who and what Tallimo is, said once. The About and copyright boxes (through the
# generated tallimo_identity.h), the Windows resources and manifest, the packages
# and the tests that check them all take these; the version is project()'s.

set(TALLIMO_APP_ID "org.example.Tallimo")
# The author line, which is also the vendor of the packages.
set(TALLIMO_AUTHOR "The Tallimo developers")
set(TALLIMO_CONTACT_EMAIL "tallimo@example.org")
set(TALLIMO_FIRST_YEAR 2025)
set(TALLIMO_LAST_YEAR 2026)
set(TALLIMO_AUTHOR_WEBSITE "https://games.example.org")
set(TALLIMO_HOMEPAGE "${TALLIMO_AUTHOR_WEBSITE}/tallimo")
# The puzzle website that Help names and opens.
set(TALLIMO_PUZZLE_WEBSITE_TITLE "Puzzle Lantern")
set(TALLIMO_PUZZLE_WEBSITE_URL "https://puzzles.example.org/sum-squares")

# What follows is made from the facts above.
set(TALLIMO_VENDOR "${TALLIMO_AUTHOR}")
set(TALLIMO_CONTACT "${TALLIMO_AUTHOR} <${TALLIMO_CONTACT_EMAIL}>")
# Debian's copyright file writes the years without spaces.
set(TALLIMO_YEARS "${TALLIMO_FIRST_YEAR}-${TALLIMO_LAST_YEAR}")

# Within a sentence the author line starts small: "by the Tallimo developers".
string(SUBSTRING "${TALLIMO_AUTHOR}" 0 1 first)
string(SUBSTRING "${TALLIMO_AUTHOR}" 1 -1 rest)
string(TOLOWER "${first}" first)
set(author_in_text "${first}${rest}")
if(author_in_text MATCHES "s$")
    set(author_possessive "${author_in_text}'")
else()
    set(author_possessive "${author_in_text}'s")
endif()

set(TALLIMO_VERSION_LINE "Version ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}, \
by ${author_in_text}, ${TALLIMO_FIRST_YEAR} - ${TALLIMO_LAST_YEAR}.")
set(TALLIMO_COPYRIGHT_TEXT "This puzzle type was found on the ${TALLIMO_PUZZLE_WEBSITE_TITLE} \
website (${TALLIMO_PUZZLE_WEBSITE_URL}), where it is called \"Sum Squares\". It seems that the \
puzzle was not invented by the site's author, but first published in the puzzle magazine Number \
Nook Monthly, and it is probably in the public domain. Tallimo itself is freeware and open \
source, like all programs on ${author_possessive} website (${TALLIMO_AUTHOR_WEBSITE}).")
# The Windows version resource's one line.
set(TALLIMO_LEGAL_COPYRIGHT
    "Copyright (C) ${TALLIMO_FIRST_YEAR} - ${TALLIMO_LAST_YEAR} ${TALLIMO_AUTHOR}, ${TALLIMO_AUTHOR_WEBSITE}")

# The texts for C++, without Qt, for every front end: #include "tallimo_identity.h".
configure_file(${CMAKE_CURRENT_LIST_DIR}/tallimo_identity.h.in
    ${PROJECT_BINARY_DIR}/identity/tallimo_identity.h @ONLY)
add_library(tallimo_identity INTERFACE)
target_include_directories(tallimo_identity INTERFACE ${PROJECT_BINARY_DIR}/identity)
