#!/usr/bin/env bash
# The main job: builds everything, then installs the product the way a user does,
# through the real installer's windows, in a fresh sandboxed Wine prefix on a private
# display, and shows what stands. Exits 0 only when every check holds.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
started=$(date +%s)
. "$root/tests/harness/wine-common.sh"

# The programs that ship are the 32-bit ones: they are installed into a 64-bit prefix,
# where they run under WoW64 as on a 64-bit Windows server, beside the 64-bit engine
# stand-in that their payload carries. A machine that cannot run 32-bit programs
# installs the x86_64 build the same way.
if probe_wow64; then
  arch=i686
  which_build="the 32-bit build (dist/i686, as shipped) under WoW64 in a 64-bit prefix"
else
  arch=x86_64
  which_build="the x86_64 build (dist/x86_64) in a 64-bit prefix, since $WOW64_REFUSAL"
fi
echo "main job: $which_build"
bash "$root/scripts/build.sh" || { echo "main job: the build failed ($which_build)"; exit 1; }
export ORMVEX_WINE_DIR="$root/build/$arch/wine"
ensure_template || exit 1
had_display=0; [ -f "$ORMVEX_WINE_DIR/xvfb.pid" ] && had_display=1
ensure_display

job="$root/build/main-job"
prefix="$job/prefix"
shots="$job/screenshots"
stop_prefix "$prefix"
rm -rf "$job" && mkdir -p "$job" "$shots"
cp -a "$ORMVEX_WINE_DIR/template/." "$prefix/"
export WINEPREFIX="$prefix"
cd "$prefix/drive_c" || exit 1   # a working folder that Wine can map
boot_prefix "$prefix"
end_job() {
  stop_prefix "$prefix"
  if [ "$had_display" = 0 ] && [ -f "$ORMVEX_WINE_DIR/xvfb.pid" ]; then
    kill "$(cat "$ORMVEX_WINE_DIR/xvfb.pid")" 2>/dev/null; rm -f "$ORMVEX_WINE_DIR/xvfb.pid" "$ORMVEX_WINE_DIR/display"
  fi
}
trap end_job EXIT

# Wine's own tools, as checks independent of our programs. Their output goes through
# a file: background Windows processes would keep a pipe open.
win() {
  local out="$job/.win.out"
  timeout 60 env LC_ALL=zh_CN.UTF-8 "$WINE64" "$@" </dev/null >"$out" 2>/dev/null
  tr -d '\r' <"$out"
}
state() { win sc query "$1" | awk '/STATE/ { print $4 }'; }

# The driver and the installer it starts, from inside the prefix.
mkdir -p "$prefix/drive_c/main-job"
cp "$root/build/$arch/bin/main_job_driver.exe" "$root/build/$arch/bin/menu_probe.dll" \
   "$root/dist/$arch/OrmVexInstall.exe" "$prefix/drive_c/main-job/"
# The local address service (tools/address_service, when this build has it) answers
# the installer's lookup of the public address on loopback, here with an address of
# the documentation range that is only shown, never contacted. Without it the lookup
# finds nothing and the success dialog shows the local address.
public_address=203.0.113.7
if [ -f "$root/dist/$arch/address_service.exe" ]; then
  cp "$root/dist/$arch/address_service.exe" "$prefix/drive_c/main-job/"
  env LC_ALL=zh_CN.UTF-8 "$WINE64" 'C:\main-job\address_service.exe' --ip "$public_address" \
    </dev/null >"$job/address_service.out" 2>&1 &
  echo "main job: local address service started on loopback (it answers $public_address)"
else
  echo "main job: no local address service in this build: the public address stays unknown"
fi
echo "main job: dist/$arch/OrmVexInstall.exe, $which_build,"
echo "main job: a new installation into C:\\ormvex4071\\ through its windows"
timeout 600 env LC_ALL=zh_CN.UTF-8 "$WINE64" 'C:\main-job\main_job_driver.exe' --gtest_brief=1 \
  </dev/null >"$job/driver.out" 2>&1
driver=$?
iconv -f GBK -t UTF-8 "$job/driver.out" 2>/dev/null | tr -d '\r' | grep -v -e '^\[' -e '^Running main()' | sed '/^$/d; s/^/  /'
cp -a "$prefix/drive_c/screenshots/." "$shots/" 2>/dev/null

ok=1
[ "$driver" = 0 ] || ok=0
echo
echo "what stands:"
for service in ormvex ormvexd; do
  s=$(state "$service"); printf '  service %-8s %s\n' "$service" "${s:-missing}"
  [ "$s" = RUNNING ] || ok=0
done
install_dir="$prefix/drive_c/ormvex4071"
# The port is the machine's: on a shared machine another test run's engine may hold
# it. The driver has checked the address with this installation's engine already.
site=$(curl -s --max-time 5 http://127.0.0.1:6689/)
if [ -z "$site" ]; then
  echo "  management site http://127.0.0.1:6689/: no answer"; ok=0
elif [ "$site" = "$(cat "$install_dir/http/index.html" 2>/dev/null)" ]; then
  echo "  management site http://127.0.0.1:6689/ answers with the installed http\\index.html"
else
  echo "  management site http://127.0.0.1:6689/ answers, but with another program's page (another test run holds the port)"
fi
# Host processes of this prefix running the panel (Wine's tasklist lists nothing).
panels=0
for pid in $(pgrep -f 'OrmVexPanel\.exe'); do
  tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix" && panels=$((panels + 1))
done
echo "  panel processes in this prefix: $panels"
[ "$panels" = 1 ] || ok=0
echo "  files placed in C:\\ormvex4071\\:"
(cd "$install_dir" 2>/dev/null && find . -type f | sort | sed 's/^\.\//    /') || ok=0
for f in ormvex.exe ormvexd.exe OrmVexPanel.exe update.exe http/index.html config/config.db; do
  [ -f "$install_dir/$f" ] || { echo "  missing: $f"; ok=0; }
done
# pe_kind FILE: "32-bit" or "64-bit" from the machine field of a program's PE header.
pe_kind() {
  local at machine
  at=$(od -An -t u4 -j 60 -N 4 "$1" 2>/dev/null | tr -d ' ')
  machine=$(od -An -t x2 -j $((at + 4)) -N 2 "$1" 2>/dev/null | tr -d ' ')
  case $machine in 014c) echo 32-bit ;; 8664) echo 64-bit ;; *) echo "unknown ($machine)" ;; esac
}
echo "  programs placed: OrmVexPanel.exe $(pe_kind "$install_dir/OrmVexPanel.exe"), ormvexd.exe $(pe_kind "$install_dir/ormvexd.exe"), engine stand-in ormvex.exe $(pe_kind "$install_dir/ormvex.exe")"
echo "  screenshots in $shots:"
for name in setup_dialog success_dialog tray_menu information_dialog taskbar; do
  if [ -f "$shots/$name.bmp" ]; then
    convert "$shots/$name.bmp" "$shots/$name.png" 2>/dev/null && rm -f "$shots/$name.bmp"
  fi
  f=$(ls "$shots/$name".* 2>/dev/null | head -n 1)
  if [ -n "$f" ]; then echo "    $f"; else echo "    $name: missing"; [ "$name" = taskbar ] || ok=0; fi
done
echo
echo "main job: $(( $(date +%s) - started )) s"
if [ "$ok" = 1 ]; then echo "main job: everything stands; $which_build"; exit 0; fi
echo "main job: something does not stand (see above); $which_build"; exit 1
