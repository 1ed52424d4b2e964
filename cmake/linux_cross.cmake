# What the toolchain files of the Linux processors that this machine runs
# only through qemu-user share: clang and lld against Debian's cross
# libraries for the target, found under /usr/TRIPLE, and the emulator.
# Included by a toolchain file that has set:
#   triple     the target's triple, as Debian's cross packages name it
#   emulator   the qemu-user program that runs its programs
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${triple})
# Nothing here throws. Without exception tables the program needs no library
# but the C library, as on x86: clang's tables on ARM name the C++ runtime's
# personality routine in every function that has any.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(ABCEVAL_QEMU ${emulator})
if(ABCEVAL_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ABCEVAL_QEMU} -L /usr/${triple})
endif()
# The same for a program that a test starts through the emulator itself.
set(ABCEVAL_EMULATOR_ENVIRONMENT QEMU_LD_PREFIX=/usr/${triple})

# strip and objcopy from the cross binutils, which know the target's objects.
find_program(CMAKE_STRIP ${triple}-strip)
find_program(CMAKE_OBJCOPY ${triple}-objcopy)
