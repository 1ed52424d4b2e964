#!/usr/bin/env bash
# Builds and runs every test: the whole suite with GCC (the sweep and the
# exhaustive checks included), again under AddressSanitizer and
# UndefinedBehaviorSanitizer, again with clang, for 32-bit x86 with the x87
# unit and for 64-bit and 32-bit ARM under qemu-user, a bounded fuzz run, the
# Windows build under Wine, the MS-DOS build in DOSBox, the web page in Node
# and in Chromium and Firefox, the downloads, the Linux downloads: a Debian package and a
# static tarball per processor, the release's one command from its source
# download, every download the same bytes as the checkout's builds made, and
# the sizes, options and folders that the documents give.
# Each part
# first checks its tools: a part whose tools are missing is skipped with one
# line naming them, except under CI, where that is a failure.
#
# JOBS sets how many jobs each build and test run takes; by default as many
# as the CPUs this process may use (nproc, which follows its affinity).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
export JOBS=$jobs

# True when every named command is there. Otherwise one line names all
# that are missing, before the part starts, and the part is skipped; under
# CI that is a failure.
have() {
  local tool missing=()
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  if [ -n "${CI:-}" ]; then
    echo "missing: ${missing[*]}"
    exit 1
  fi
  echo "-- skipped: no ${missing[*]}"
  return 1
}

# The same for the first part, which every later part builds on: without its
# tools nothing can run.
need() {
  CI=${CI:-yes} have "$@"
}

# Every part's full output, one log a part, kept in this folder.
logs=${ABCEVAL_TEST_LOGS:-$(mktemp -d)}
mkdir -p "$logs"
part_log=/dev/null

# Wine in a prefix of its own under the run's folder, and so with a server
# of its own: what this command asks of it (to wait for its server, to end
# it) touches no other program's Wine, and no other program's touches it.
export WINEPREFIX="$logs/wine"

# Work in the background ends by writing its status to a file and then
# sleeping until this command collects it (stops it and waits for it): a
# process's processor time counts for this shell only when it is waited for,
# and the shell waits for a background child as soon as it ends, so that
# work which simply ended would count in whichever part was running then.
# Collected between parts, it counts in none of them.
hold_until_collected() {
  echo "$1" >"$2"
  exec sleep 86400
}

# Waits until background work with this pid has written its status to the
# file, then collects it, in this shell (a command substitution could not
# wait for it); its status, the file's, in collected_status.
collected_status=0
collect() {
  local pid=$1 file=$2
  while [ ! -s "$file" ] && kill -0 "$pid" 2>/dev/null; do sleep 1; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  collected_status=1
  if [ -s "$file" ]; then collected_status=$(cat "$file"); fi
}

# Runs a command with its output kept back unless it fails; then shows the
# last lines it printed, and names the log that holds the part's whole output.
quiet() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    { echo "\$ $*"; cat "$log"; } >>"$part_log"
    tail -n 60 "$log"
    echo "failed: $*"
    echo "the part's whole output: $part_log"
    exit 1
  fi
  { echo "\$ $*"; cat "$log"; } >>"$part_log"
  tail -n "${tail_lines:-0}" "$log"
  rm -f "$log"
}

# The sweeps are CPU-bound and wait for nothing: they run in the
# background, one after another at a lower priority, from the end of the
# GCC part on, and so take whatever processor time the parts leave (a
# build's link, a test that waits, Wine, DOSBox, the browsers), which the
# parts keep whenever they need it. Each build's sweep is put on their
# queue, a file, when its part ends; a line "end" says that no more
# follow. Each entry: its build, and its sampled triples ("-" for the
# sweep's own count).
deferred_sweeps=()
sweep_later() {
  deferred_sweeps+=("$1 ${2:--}")
  echo "$1 ${2:--}" >>"$sweep_queue"
  echo "its sweep runs in the background, beside the parts that follow"
}

# What the suite uses, as Debian packages: on a Debian or Ubuntu machine the
# ones missing are installed (as root, or through sudo), and nothing is done
# when all are there.
packages=(cmake g++ clang libclang-rt-14-dev lld libgtest-dev googletest libbenchmark-dev valgrind locales
  groff-base man-db dpkg-dev file time g++-mingw-w64-x86-64 wine64 g++-multilib dosbox xvfb xdotool python3
  lintian git qemu-user libstdc++-12-dev-arm64-cross libgcc-12-dev-arm64-cross libc6-dev-arm64-cross binutils-aarch64-linux-gnu
  libstdc++-12-dev-armhf-cross libgcc-12-dev-armhf-cross libc6-dev-armhf-cross binutils-arm-linux-gnueabihf
  wasi-libc llvm-14 libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 binaryen
  chromium firefox-esr unicode-data python3-z3 strace)
