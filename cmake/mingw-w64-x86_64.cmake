# Cross-build for Windows x86-64 with MinGW-w64 (Debian: g++-mingw-w64-x86-64).
# Tests run under Wine (Debian: wine64) as CTest's cross-compiling emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(WINE NAMES wine64 wine)
if(WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE})
endif()

# The program itself uses no floating point: GCC's switch keeps the x87 and
# SSE registers out. <windows.h> brings inline SSE intrinsics that the switch
# takes away, so it holds the sources that do the arithmetic, which include
# no system header; the test of the machine code reads every object.
set(ABCEVAL_INTEGER_ONLY_FLAGS -mgeneral-regs-only)
set(ABCEVAL_INTEGER_ONLY_ARITHMETIC ON)
