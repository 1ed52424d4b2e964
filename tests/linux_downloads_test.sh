#!/usr/bin/env bash
# The two Linux downloads of one build, as a user gets them: its Debian
# package and its static tarball, each made by its target
# (cmake --build BUILD --target deb tarball).
#
# The package: the program, its manual page, copyright and changelog where
# Debian keeps them; labelled with the architecture its program is built
# for; its dependency the one the program needs (for the build machine's own
# architecture, the rule used for the others must agree with
# dpkg-shlibdeps); no lintian error or warning; and its program, unpacked,
# runs. The tarball: one folder holding the program, the manual page and the
# licence, owned by root with the usual modes; the program linked statically
# for the same processor, running in a root that holds nothing else, and
# passing the tests of the built program (on a terminal too, where it runs
# without an emulator). Both are listed in the build's SHA256SUMS.
#
# Usage: tests/linux_downloads_test.sh BUILD [QEMU LIBRARIES]
#   QEMU       qemu-user for the build's processor, when this machine cannot
#              run its programs itself
#   LIBRARIES  the folder holding that processor's libraries, for the
#              package's dynamically linked program
set -euo pipefail
root_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$1
qemu=${2:-}
libraries=${3:-}
version=$(sed -n 's/^project(abceval VERSION \([0-9.]*\).*/\1/p' "$root_dir/CMakeLists.txt")
want=$(printf 'enter the values for a,b,c:22.000000\n7.937254\n14.062746')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# The one file matching a pattern in the build folder.
only() {
  local found=("$build"/$1)
  [ "${#found[@]}" -eq 1 ] && [ -f "${found[0]}" ] || fail "not exactly one $1 in $build: ${found[*]}"
  echo "${found[0]}"
}

# What a program is built for, as "Debian-architecture processor", from its
# ELF header: its class, machine and, on 32-bit ARM, its float ABI.
target_of() {
  local header
  header=$(readelf --file-header "$1")
  case "$(sed -n 's/^ *Class: *//p' <<<"$header") $(sed -n 's/^ *Machine: *//p' <<<"$header")" in
    "ELF64 Advanced Micro Devices X86-64") echo "amd64 x86_64" ;;
    "ELF32 Intel 80386") echo "i386 i386" ;;
    "ELF64 AArch64") echo "arm64 aarch64" ;;
    "ELF32 ARM")
      grep -q 'hard-float ABI' <<<"$header" || fail "$1: 32-bit ARM, but not for the hard-float ABI"
      echo "armhf armhf"
      ;;
    *) fail "$1: a program for no processor this project ships: $header" ;;
  esac
}

# The program on "1 2 3", by the emulator with its arguments when one is
# given; what it printed must be the three results.
runs() {
  local what=$1
  shift
  local got
  got=$(printf '1 2 3\n' | "$@") || fail "$what: exit status $?"
  [ "$got" = "$want" ] || fail "$what printed: $got"
  echo "$what printed the expected lines"
}

# Runs a program of the build's processor: by the emulator where there is
# one, with ROOT as the root it loads libraries from, and otherwise itself.
#   on_target ROOT PROGRAM [ARGUMENTS...]
on_target() {
  local root=$1
  shift
  if [ -n "$qemu" ]; then
    # With huge pages off, for the peak resident sizes the program's tests
    # compare (tests/without_huge_pages.py tells why).
    QEMU_LD_PREFIX=$root python3 "$root_dir/tests/without_huge_pages.py" "$qemu" "$@"
  else
    "$@"
  fi
}
by_emulator=${qemu:+, by $(basename "$qemu")}

deb=$(only "abceval_${version}_*.deb")
tarball=$(only "abceval-$version-linux-*.tar.gz")

# The Debian package.
package=$work/package
dpkg-deb -x "$deb" "$package"
for file in usr/bin/abceval usr/share/man/man1/abceval.1.gz usr/share/doc/abceval/copyright \
  usr/share/doc/abceval/changelog.gz; do
  [ -f "$package/$file" ] || fail "$deb holds no $file"
done
gzip -dc "$package/usr/share/man/man1/abceval.1.gz" | cmp -s - "$build/abceval.1" ||
  fail "the manual page in $deb is not the build's"
read -r architecture processor <<<"$(target_of "$package/usr/bin/abceval")"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$architecture" ] ||
  fail "$deb is labelled $(dpkg-deb -f "$deb" Architecture) around a program for $architecture"
