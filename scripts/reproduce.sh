#!/usr/bin/env bash
# The reproducibility check: builds one commit (default: HEAD) twice, each time from
# a clean clone in its own folder, one build after the other, with a different time
# zone, locale and umask, then compares the two dist/ folders file by file. Prints the
# SHA-256 of every program and exits non-zero on any difference (or a file that only
# one build made). Uncommitted changes are not part of the check.
#
#   bash scripts/reproduce.sh [COMMIT]
#   bash scripts/reproduce.sh --compare    (compares the two builds of the last run again)
#
# ORMVEX_CMAKE_ARGS passes build settings to both builds, e.g. a signing key
# (-DORMVEX_SIGN_PKCS12=/abs/key.p12 -DORMVEX_SIGN_PASSWORD_FILE=/abs/pass.txt).
# The tests are not built: no program of dist/ depends on them. Both builds and their
# logs stay in build/reproduce/ until the next run, for a look at what differs (after
# a change inside one of them, `--compare` compares again without building).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
started=$(date +%s)
work="$root/build/reproduce"
# Two folders whose paths differ in length, so that a build path left in a program
# shifts bytes and cannot go unnoticed.
places=("$work/one" "$work/second/place-two")
zones=(UTC Asia/Shanghai)
locales=(C.UTF-8 zh_CN.UTF-8)
masks=(022 077)

# compare: the hash of every file of either dist/; 1 when any differs or is missing.
compare() {
  local one="${places[0]}/dist" two="${places[1]}/dist" differences=0 file a b
  for dist in "$one" "$two"; do
    [ -f "$dist/SHA256SUMS" ] || { echo "reproduce: $dist/SHA256SUMS missing: the build is incomplete" >&2; return 1; }
  done
  echo
  while IFS= read -r file; do
    a=$( [ -f "$one/$file" ] && sha256sum <"$one/$file" | cut -d' ' -f1 || echo missing)
    b=$( [ -f "$two/$file" ] && sha256sum <"$two/$file" | cut -d' ' -f1 || echo missing)
    if [ "$a" = "$b" ]; then
      printf '%s  %s\n' "$a" "$file"
    else
      printf 'DIFFERS  %s\n  build 1: %s\n  build 2: %s\n' "$file" "$a" "$b"
      differences=$((differences + 1))
    fi
  done < <( (cd "$one" && find . -type f; cd "$two" && find . -type f) | sed 's|^\./||' | LC_ALL=C sort -u)
  echo
  if [ "$differences" -gt 0 ]; then
    echo "reproduce: $differences file(s) differ; both builds are in $work" >&2
    return 1
  fi
}

if [ "${1:-}" = "--compare" ]; then
  compare && echo "reproduce: both builds in $work are byte-identical"
  exit
fi
commit=$(git -C "$root" rev-parse --verify "${1:-HEAD}^{commit}") || exit 2

if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "reproduce: uncommitted changes in $root are not part of the check" >&2
fi
echo "reproduce: commit $commit, built twice"
echo "reproduce: SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct "$commit") (from git log -1)}"

# The Debian packages and minizip's sources once, shared by both clones: they are the
# tools and third-party inputs of the build, not part of the commit.
bash "$root/scripts/setup.sh" >/dev/null || exit 1
deps="$(readlink -f "$root/.deps")"

rm -rf "$work"
for i in 0 1; do
  place="${places[$i]}"
  mkdir -p "$(dirname "$place")"
  if ! git clone -q --no-checkout "$root" "$place" || ! git -C "$place" checkout -q --detach "$commit"; then
    echo "reproduce: cannot check $commit out into $place (is it on a branch?)" >&2
    exit 2
  fi
  ln -s "$deps" "$place/.deps"
  build_started=$(date +%s)
  echo "reproduce: build $((i + 1)) in $place (TZ=${zones[$i]}, LC_ALL=${locales[$i]}, umask ${masks[$i]})"
  if ! (umask "${masks[$i]}" && cd "$place" &&
        env TZ="${zones[$i]}" LC_ALL="${locales[$i]}" \
            ORMVEX_CMAKE_ARGS="${ORMVEX_CMAKE_ARGS:-} -DORMVEX_BUILD_TESTS=OFF" \
            bash scripts/build.sh) >"$work/build-$((i + 1)).log" 2>&1; then
    tail -n 40 "$work/build-$((i + 1)).log" >&2
    echo "reproduce: build $((i + 1)) failed (whole log: $work/build-$((i + 1)).log)" >&2
    exit 1
  fi
  echo "reproduce: build $((i + 1)) took $(( $(date +%s) - build_started )) s"
done

compare; status=$?
echo "reproduce: $(( $(date +%s) - started )) s in all"
[ "$status" = 0 ] && echo "reproduce: both builds of $commit are byte-identical"
exit "$status"
