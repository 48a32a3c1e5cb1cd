#!/usr/bin/env bash
# Whole-run benchmark: what a person feels running one program for one block (process
# start, four table files, sixteen rounds, the dialogue printed), side by side with
# `openssl enc -des-ecb` on the same block and key, and with the floor, an empty C
# program statically linked. Block and key are piped in; no terminal.
#
#   bench/whole-run.sh [BUILD] [RUNS]     (defaults: build, 2000)
#
# Prints the medians, the ratios from the same hyperfine run and the peak memory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-2000}
for tool in hyperfine openssl python3; do
  command -v "$tool" >/dev/null || { echo "whole-run: $tool is missing (Debian package $tool)"; exit 77; }
done
[ -n "$(command -v /usr/bin/time)" ] || { echo "whole-run: /usr/bin/time is missing (Debian package time)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '0123456789abcdef\n133457799bbcdff1\n' > "$work/entry.txt"
printf '\x01\x23\x45\x67\x89\xab\xcd\xef' > "$work/block.bin"
printf '\x85\xe8\x13\x54\x0f\x0a\xb4\x05' > "$work/expected.bin"
printf '85e813540f0ab405\n133457799bbcdff1\n' > "$work/decipher.txt"

floor="$build/bench/floor"
cipher="$build/bin/cipher < $work/entry.txt > /dev/null"
decipher="$build/bin/decipher < $work/decipher.txt > /dev/null"
openssl="openssl enc -des-ecb -nopad -K 133457799bbcdff1 -provider legacy -provider default -in $work/block.bin -out $work/out.bin"

# The contenders must do what they are timed for.
cd "$build/bin"
setsid sh -c "$build/bin/cipher < $work/entry.txt" | grep -q 'Cipher hex: 8   5   e   8' || { echo "cipher gave a wrong result"; exit 1; }
sh -c "$openssl" && cmp -s "$work/out.bin" "$work/expected.bin" || { echo "openssl gave a wrong result"; exit 1; }

# This machine's load changes over seconds, so the runs are made in ten rounds, each
# timing all four commands; the figures are the medians over the rounds, and each
# ratio is the median of the rounds' ratios. setsid: no controlling terminal, so the
# programs do not wait for a key.
for round in $(seq 10); do
  setsid hyperfine --shell sh --warmup 20 --runs "$(( (runs + 9) / 10 ))" --style none \
    --export-json "$work/times.$round.json" \
    -n floor "$floor" -n cipher "$cipher" -n decipher "$decipher" -n "openssl enc" "$openssl" > /dev/null
done

# Peak memory (maximum resident set size) of single runs, the median of 21; the
# programs are started by time itself, with no shell in between.
peak() {
  local name=$1; shift
  for _ in $(seq 21); do
    setsid /usr/bin/time -f %M -o "$work/rss" "$@" < "$work/entry.txt" > /dev/null
    cat "$work/rss"
  done | sort -n | sed -n 11p > "$work/rss.$name"
}
peak floor "$floor"
peak cipher "$build/bin/cipher"
peak openssl $openssl

python3 - "$work" <<'PY'
import json, statistics, sys
work = sys.argv[1]
rounds = []
for k in range(1, 11):
    r = json.load(open(f"{work}/times.{k}.json"))["results"]
    rounds.append({x["command"]: x["median"] * 1e3 for x in r})
med = {n: statistics.median(r[n] for r in rounds) for n in rounds[0]}
def ratio(a, b):
    # hyperfine subtracts the shell's start-up; in a very short run a time can come out 0.
    rs = [r[a] / r[b] for r in rounds if r[b] > 0]
    return statistics.median(rs) if rs else float("nan")
rss = {n: int(open(f"{work}/rss.{n}").read()) for n in ("floor", "cipher", "openssl")}
print(f"{'command':<12} {'median ms':>10} {'peak KiB':>9}")
for n, k in (("floor", "floor"), ("cipher", "cipher"), ("decipher", None), ("openssl enc", "openssl")):
    print(f"{n:<12} {med[n]:>10.3f} {rss[k] if k else '':>9}")
print(f"cipher / floor        {ratio('cipher', 'floor'):.2f}x  (goal: at most 1.10)")
print(f"decipher / floor      {ratio('decipher', 'floor'):.2f}x")
print(f"openssl enc / cipher  {ratio('openssl enc', 'cipher'):.2f}x  (goal: at least 3.5)")
print(f"peak memory cipher / floor  {rss['cipher'] / rss['floor']:.2f}x  (goal: at most 1.10)")
PY