[ "$(basename "$deb")" = "abceval_${version}_$architecture.deb" ] || fail "$deb: not named for $architecture"
depends=$(dpkg-deb -f "$deb" Depends)
rule=$(cmake -DPROGRAM="$package/usr/bin/abceval" -DREADELF=readelf -P "$root_dir/cmake/debian_depends.cmake")
[ "$depends" = "$rule" ] || fail "$deb depends on '$depends'; its program needs '$rule'"
if [ "$architecture" = "$(dpkg --print-architecture)" ]; then
  mkdir -p "$work/shlibdeps/debian"
  printf 'Source: abceval\n\nPackage: abceval\nArchitecture: any\n' >"$work/shlibdeps/debian/control"
  shlibdeps=$(cd "$work/shlibdeps" && dpkg-shlibdeps -O "$package/usr/bin/abceval" 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')
  [ "$shlibdeps" = "$rule" ] || fail "dpkg-shlibdeps gives '$shlibdeps', the rule for other architectures '$rule'"
  echo "dependency: $depends, as dpkg-shlibdeps works it out"
else
  echo "dependency: $depends"
fi
if command -v lintian >/dev/null 2>&1; then
  lintian_log=$(lintian --fail-on error,warning "$deb" 2>&1) || {
    printf '%s\n' "$lintian_log"
    fail "lintian found faults in $deb"
  }
  echo "lintian: no errors or warnings in $(basename "$deb")"
  # Each informational tag left is one that docs/building.md explains.
  for tag in $(lintian -I "$deb" 2>/dev/null | sed -n 's/^I: [^ ]* \([a-z0-9-]*\).*/\1/p' | sort -u); do
    grep -qF -- "- \`$tag\`:" "$root_dir/docs/building.md" || fail "lintian -I tags $deb with $tag, which docs/building.md does not explain"
    echo "lintian -I: $tag, explained in docs/building.md"
  done
fi
runs "the packaged program ($architecture$by_emulator)" on_target "$libraries" "$package/usr/bin/abceval"

# The static tarball.
folder=abceval-$version-linux-$processor
[ "$(basename "$tarball")" = "$folder.tar.gz" ] || fail "$tarball holds a program for $processor"
listing=$(tar -tvzf "$tarball" | awk '{print $1, $2, $6}' | LC_ALL=C sort)
expected=$(printf '%s\n' "drwxr-xr-x root/root $folder/" "-rw-r--r-- root/root $folder/LICENSE" \
  "-rwxr-xr-x root/root $folder/abceval" "-rw-r--r-- root/root $folder/abceval.1" | LC_ALL=C sort)
[ "$listing" = "$expected" ] || fail "$tarball holds:
$listing
rather than:
$expected"
tar -xzf "$tarball" -C "$work"
program=$work/$folder/abceval
cmp -s "$work/$folder/abceval.1" "$build/abceval.1" || fail "$folder/abceval.1 is not the manual page"
cmp -s "$work/$folder/LICENSE" "$root_dir/LICENSE" || fail "$folder/LICENSE is not the licence"
[ "$(target_of "$program")" = "$architecture $processor" ] || fail "$folder/abceval is for $(target_of "$program")"
! readelf --program-headers "$program" | grep -q INTERP || fail "$folder/abceval asks for a dynamic loader"
readelf --dynamic "$program" | grep -q 'no dynamic section' || fail "$folder/abceval is linked dynamically"
# A root holding only the program: it can load nothing from the system.
empty=$work/empty-root
mkdir "$empty"
cp "$program" "$empty/abceval"
if [ -n "$qemu" ]; then
  # The emulator's library root is the empty one too.
  runs "$folder/abceval, in an empty root$by_emulator" on_target "$empty" "$empty/abceval"
else
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(unshare --map-root-user)
  runs "$folder/abceval, alone in a chroot" "${as_root[@]}" chroot "$empty" /abceval
fi
# The tests of the built program, through pipes and files, and on a
# terminal where no emulator is needed, against the unpacked program.
tests_log=$work/program_tests.log
# Its help names the manual page beside it.
ABCEVAL_PROGRAM=$program ABCEVAL_MANUAL_LINE="The manual: man ./abceval.1, in the folder of this program" \
  on_target "$libraries" "$build/tests/program_tests" >"$tests_log" 2>&1 || {
  tail -n 40 "$tests_log"
  fail "the tests of the built program, against $folder/abceval"
}
echo "$folder/abceval: $(grep -o '[0-9]* tests from [0-9]* test suites ran' "$tests_log"), all passed"

# Both listed in SHA256SUMS, with the sums they have.
for file in "$deb" "$tarball"; do
  line=$(grep "  $(basename "$file")\$" "$build/SHA256SUMS") || fail "$(basename "$file") is not in SHA256SUMS"
  (cd "$build" && sha256sum --quiet -c - <<<"$line") || fail "$(basename "$file"): its sum in SHA256SUMS is wrong"
done
echo "SHA256SUMS lists $(basename "$deb") and $(basename "$tarball") with their sums"