# Installed without what they recommend, which for diffoscope is every tool
# it could ever compare with.
lean_packages=(diffoscope-minimal)
# Node.js and npm, for the page's terminal: Debian's only where there is no
# npm already (Debian's npm cannot be installed beside another Node.js).
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
if command -v dpkg-query >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  # The named packages that are not installed, one a line.
  not_installed() {
    local package
    for package in "$@"; do
      dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || echo "$package"
    done
  }
  # apt-get install with the given options, for packages after a --.
  apt_install() {
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null
  }
  mapfile -t missing < <(not_installed "${packages[@]}")
  mapfile -t lean_missing < <(not_installed "${lean_packages[@]}")
  if [ "${#missing[@]}" -ne 0 ] || [ "${#lean_missing[@]}" -ne 0 ]; then
    echo "== Installing what is missing: ${missing[*]} ${lean_missing[*]}"
    "${as_root[@]}" apt-get update -qq
    [ "${#missing[@]}" -eq 0 ] || apt_install -- "${missing[@]}"
    [ "${#lean_missing[@]}" -eq 0 ] || apt_install --no-install-recommends -- "${lean_missing[@]}"
  fi
  # A locale with a decimal comma, for the second build of the reproducible
  # downloads test, which must give the same bytes as the first in C.UTF-8.
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && [ -f /etc/locale.gen ]; then
    "${as_root[@]}" sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    "${as_root[@]}" locale-gen >/dev/null
  fi
fi

# Each part's heading, with the time the command has taken so far; and
# as each part ends, one line with its name, passed or failed, and its time.
# The processor time a part took is that of the commands it waited for,
# their children's included: the sweeps in the background are counted when
# they are waited for, and a server that left its parent (Wine's) not at all.
part_name=""
part_start=0
part_cpu=0
parts=0
summary=()
# The processor time, user and system, of every command waited for so far,
# in whole seconds, in cpu_now. The builtin runs in this shell, not in a
# command substitution's, whose children are not these.
cpu_now=0
take_cpu_time() {
  # A file of this shell's own, named here and not in the command
  # substitution below, which is a shell of its own: the parts in the
  # background take theirs.
  local file="$logs/times.$BASHPID"
  times >"$file"
  cpu_now=$(awk 'NR == 2 { split($1, u, "m"); split($2, s, "m"); printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' \
    "$file")
}
end_part() {
  [ -n "$part_name" ] || return 0
  local line
  take_cpu_time
  line="$1 in $((SECONDS - part_start)) s, $((cpu_now - part_cpu)) s of processor time: $part_name"
  echo "-- $line"
  summary+=("$line")
  part_name=""
}
part() {
  end_part passed
  parts=$((parts + 1))
  part_name=$1
  part_start=$SECONDS
  take_cpu_time
  part_cpu=$cpu_now
  part_log="$logs/part-$parts.log"
  echo "== $1 (${SECONDS} s in)"
}
sweeps_pid=""
beside_pid=""
beside_parts=()
wine_servers_kept=()
finish() {
  local status=$?
  if [ -n "$beside_pid" ]; then kill "$beside_pid" 2>/dev/null || true; fi
  # The parts still running in the background end with the command.
  local entry
  for entry in "${beside_parts[@]}"; do
    pkill -P "${entry%% *}" 2>/dev/null || true
    kill "${entry%% *}" 2>/dev/null || true
  done
  local prefix
  for prefix in "${wine_servers_kept[@]}"; do WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; done
  # The background checks end with the command.
  if [ -n "$sweeps_pid" ]; then
    pkill -P "$sweeps_pid" 2>/dev/null || true
    kill "$sweeps_pid" 2>/dev/null || true
  fi
  if [ "$status" -eq 0 ]; then end_part passed; else end_part failed; fi
  take_cpu_time
  echo "== Every part, in ${SECONDS} s, $cpu_now s of processor time (each part's output: $logs):"
  printf '  %s\n' "${summary[@]}"
}
trap finish EXIT

# Warnings are errors in every build here.
export CXXFLAGS="${CXXFLAGS:-} -Werror"

