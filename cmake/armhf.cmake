# 32-bit ARM with hard float (Debian's armhf, Raspberry Pi OS), cross-built
# by clang and lld against Debian's armhf cross libraries
# (libstdc++-12-dev-armhf-cross, libgcc-12-dev-armhf-cross,
# libc6-dev-armhf-cross, binutils-arm-linux-gnueabihf), run by qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)

set(triple arm-linux-gnueabihf)
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${triple})
# Nothing here throws. Without exception tables, and with the compiler's
# helpers (the 64-bit division among them) linked in, the program needs no
# library but the C library, as on the other processors: clang's tables on
# 32-bit ARM name the C++ runtime's personality routine in every function.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -static-libgcc")

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QEMU_ARM qemu-arm)
if(QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_ARM} -L /usr/${triple})
endif()
set(ABCEVAL_EMULATOR_ENVIRONMENT QEMU_LD_PREFIX=/usr/${triple})

# Its downloads: the Debian package's architecture and the static tarball's
# processor name; strip from the cross binutils, which know its objects.
set(ABCEVAL_DEBIAN_ARCHITECTURE armhf)
set(ABCEVAL_LINUX_PROCESSOR armhf)
find_program(CMAKE_STRIP ${triple}-strip)

# The program itself uses no floating point. On 32-bit ARM clang takes no
# -mgeneral-regs-only; with no floating-point unit to use, a float value that
# crept in would become a call to the run-time library's soft-float helpers,
# which the test of the machine code finds.
set(ABCEVAL_INTEGER_ONLY_FLAGS -mfpu=none)
