# 64-bit ARM, cross-built by clang and lld against Debian's arm64 cross
# libraries (libstdc++-12-dev-arm64-cross, libgcc-12-dev-arm64-cross,
# libc6-dev-arm64-cross, binutils-aarch64-linux-gnu), run by qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${triple})
# Nothing here throws. Without exception tables the program needs no library
# but the C library, as on x86: clang's tables name the C++ runtime's
# personality routine in every function that has any.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QEMU_AARCH64 qemu-aarch64)
if(QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64} -L /usr/${triple})
endif()
# The same for a program that a test starts through the emulator itself.
set(ABCEVAL_EMULATOR_ENVIRONMENT QEMU_LD_PREFIX=/usr/${triple})

# Its downloads: the Debian package's architecture and the static tarball's
# processor name; strip from the cross binutils, which know its objects.
set(ABCEVAL_DEBIAN_ARCHITECTURE arm64)
set(ABCEVAL_LINUX_PROCESSOR aarch64)
find_program(CMAKE_STRIP ${triple}-strip)

# The program itself uses no floating point: clang's switch keeps the
# floating-point and SIMD registers out of its sources.
set(ABCEVAL_INTEGER_ONLY_FLAGS -mgeneral-regs-only)