part "GCC: every test (the full sweep and the exhaustive checks in the background, beside the parts that follow)"
need cmake ctest g++ groff man col
quiet cmake -S . -B build -DABCEVAL_TESTS=ON
quiet cmake --build build -j "$jobs"
tail_lines=3 quiet ctest --test-dir build --output-on-failure -j "$jobs" -LE sweep
# The proofs are to keep within a minute of one CPU: their time as ctest
# gives it (each test's time, beside the others that ran with it).
proof_time=$(grep -E '^proof +=' "$part_log" | tail -1 | sed -E 's/^proof +=  *//')
if [ -n "$proof_time" ]; then summary+=("the proofs (ctest -L proof, in the GCC part): $proof_time"); fi

# The background checks, from here on beside the parts that follow: GCC's
# full sweep and exhaustive checks, then each sweep on the queue as it
# comes, one after another, each with its own log, until the line "end".
# The first that fails ends them.
sweeps_log="$logs/sweeps.log"
sweep_queue="$logs/sweeps.queue"
: >"$sweep_queue"
(
  set +e
  (
    set -e
    nice -n 10 ctest --test-dir build --output-on-failure -L sweep -V >"$sweeps_log" 2>&1 || exit 1
    taken=0
    while :; do
      entry=$(sed -n "$((taken + 1))p" "$sweep_queue")
      if [ -z "$entry" ]; then
        sleep 1
        continue
      fi
      taken=$((taken + 1))
      [ "$entry" != end ] || break
      read -r dir samples <<<"$entry"
      count=()
      [ "$samples" = - ] || count=("ABCEVAL_SWEEP_SAMPLES=$samples")
      env "${count[@]}" nice -n 10 ctest --test-dir "$dir" --output-on-failure -L sweep -LE exhaustive -V \
        >"$logs/sweep-$dir.log" 2>&1 || exit 1
    done
  )
  hold_until_collected "$?" "$logs/sweeps.status"
) &
sweeps_pid=$!
sweeps_start=$SECONDS

# At -O1 with line tables (-g1), as the sanitizers' own guides advise: every
# report still names its file and line, and the build takes a third of the
# time it took at -O2 with full debugging information. The tests' own code
# is built at -O0 (tests/CMakeLists.txt says why), instrumented as the rest.
part "AddressSanitizer and UndefinedBehaviorSanitizer, no recovery (GCC, -O1, the tests' code -O0; sweep with 10^6 samples)"
quiet cmake -S . -B build-asan -DABCEVAL_TESTS=ON -DABCEVAL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
quiet cmake --build build-asan -j "$jobs"
tail_lines=3 quiet ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE sweep
sweep_later build-asan 1000000

# The second configuration: another compiler and optimizer, with contraction
# of multiply-adds allowed (and FMA instructions where the processor has them).
part "clang, -ffp-contract=fast"
if have clang++; then
  clang_flags="-ffp-contract=fast"
  if grep -qw fma /proc/cpuinfo && grep -qw avx2 /proc/cpuinfo; then clang_flags="$clang_flags -march=x86-64-v3"; fi
  echo "flags: $clang_flags"
  # The proofs read clang's IR whatever the build's compiler: the GCC part runs them.
  CXX=clang++ CXXFLAGS="$CXXFLAGS $clang_flags" quiet cmake -S . -B build-clang -DABCEVAL_TESTS=ON -DABCEVAL_PROOFS=OFF
  quiet cmake --build build-clang -j "$jobs"
  tail_lines=3 quiet ctest --test-dir build-clang --output-on-failure -j "$jobs" -LE sweep
  sweep_later build-clang
fi

# Other processors: each line is a build, its toolchain file, the sampled
# triples of its sweep (every root with c = 0 is checked as well) and the
# commands it needs. Each runs the pure parts' tests, the corpus replay, the
# tests of the built program through pipes and files (on a terminal too,
# where the program runs without an emulator) and the sweep, against the
# same independent checks as the native build.
processors=(
  # build         toolchain            samples    needs
  "build-i386     cmake/i386.cmake     10000000   g++"
  "build-aarch64  cmake/aarch64.cmake  1000000    clang++,ld.lld,qemu-aarch64"
  "build-armhf    cmake/armhf.cmake    1000000    clang++,ld.lld,qemu-arm,arm-linux-gnueabihf-objdump"
)
for line in "${processors[@]}"; do
  read -r dir toolchain samples needs <<<"$line"
  part "$dir, built with $toolchain"
  IFS=, read -r -a tools <<<"$needs"
  if have "${tools[@]}"; then
    quiet cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    quiet cmake --build "$dir" -j "$jobs"
    tail_lines=3 quiet ctest --test-dir "$dir" --output-on-failure -j "$jobs" -LE sweep
    sweep_later "$dir" "$samples"
  fi
