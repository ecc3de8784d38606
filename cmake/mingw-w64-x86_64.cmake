# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compiler. The posix
# thread model gives std::thread; the win32 one does not.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALLIMO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALLIMO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALLIMO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TALLIMO_MINGW_TRIPLET}-windres)
set(CMAKE_OBJDUMP ${TALLIMO_MINGW_TRIPLET}-objdump)

# Headers and libraries only from the Windows side; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TALLIMO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
