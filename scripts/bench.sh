#!/usr/bin/env bash
# The benchmark command: builds, runs every test labelled "bench" one at a time (so
# that no benchmark measures another) and prints tables of medians and spreads,
# gathered from the "BENCH <figure> name=value ..." lines the benchmarks print.
# Extra arguments go to ctest (e.g. -R Upgrade). Both builds are measured, a table
# each; the whole output: build/bench-<arch>.log.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/tests/harness/wine-common.sh"
# A machine that cannot run 32-bit programs measures the x86_64 build only.
arches=(x86_64 i686)
which_builds="both builds"
if ! probe_wow64; then
  arches=(x86_64)
  which_builds="the x86_64 build only, since $WOW64_REFUSAL"
fi
echo "bench: $which_builds"
bash "$root/scripts/build.sh" || exit 1
started=$(date +%s)
status=0

# value FIGURE NAME: the last reported value in $log, or "-" when that benchmark did not report.
value() {
  local v
  v=$(tr -d '\r' <"$log" | grep -a -o "BENCH $1 .*" | tail -n 1 | tr ' ' '\n' | sed -n "s/^$2=//p")
  echo "${v:--}"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }
row() { printf '%-52s %10s  %s\n' "$1" "$2" "$3"; }

table() {
  echo
  row "measurement" "median" "spread"
  row "payload unpacking (150 MB): ours, under Wine" "$(value unpack_ours_s median) s" \
      "$(value unpack_ours_s min) .. $(value unpack_ours_s max) s; $(value unpack_threads workers) threads"
  row "  Info-ZIP unzip, same archive, native" "$(value unpack_infozip_s median) s" \
      "$(value unpack_infozip_s min) .. $(value unpack_infozip_s max) s"
  row "  plain minizip loop, same archive, under Wine" "$(value unpack_loop_s median) s" \
      "$(value unpack_loop_s min) .. $(value unpack_loop_s max) s"
  row "  ratio ours / native unzip (target 1.0 at most)" "$(ratio "$(value unpack_ours_s median)" "$(value unpack_infozip_s median)")" \
      "ours / plain loop $(ratio "$(value unpack_ours_s median)" "$(value unpack_loop_s median)")"
  row "payload unpacking and placing, less prescribed waits" "$(value unpack_place_net_s median) s" \
      "$(value unpack_place_net_s min) .. $(value unpack_place_net_s max) s; / plain loop $(ratio "$(value unpack_place_net_s median)" "$(value unpack_loop_s median)") (target 1.2 at most)"
  row "  where an unpacking's time goes: directory" "$(value unpack_profile directory_s) s" \
      "zlib inflate+CRC $(value unpack_profile zlib_inflate_s) s (CRC $(value unpack_profile zlib_crc_s) s); libdeflate inflate $(value unpack_profile libdeflate_inflate_s) s, CRC $(value unpack_profile libdeflate_crc_s) s"
  row "  files made and closed: empty, written" "$(value unpack_profile files_empty_s) s" \
      "$(value unpack_profile files_written_s) s (one thread, one pass)"
  row "channel round trip (200 commands)" "$(value channel_ms median) ms" \
      "99th percentile $(value channel_ms p99) ms, $(value channel_ms min) .. $(value channel_ms max) ms"
  row "watchdog recovery after an engine stop (20 trials)" "$(value recovery_s median) s" \
      "worst $(value recovery_s max) s, best $(value recovery_s min) s"
  row "panel resident 60 s: CPU, working set" "$(value panel_cost cpu_ms) ms" \
      "$(value panel_cost working_set_mib) MiB (one run)"
  row "watchdog 60 s, engine running: CPU, working set" "$(value watchdog_cost cpu_ms) ms" \
      "$(value watchdog_cost working_set_mib) MiB (one run)"
  row "unattended upgrade, 200 MB payload, less waits" "$(value upgrade_s median) s" \
      "$(value upgrade_s min) .. $(value upgrade_s max) s (5 runs; target 3 s at most)"
}

# Both builds, one after the other (never side by side: one would measure the other).
for arch in "${arches[@]}"; do
  log="$root/build/bench-$arch.log"
  (cd "$root/build/$arch" && ctest -L bench -V --timeout 2400 "$@") >"$log" 2>&1 || status=$?
  echo
  case $arch in
    x86_64) echo "x86_64 build, 64-bit prefix:" ;;
    i686) echo "i686 build (the programs that ship), under WoW64 in a 64-bit prefix:" ;;
  esac
  table
done
echo
echo "bench: $(( $(date +%s) - started )) s; every line of output in build/bench-<arch>.log; $which_builds"
[ "$status" = 0 ] || echo "bench: some benchmark failed (ctest status $status); see build/bench-<arch>.log" >&2
exit "$status"
