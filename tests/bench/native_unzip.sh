#!/usr/bin/env bash
# Native Info-ZIP unzip of the benchmark payload, the median of five runs. The median
# is also left beside the payload (native_unzip_s.txt), where the unpacking benchmark
# reads it for its bound.
set -eu
runs=5
times=()
for _ in $(seq "$runs"); do
  d=$(mktemp -d)
  s=$(date +%s%N); unzip -q -o "$1" -d "$d"; e=$(date +%s%N)
  rm -rf "$d"
  times+=($(( (e - s) / 1000000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
s() { awk -v m="$1" 'BEGIN { printf "%.2f", m / 1000 }'; }
median=$(s "${sorted[$(( runs / 2 ))]}")
echo "unpack bench: native Info-ZIP unzip $median s"
echo "BENCH unpack_infozip_s median=$median min=$(s "${sorted[0]}") max=$(s "${sorted[$(( runs - 1 ))]}")"
echo "$median" > "$(dirname "$1")/native_unzip_s.txt"
