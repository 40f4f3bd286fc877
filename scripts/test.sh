#!/usr/bin/env bash
# Runs every test under Wine: installs what is missing, builds both architectures,
# then one CTest run over both build trees: the x86_64 tests in a 64-bit prefix and
# the i686 tests (names "wow64.…") with the 32-bit programs under WoW64. On a machine
# that cannot run 32-bit programs the run covers the x86_64 tree, and the i686 tree
# shows in CTest's summary as one skipped test with the reason. Extra arguments go to
# ctest (e.g. -L channel, -L wow64).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/tests/harness/wine-common.sh"
fallback=""
probe_wow64 || fallback="only the x86_64 tree runs, the 32-bit tree is skipped: $WOW64_REFUSAL"
[ -z "$fallback" ] || echo "test: $fallback"

bash "$root/scripts/build.sh"
cd "$root/build"
# One CTest scheduler for both trees, so that their shared locks (the address
# service's port) hold across them.
if [ -z "$fallback" ]; then
  printf 'subdirs("x86_64" "i686")\n' > CTestTestfile.cmake
else
  # The reason goes into a quoted shell word of CTest's file: plain characters only.
  reason=$(printf '%s' "$WOW64_REFUSAL" | tr -c 'A-Za-z0-9 ._:/()=-' ' ')
  cat > CTestTestfile.cmake <<EOF
subdirs("x86_64")
add_test(wow64.not_run "/bin/sh" "-c" "echo 'the 32-bit tree is not run: ${reason}'; exit 77")
set_tests_properties(wow64.not_run PROPERTIES SKIP_RETURN_CODE 77 LABELS "wow64")
EOF
fi
# No rerun: a test that fails once is a fault of the product or of the test.
status=0
ctest --output-on-failure --timeout 600 -j2 -LE bench "$@" || status=$?
[ -z "$fallback" ] || echo "test: $fallback"
exit "$status"