done

# No build's sweep follows.
echo end >>"$sweep_queue"

part "Fuzzing (libFuzzer with ASan and UBSan, 60 s, no finding allowed)"
if have clang++; then
  CXX=clang++ quiet cmake -S . -B build-fuzz -DABCEVAL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  quiet cmake --build build-fuzz -j "$jobs" --target fuzz
  corpus=$(mktemp -d)
  cp tests/corpus/* "$corpus"
  fuzz_log=$(mktemp)
  status=0
  build-fuzz/tests/fuzz -max_total_time=60 -print_final_stats=1 -artifact_prefix="$corpus/" "$corpus" \
    >"$fuzz_log" 2>&1 || status=$?
  grep -E 'INITED|DONE|number_of_executed_units' "$fuzz_log"
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$fuzz_log"
    echo "the fuzzer found an input that breaks what must hold (status $status)"
    exit 1
  fi
  rm -rf "$corpus" "$fuzz_log"
fi

# The parts that mostly wait on another program (DOSBox, the browsers) run in
# the background, each beside the Windows part and the other, with its output
# in a log of its own that is shown when it ends; their lines in the summary
# are theirs, and their processor time is counted in them, not in the part
# they ran beside.
dos_part() {
  if have clang++ ld.lld dosbox Xvfb xdotool python3; then
    # The host's build of the core checker, from the GCC build above, is what
    # the checker's run inside DOS must match.
    quiet cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/msdos.cmake \
      -DABCEVAL_HOST_CORE_CHECK="$PWD/build/tests/core_check"
    quiet cmake --build build-dos -j "$jobs"
    tail_lines=3 quiet ctest --test-dir build-dos --output-on-failure -j "$jobs"
    grep -ho '[0-9]* cases checked.*' build-dos/Testing/Temporary/LastTest.log
  fi
}

web_part() {
  if have clang++ wasm-ld llvm-ar-14 llvm-ranlib-14 wasm-opt groff npm node chromium firefox-esr python3; then
    quiet cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32.cmake \
      -DABCEVAL_NATIVE_PROGRAM="$PWD/build/abceval"
    quiet cmake --build build-web -j "$jobs"
    tail_lines=3 quiet ctest --test-dir build-web --output-on-failure -j "$jobs"
    echo "a picture of the page after a run: $PWD/build-web/page-after-a-run.png"
    # The page's download: the one file, and its line in SHA256SUMS.
    quiet cmake --build build-web --target download
    (cd build-web && sha256sum -c SHA256SUMS && ls -l abceval-*.html | awk '{print $5, $9}')
  fi
}

# Starts a part in the background: its heading, a function, and the part's
# name in the summary.
part_beside() {
  local name=$1 function=$2
  end_part passed
  parts=$((parts + 1))
  local number=$parts
  echo "== $name: in the background, beside the parts that follow (${SECONDS} s in)"
  (
    part_name=$name
    part_start=$SECONDS
    part_log="$logs/part-$number.log"
    take_cpu_time
    part_cpu=$cpu_now
    # In a shell of its own, which a failed step ends (-e holds there: it
    # would not on the left of a ||).
    set +e
    (
      set -e
      "$function"
    )
    status=$?
    set -e
    # Its line of the summary, passed or failed, for the wait to read.
    take_cpu_time
    word=passed
    [ "$status" -eq 0 ] || word=failed
    echo "$word in $((SECONDS - part_start)) s, $((cpu_now - part_cpu)) s of processor time: $part_name" \
      >"$logs/beside-$number.line"
    hold_until_collected "$status" "$logs/beside-$number.status"
  ) >"$logs/beside-$number.out" 2>&1 &
  beside_parts+=("$! $number")
}

# Waits for every part started in the background, in the order they were
# started, after the part that is running ends: each one's output, then its
# line of the summary. The first that failed ends the command.
wait_for_beside_parts() {
  end_part passed
  local entry pid number status line
  for entry in "${beside_parts[@]}"; do
    read -r pid number <<<"$entry"
    collect "$pid" "$logs/beside-$number.status"
    status=$collected_status
    line=$(cat "$logs/beside-$number.line" 2>/dev/null || echo "failed: part $number, which said nothing")
    echo "== part $number, from the background:"
    cat "$logs/beside-$number.out"
    echo "-- $line"
    summary+=("$line")
    if [ "$status" -ne 0 ]; then
      beside_parts=()
      echo "the part's whole output: $logs/part-$number.log"
      exit 1
    fi
  done
  beside_parts=()
}

# The Linux downloads take the builds above, which are all made by now:
# in the background too, beside the Windows part.
linux_downloads_part() {
  # Each build above that runs on Linux, with the emulator and the library
  # folder its programs need when this machine cannot run them itself.
  linux_builds=(
    # build         emulator      libraries
    "build          -             -"
    "build-i386     -             -"
    "build-aarch64  qemu-aarch64  /usr/aarch64-linux-gnu"
    "build-armhf    qemu-arm      /usr/arm-linux-gnueabihf"
  )
  if have cpack dpkg-deb dpkg-shlibdeps readelf git lintian; then
    for line in "${linux_builds[@]}"; do
      read -r dir emulator libraries <<<"$line"
      # A processor whose part was skipped for want of its tools has no build.
      [ -f "$dir/CMakeCache.txt" ] || continue
      quiet cmake --build "$dir" --target deb tarball
      if [ "$emulator" = - ]; then
        tests/linux_downloads_test.sh "$dir"
      else
        tests/linux_downloads_test.sh "$dir" "$(command -v "$emulator")" "$libraries"
      fi
    done
    ls -l build*/abceval_*.deb build*/abceval-*-linux-*.tar.gz | awk '{print $5, $9}'
  fi
}

