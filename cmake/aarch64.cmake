# 64-bit ARM, cross-built by clang and lld against Debian's arm64 cross
# libraries (libstdc++-12-dev-arm64-cross, libgcc-12-dev-arm64-cross,
# libc6-dev-arm64-cross, binutils-aarch64-linux-gnu), run by qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triple aarch64-linux-gnu)
set(emulator qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)

# Its downloads: the Debian package's architecture and the static tarball's
# processor name.
set(ABCEVAL_DEBIAN_ARCHITECTURE arm64)
set(ABCEVAL_LINUX_PROCESSOR aarch64)

# The program itself uses no floating point: clang's switch keeps the
# floating-point and SIMD registers out of its sources.
set(ABCEVAL_INTEGER_ONLY_FLAGS -mgeneral-regs-only)
