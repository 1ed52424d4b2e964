# WebAssembly for a web page: clang for wasm32-wasi against Debian's wasi-libc
# and libc++ for it (wasi-libc, libc++-14-dev-wasm32, libc++abi-14-dev-wasm32,
# libclang-rt-14-dev-wasm32), linked by wasm-ld (lld), then made able to
# pause at its reads by Binaryen's Asyncify (binaryen). Libraries are made
# by LLVM's archiver (llvm-14): GNU ar writes no index for WebAssembly
# objects, and wasm-ld refuses an archive without one.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
find_program(CMAKE_AR NAMES llvm-ar-14 llvm-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-14 llvm-ranlib REQUIRED)
set(CMAKE_CXX_FLAGS_INIT "--sysroot=/usr -fno-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "--sysroot=/usr -Wl,--strip-all")
# The page downloads the program: small beats fast, as for DOS.
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "Flags for a release build")
set(ABCEVAL_SIZE_FIRST ON)
# No program can run here while configuring: test the compiler by a library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(ABCEVAL_CONSOLE web)

# WebAssembly has its f32 and f64 instructions on every engine, and clang no
# switch to forbid them: the test of the machine code reads abceval.wasm for
# them instead.
set(ABCEVAL_INTEGER_ONLY_FLAGS "")
