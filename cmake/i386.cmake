# 32-bit x86 with the x87 unit doing the floating point (64-bit significand
# registers, the classic source of double rounding). Debian: g++-multilib.
# The programs run on the build machine itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32 -march=i686 -mfpmath=387")
set(CMAKE_CXX_FLAGS_INIT "-m32 -march=i686 -mfpmath=387")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")

# Its downloads: the Debian package's architecture and the static tarball's
# processor name (the host's binutils read its objects).
set(ABCEVAL_DEBIAN_ARCHITECTURE i386)
set(ABCEVAL_LINUX_PROCESSOR i386)

# The program itself uses no floating point: GCC's switch keeps the x87 and
# SSE registers out of its sources (the tests' references use the x87).
set(ABCEVAL_INTEGER_ONLY_FLAGS -mgeneral-regs-only)
