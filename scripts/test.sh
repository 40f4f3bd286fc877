#!/usr/bin/env bash
# Runs every test under Wine: installs what is missing, builds both architectures,
# then one CTest run over both build trees: the x86_64 tests in a 64-bit prefix and
# the i686 tests (names "wow64.…") with the 32-bit programs under WoW64. Extra
# arguments go to ctest (e.g. -L channel, -L wow64).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh"
cd "$root/build"
# One CTest scheduler for both trees, so that their shared locks (the address
# service's port) hold across them.
printf 'subdirs("x86_64" "i686")\n' > CTestTestfile.cmake
# No rerun: a test that fails once is a fault of the product or of the test.
ctest --output-on-failure --timeout 600 -j2 -LE bench "$@"
