#!/usr/bin/env bash
# Whole-run benchmark: what a person feels running one program for one block (process
# start, four table files, sixteen rounds, the dialogue printed), beside the floor, an
# empty C program linked statically, and `openssl enc -des-ecb` on the same block and
# key. Every program is started directly, in turn with the others (bench/wholerun.c);
# block and key come from a file, the output goes to /dev/null. Then the instructions
# of one run of each, counted by callgrind, which the machine's load does not change.
#
#   bench/whole-run.sh [BUILD] [ROUNDS] [SPAWNS]     (defaults: build, 10, 300)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-10}
spawns=${3:-300}
command -v openssl >/dev/null || { echo "whole-run: openssl is missing (Debian package openssl)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '0123456789abcdef\n133457799bbcdff1\n' > "$work/entry.txt"
printf '85e813540f0ab405\n133457799bbcdff1\n' > "$work/decipher.txt"
printf '\x01\x23\x45\x67\x89\xab\xcd\xef' > "$work/block.bin"
printf '\x85\xe8\x13\x54\x0f\x0a\xb4\x05' > "$work/expected.bin"
openssl=(openssl enc -des-ecb -nopad -K 133457799bbcdff1 -provider legacy -provider default
  -in "$work/block.bin" -out "$work/out.bin")

# The contenders must do what they are timed for.
cd "$build/bin"
./cipher < "$work/entry.txt" | grep -q 'Cipher hex: 8   5   e   8' || { echo "cipher gave a wrong result"; exit 1; }
"${openssl[@]}" && cmp -s "$work/out.bin" "$work/expected.bin" || { echo "openssl gave a wrong result"; exit 1; }

# Each comparison in pairs, the two programs started in turn.
echo "== whole runs in pairs: $rounds rounds of $spawns runs of each, in turn"
pair() {
  "$build/bench/wholerun" "$rounds" "$spawns" -- "$@" | tail -n +2
}
"$build/bench/wholerun" 1 1 -- floor /dev/null "$build/bench/floor" | head -1
pair floor /dev/null "$build/bench/floor" -- cipher "$work/entry.txt" ./cipher
pair floor /dev/null "$build/bench/floor" -- decipher "$work/decipher.txt" ./decipher
pair cipher "$work/entry.txt" ./cipher -- "openssl enc" /dev/null "${openssl[@]}"

if command -v valgrind >/dev/null; then
  echo "== instructions per run (callgrind)"
  count() {
    local name=$1 input=$2; shift 2
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" < "$input" > /dev/null 2> "$work/cg"
    printf '%-12s %9s\n' "$name" "$(sed -n 's/.*Collected : *//p; s/.*I *refs: *//p' "$work/cg" | head -1)"
  }
  count floor /dev/null "$build/bench/floor"
  count cipher "$work/entry.txt" ./cipher
  count decipher "$work/decipher.txt" ./decipher
fi
