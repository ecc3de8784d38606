# The Windows executable's resources: the multi-size icon, a version resource
# and the application manifest, compiled by windres from tallimo.rc.in.

# The author, vendor and copyright come from cmake/Identity.cmake.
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
