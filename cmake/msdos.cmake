# Cross-build for MS-DOS: a flat .com (tiny model) of 16-bit real-mode code
# for a 386 or later, made by clang (-m16) and linked by lld. The C++ headers
# for this 32-bit x86 target come from g++-multilib. No C library: what the
# compiler calls is in src/dos/.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(ABCEVAL_CONSOLE dos)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)

# -march=i386: nothing a 386 lacks (cmov, fucomi), which DOSBox's processor
# lacks too. No exceptions, type information or unwind tables: nothing in
# the program throws, and none of it would fit the image. Arguments in
# registers (-mregparm=3), the start-up's call of main and the runtime's
# routines included: each push is a prefixed instruction in 16-bit code.
set(abceval_dos_flags "-m16 -march=i386 -mregparm=3 -freg-struct-return -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-pic -fno-stack-protector -falign-functions=1 -ffunction-sections -fdata-sections")
set(CMAKE_C_FLAGS_INIT "${abceval_dos_flags}")
set(CMAKE_CXX_FLAGS_INIT "${abceval_dos_flags}")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -fuse-ld=lld")
# Small beats fast here: the .com should stay well under 8 KiB.
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "Flags for a release build")

# No program can run here while configuring: test the compiler by a library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# No floating point in the program, so a 386 or 486SX without a coprocessor
# runs it: clang's switch leaves the x87 out, and would turn any float
# operation into a library call that cannot link here. Clang 14 refuses it
# on the C++ library's <string_view>, which names a long double, so it holds
# the arithmetic and the runtime, which include no such header; the test of
# the machine code reads every object of the program.
set(ABCEVAL_INTEGER_ONLY_FLAGS -mno-x87)
set(ABCEVAL_INTEGER_ONLY_ARITHMETIC ON)
# The root a bit at a time: the 16-bit processor's 64-bit division, which
# the other way takes twice, is long.
set(ABCEVAL_ROOT_BY_BITS ON)
# The rounding routines one copy each: inlined at every call, they would
# cost the image some 2 KiB.
set(ABCEVAL_SIZE_FIRST ON)