part_beside "MS-DOS: abceval.com built by clang and lld, tested in DOSBox (headless, and its console under Xvfb)" dos_part
part_beside "The web page: WebAssembly with Asyncify, in Node against the native build, and in headless Chromium and Firefox" web_part
part_beside "Linux downloads: a Debian package and a static tarball per processor, unpacked and run" linux_downloads_part

part "Windows: MinGW-w64 build, tests under Wine"
if have x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres wine wineserver python3; then
  export WINEDEBUG=-all
  # A Wine prefix made once, quietly, before any test starts Wine; then a
  # server of its own that is kept running until the command ends. Left to
  # itself a server exits after 3 s without a client, and on a busy machine
  # a gap that long comes between two tests: the next client then starts it
  # again, with the prefix's services, which hold that test's pipes open
  # (the test waits for their end), or finds it going ("recvmsg: Connection
  # reset by peer"). A running server cannot be made to stay, so the first
  # one is let go first.
  wine_ready() {
    mkdir -p "$WINEPREFIX"
    wine cmd /c exit >/dev/null 2>&1 || true
    timeout 30 wineserver -w || true
    if wineserver -p 2>/dev/null; then
      wine_servers_kept+=("$WINEPREFIX")
      # The services started now, with nothing of a test's to hold.
      wine cmd /c exit >/dev/null 2>&1 || true
    fi
  }
  # The two suites run at once, each in a prefix of its own: that neither
  # breaks the other is what shows that a run beside another Wine user
  # passes.
  beside_prefix="$logs/wine-beside"
  wine_ready
  WINEPREFIX=$beside_prefix wine_ready
  quiet cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
  quiet cmake --build build-windows -j "$jobs"
  # The tests of the built program through pipes and files, against abceval.exe:
  # in a folder of their own, so that the everyday build's ctest never runs
  # them against whatever abceval.exe was built last.
  quiet cmake -S . -B build-wine -DABCEVAL_TESTS=ON -DABCEVAL_WINDOWS_EXE="$PWD/build-windows/abceval.exe"
  quiet cmake --build build-wine -j "$jobs" --target program_tests_wine
  (
    export WINEPREFIX=$beside_prefix
    tail_lines=3 quiet ctest --test-dir build-wine --output-on-failure -j "$jobs" -R '^wine\.'
  ) &
  beside_pid=$!
  tail_lines=3 quiet ctest --test-dir build-windows --output-on-failure -j "$jobs"
  if ! wait "$beside_pid"; then
    beside_pid=""
    echo "failed: the tests of the built program under Wine, in $beside_prefix (the part's output: $part_log)"
    exit 1
  fi
  beside_pid=""
fi

wait_for_beside_parts

