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

# setsid: no controlling terminal, so the programs do not wait for a key.
setsid hyperfine --shell sh --warmup 50 --runs "$runs" --style basic --export-json "$work/times.json" \
  -n floor "$floor" -n cipher "$cipher" -n decipher "$decipher" -n "openssl enc" "$openssl" > "$work/hyperfine.log"

# Peak memory (maximum resident set size) of single runs, the median of 20.
for name in floor cipher openssl; do
  case $name in
    floor) cmd="$floor" ;; cipher) cmd="$cipher" ;; openssl) cmd="$openssl" ;;
  esac
  for _ in $(seq 20); do
    setsid /usr/bin/time -f %M -o "$work/rss" sh -c "exec $cmd"
    cat "$work/rss"
  done | sort -n | sed -n 10p > "$work/rss.$name"
done

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
r = {x["command"]: x for x in json.load(open(f"{work}/times.json"))["results"]}
med = {n: r[n]["median"] * 1e3 for n in r}
rss = {n: int(open(f"{work}/rss.{n}").read()) for n in ("floor", "cipher", "openssl")}
print(f"{'command':<12} {'median ms':>10} {'peak KiB':>9}")
for n, k in (("floor", "floor"), ("cipher", "cipher"), ("decipher", None), ("openssl enc", "openssl")):
    print(f"{n:<12} {med[n]:>10.3f} {rss[k] if k else '':>9}")
print(f"cipher / floor        {med['cipher'] / med['floor']:.2f}x  (goal: at most 1.10)")
print(f"decipher / floor      {med['decipher'] / med['floor']:.2f}x")
print(f"openssl enc / cipher  {med['openssl enc'] / med['cipher']:.2f}x  (goal: at least 3.5)")
print(f"peak memory cipher / floor  {rss['cipher'] / rss['floor']:.2f}x  (goal: at most 1.10)")
PY
