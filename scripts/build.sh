#!/usr/bin/env bash
# Builds every program and test for x86_64 and i686; the programs land in dist/<arch>/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
jobs=$(nproc)
for arch in x86_64 i686; do
  build="$root/build/$arch"
  # The 32-bit installer carries the 64-bit engine stand-in, built just before.
  arch_args=()
  [ "$arch" = i686 ] && arch_args=(-DORMVEX_ENGINE_STANDIN="$root/build/x86_64/bin/ormvex.exe")
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" \
          -DCMAKE_BUILD_TYPE=Release "${arch_args[@]}" ${ORMVEX_CMAKE_ARGS:-} >/dev/null
  fi
  echo "build: $arch"
  log="$build/build.log"
  if ! cmake --build "$build" -j "$jobs" -- --no-print-directory >"$log" 2>&1; then
    grep -vE '^\[ *[0-9]+%\]' "$log" | tail -n 60 >&2
    echo "build: $arch failed (whole log: $log)" >&2
    exit 1
  fi
  grep -B2 -A6 'warning:' "$log" || true
done
echo "build: programs in $root/dist/"