part "Downloads: the Windows ZIP, the DOS package, the source archive; unpacked and run"
# The tools of the Windows and DOS parts too, whose builds these come from.
if have x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres wine clang++ ld.lld dosbox Xvfb xdotool git groff \
  python3; then
  quiet cmake --build build-windows --target download
  quiet cmake --build build-dos --target download
  quiet cmake --build build --target source_archive
  version=$(sed -n 's/^project(abceval VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  ABCEVAL_VERSION=$version ABCEVAL_WINDOWS_BUILD=$PWD/build-windows ABCEVAL_DOS_BUILD=$PWD/build-dos \
    ABCEVAL_WINDOWS_ZIP=$PWD/build-windows/abceval-$version-windows-x86_64.zip \
    ABCEVAL_DOS_ZIP=$PWD/build-dos/ABCEVAL.ZIP ABCEVAL_SOURCE_ARCHIVE=$PWD/build/abceval-$version.tar.gz \
    tail_lines=3 quiet python3 tests/downloads_test.py -v
  ls -l build-windows/abceval-"$version"-windows-x86_64.zip build-dos/ABCEVAL.ZIP build/abceval-"$version".tar.gz |
    awk '{print $5, $9}'
fi

part "The release: by its one command from its source download, the same bytes as every platform's build"
# The release (cmake --workflow --preset release) made where a user makes it,
# from the source archive unpacked, stands in for a second build of every
# download: each must be the same bytes as the one a platform's build above
# made from the checkout (their SHA256SUMS lists), and dist/ must hold the
# one list of downloads, which the README's table names.
if have wine dosbox git groff cpack dpkg-shlibdeps x86_64-w64-mingw32-g++-posix clang++ ld.lld llvm-ar-14 wasm-opt npm \
  aarch64-linux-gnu-strip arm-linux-gnueabihf-strip diffoscope; then
  version=$(sed -n 's/^project(abceval VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  quiet cmake --build build --target source_archive
  release=$(mktemp -d)
  tail_lines=1 quiet tests/reproducible_test.sh "build/abceval-$version.tar.gz" "$release" build/SHA256SUMS \
    build-i386/SHA256SUMS build-aarch64/SHA256SUMS build-armhf/SHA256SUMS build-windows/SHA256SUMS \
    build-dos/SHA256SUMS build-web/SHA256SUMS
  quiet python3 tests/dist_test.py "$release"/a/second/user/abceval-"$version"/dist
  echo "its dist/ holds the $(grep -cv '^#' packaging/downloads.txt) downloads of packaging/downloads.txt and SHA256SUMS, nothing else"
  rm -rf "$release"
fi

# The sweeps were beside the downloads and the release too, which build
# only what they package and the release's own tree, none of what a sweep
# runs: waited for last of all but the documents' checks.
end_part passed
echo "== waiting for the sweeps and GCC's exhaustive checks in the background (${SECONDS} s in)"
take_cpu_time
cpu_before_sweeps=$cpu_now
collect "$sweeps_pid" "$logs/sweeps.status"
if [ "$collected_status" -ne 0 ]; then
  sweeps_pid=""
  # The log of the one that failed: the last one written.
  failed_log=$(ls -t "$sweeps_log" "$logs"/sweep-*.log 2>/dev/null | head -n 1)
  tail -n 60 "$failed_log"
  echo "failed: a sweep or an exhaustive check in the background (its whole output: $failed_log)"
  summary+=("failed in $((SECONDS - sweeps_start)) s: the sweeps and exhaustive checks in the background")
  exit 1
fi
sweeps_pid=""
# What they covered.
echo "build:"
sed 's/^[0-9]*: //' "$sweeps_log" | grep -E '^(threads:|roots|sampled|[0-9]+ failures|exhaustive:)'
for entry in "${deferred_sweeps[@]}"; do
  read -r dir samples <<<"$entry"
  echo "$dir:"
  sed 's/^[0-9]*: //' "$logs/sweep-$dir.log" | grep -E '^(threads:|roots|sampled|[0-9]+ failures)'
done
take_cpu_time
line="passed within $((SECONDS - sweeps_start)) s (timed to the wait), $((cpu_now - cpu_before_sweeps)) s of processor time: every sweep and GCC's exhaustive checks, beside the parts since"
echo "-- $line"
summary+=("$line")

part "Figures and documents: the sizes, options and folders the documents give, against what was built"
python3 tests/figures_test.py
tail_lines=1 quiet python3 tests/documents_test.py
tail_lines=1 quiet python3 tests/dist_test.py
