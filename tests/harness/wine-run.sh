#!/usr/bin/env bash
# CTest's emulator for Windows test programs: runs one program in this test run's
# shared prefix, with the target machines' code page and a private display.
# Usage: wine-run.sh --dir WINE_DIR PROGRAM [ARGS...]
set -u
[ "${1:-}" = "--dir" ] || { echo "usage: wine-run.sh --dir WINE_DIR PROGRAM [ARGS...]" >&2; exit 2; }
export ORMVEX_WINE_DIR=$2; shift 2
. "$(dirname "$0")/wine-common.sh"
ensure_run_prefix || exit 1
ensure_display
export WINEPREFIX="$ORMVEX_WINE_DIR/prefix"
boot_prefix "$WINEPREFIX"   # the wineserver stays alive between the tests of this run
program=$(stage_programs "$WINEPREFIX" "$1"); shift
# The output goes through a file: a Windows process that the test started and that
# lives on in the shared prefix would otherwise hold CTest's pipe open.
output=$(mktemp "$ORMVEX_WINE_DIR/run.XXXXXX.out")
wine_env "$WINE64" "$program" "$@" >"$output" 2>&1
rc=$?
cat "$output"; rm -f "$output"
exit $rc
