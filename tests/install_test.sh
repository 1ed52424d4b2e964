#!/bin/sh
# The install layout: program in bin/, manual page (compressed) in
# share/man/man1/, copyright in share/doc/abceval/, under the prefix and
# below DESTDIR. Usage: install_test.sh BUILD_DIR
# [EMULATOR ARGS...], the emulator for a program built for another processor.
set -eu
build=$1
shift
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /opt/abceval >/dev/null
test -x "$root/opt/abceval/bin/abceval" || { echo "no bin/abceval"; exit 1; }
test -f "$root/opt/abceval/share/man/man1/abceval.1.gz" || { echo "no share/man/man1/abceval.1.gz"; exit 1; }
gzip -dc "$root/opt/abceval/share/man/man1/abceval.1.gz" | cmp -s - "$build/abceval.1" ||
  { echo "abceval.1.gz is not the manual page"; exit 1; }
test -f "$root/opt/abceval/share/doc/abceval/copyright" || { echo "no share/doc/abceval/copyright"; exit 1; }
out=$(printf '1 2 3\n' | "$@" "$root/opt/abceval/bin/abceval")
test "$out" = "$(printf 'enter the values for a,b,c:22.000000\n7.937254\n14.062746')" || { echo "installed program printed: $out"; exit 1; }
echo "installed under DESTDIR: bin/abceval, share/man/man1/abceval.1.gz, share/doc/abceval/copyright"
