# The tests of a Windows build made on Linux: GoogleTest compiled from Debian's
# sources with the cross compiler, and every test program run under Wine.

set(TALLIMO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TALLIMO_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Each program starts under wine64 in this build's own prefix, with the folders of
# Qt's and the compiler's DLLs on its path.
include(${PROJECT_SOURCE_DIR}/cmake/WindowsRuntime.cmake)
tallimo_windows_dll_dirs(tallimo_test_dll_dirs)
list(JOIN tallimo_test_dll_dirs ":" tallimo_test_dll_path)
set(TALLIMO_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine/tests CACHE PATH "Wine prefix of the tests")
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${PROJECT_SOURCE_DIR}/tests/windows/wine-run ${TALLIMO_WINE_PREFIX} ${tallimo_test_dll_path})
# Listing a program's tests needs Wine too, so it waits for ctest, not the build.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
