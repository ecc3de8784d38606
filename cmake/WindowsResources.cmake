# The Windows executable's resources: the multi-size icon, a version resource
# and the application manifest, compiled by windres from tallimo.rc.in.

# The author line and address come from the About box's texts, so they have one home.
file(READ ${PROJECT_SOURCE_DIR}/src/ui/credits.h tallimo_credits)
string(REGEX MATCH "kVersionLine =[^\"]*\"Version [^,]*, by ([^\"]*), ([0-9 -]+)\\.\"" matched
    "${tallimo_credits}")
if(NOT matched)
    message(FATAL_ERROR "credits.h: no version line of the form \"Version X, by WHO, YEARS.\"")
endif()
set(tallimo_author "${CMAKE_MATCH_1}")
set(tallimo_years "${CMAKE_MATCH_2}")
# As a company name the author line starts with a capital: "The ... developers".
string(SUBSTRING "${tallimo_author}" 0 1 first)
string(SUBSTRING "${tallimo_author}" 1 -1 rest)
string(TOUPPER "${first}" first)
set(TALLIMO_AUTHOR "${first}${rest}")
string(REGEX MATCH "kAuthorWebsiteUrl = QStringLiteral\\(\"([^\"]*)\"\\)" matched
    "${tallimo_credits}")
if(NOT matched)
    message(FATAL_ERROR "credits.h: no kAuthorWebsiteUrl")
endif()
set(TALLIMO_COPYRIGHT "Copyright (C) ${tallimo_years} ${tallimo_author}, ${CMAKE_MATCH_1}")

set(TALLIMO_VERSION_QUAD
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
string(REPLACE "." "," TALLIMO_VERSION_COMMAS "${TALLIMO_VERSION_QUAD}")
set(TALLIMO_ICO ${PROJECT_SOURCE_DIR}/data/icons/tallimo.ico)
set(TALLIMO_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/tallimo.manifest)
configure_file(${PROJECT_SOURCE_DIR}/src/ui/tallimo.manifest.in ${TALLIMO_MANIFEST} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/src/ui/tallimo.rc.in tallimo.rc @ONLY)
target_sources(tallimo PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/tallimo.rc)
# windres does not see that the icon and manifest are inputs of the .rc.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/tallimo.rc PROPERTIES
    OBJECT_DEPENDS "${TALLIMO_ICO};${TALLIMO_MANIFEST}")
