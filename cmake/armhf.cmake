# 32-bit ARM with hard float (Debian's armhf, Raspberry Pi OS), cross-built
# by clang and lld against Debian's armhf cross libraries
# (libstdc++-12-dev-armhf-cross, libgcc-12-dev-armhf-cross,
# libc6-dev-armhf-cross, binutils-arm-linux-gnueabihf), run by qemu-user.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(triple arm-linux-gnueabihf)
set(emulator qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
# The compiler's helpers, the 64-bit division among them (32-bit ARM has no
# instruction for it), linked in rather than from libgcc_s, so that the
# program needs the C library alone here too.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -static-libgcc")

# Its downloads: the Debian package's architecture and the static tarball's
# processor name.
set(ABCEVAL_DEBIAN_ARCHITECTURE armhf)
set(ABCEVAL_LINUX_PROCESSOR armhf)

# The program itself uses no floating point. On 32-bit ARM clang takes no
# -mgeneral-regs-only; with no floating-point unit to use, a float value that
# crept in would become a call to the run-time library's soft-float helpers,
# which the test of the machine code finds.
set(ABCEVAL_INTEGER_ONLY_FLAGS -mfpu=none)
# The root a bit at a time: 32-bit ARM has no 64-bit division, which the
# other way takes twice (under qemu-arm the sweep of every c = 0 root takes
# 21.6 s this way and 32.7 s the other).
set(ABCEVAL_ROOT_BY_BITS ON)
