#!/usr/bin/env bash
# Like wine-run.sh, but each call gets a fresh copy of the sandboxed template prefix,
# for tests that register services or change the registry. The copy's processes are
# ended and the copy is removed when the program exits.
# Usage: wine-fresh.sh --dir WINE_DIR PROGRAM [ARGS...]
set -u
[ "${1:-}" = "--dir" ] || { echo "usage: wine-fresh.sh --dir WINE_DIR PROGRAM [ARGS...]" >&2; exit 2; }
dir=$2
for a in "$@"; do   # listing the tests needs no fresh prefix
  [ "$a" = "--gtest_list_tests" ] && exec "$(dirname "$0")/wine-run.sh" "$@"
done
export ORMVEX_WINE_DIR=$dir; shift 2
. "$(dirname "$0")/wine-common.sh"
ensure_template || exit 1
ensure_display
mkdir -p "$ORMVEX_WINE_DIR/scenes"
scene=$(mktemp -d "$ORMVEX_WINE_DIR/scenes/scene.XXXXXX")
cp -a "$ORMVEX_WINE_DIR/template/." "$scene/"
export WINEPREFIX=$scene
# Drive S: is a real small volume (a tmpfs of 32 MiB) for the tests of full disks.
mount_small_volume "$scene"
export ORMVEX_SCENE_PREFIX=$scene   # lets a test look at the prefix from outside
boot_prefix "$scene"
program=$(stage_programs "$scene" "$1"); shift
# The output goes through a file: a Windows process that the test left behind would
# otherwise hold CTest's pipe open until the test times out.
output="$scene.out"
wine_env "$WINE64" "$program" "$@" >"$output" 2>&1
rc=$?
stop_prefix "$scene"
cat "$output"; rm -f "$output"
collect_screenshots "$scene"
unmount_small_volume "$scene"
rm -rf "$scene"
exit $rc
