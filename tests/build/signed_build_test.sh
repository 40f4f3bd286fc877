#!/usr/bin/env bash
# A signed build, checked the way an administrator checks one: a throw-away
# certificate authority and code-signing certificate (openssl), both architectures
# built with them into trees of their own, then every program of dist/ and every
# program taken out of each installer's payload verified with `osslsigncode verify`
# against that authority.
#
#   signed_build_test.sh SOURCE_DIR WORK_DIR
#
# The build trees in WORK_DIR are kept between runs to save compiling, but every
# program is removed before the build, so that each run links, signs and packs them
# all anew with the new certificate.
set -uo pipefail
source_dir="$1"
work="$2"
keys="$work/keys"
dist="$work/dist"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# How long the throw-away certificates live; the test only needs them for its run.
readonly kCertificateDays=2

make_keys() (
  rm -rf "$keys" && mkdir -p "$keys" && cd "$keys" || exit 1
  cat >extensions.cnf <<'EOF'
[signer]
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
EOF
  for ca in ca other-ca; do
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$ca.key" -out "$ca.pem" -days $kCertificateDays \
      -subj "/CN=OrmVex test $ca" -addext basicConstraints=critical,CA:TRUE \
      -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null || exit 1
  done
  openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj "/CN=OrmVex test signer" \
    2>/dev/null || exit 1
  openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out signer.pem \
    -days $kCertificateDays -extfile extensions.cnf -extensions signer 2>/dev/null || exit 1
  # A password with a space and a line end, as a packager's file may well have.
  printf 'throw away pass\n' >password.txt
  openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -out signer.p12 \
    -passout file:password.txt || exit 1
)

build_signed() {
  local arch="$1" tree="$work/$arch" arch_args=()
  # As scripts/build.sh does: the 32-bit installer carries the 64-bit engine stand-in.
  [ "$arch" = i686 ] && arch_args=(-DORMVEX_ENGINE_STANDIN="$work/x86_64/bin/ormvex.exe")
  cmake -S "$source_dir" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DORMVEX_BUILD_TESTS=OFF -DORMVEX_DIST_ROOT="$dist" "${arch_args[@]}" \
    -DORMVEX_SIGN_PKCS12="$keys/signer.p12" -DORMVEX_SIGN_PASSWORD_FILE="$keys/password.txt" \
    >"$work/configure-$arch.log" 2>&1 || { cat "$work/configure-$arch.log"; return 1; }
  rm -f "$tree"/bin/*.exe
  cmake --build "$tree" -j 2 >"$work/build-$arch.log" 2>&1 || { tail -n 40 "$work/build-$arch.log"; return 1; }
}

# verify PROGRAM [AUTHORITY]: osslsigncode's verdict; its whole output in WORK_DIR.
verify() {
  osslsigncode verify -CAfile "${2:-$keys/ca.pem}" -in "$1" >"$work/verify.out" 2>&1
}

check_signed() {
  local program="$1" what="$2"
  if ! verify "$program" || ! grep -q "Signature verification: ok" "$work/verify.out"; then
    fail "$what: not signed by the test authority"; sed 's/^/    /' "$work/verify.out" | tail -n 8
  elif ! grep -q "Signing time: $signing_time" "$work/verify.out"; then
    fail "$what: signing time is not the commit's ($signing_time): $(grep 'Signing time' "$work/verify.out")"
  else
    echo "ok: $what"
  fi
}

started=$(date +%s)
mkdir -p "$work"
make_keys || { echo "FAILED: making the test certificates"; exit 1; }
rm -rf "$dist"
for arch in x86_64 i686; do
  build_started=$(date +%s)
  build_signed "$arch" || { echo "FAILED: the signed $arch build"; exit 1; }
  echo "signed $arch build: $(( $(date +%s) - build_started )) s"
done
epoch=$(tr -d '\n' <"$work/x86_64/generated/source_date_epoch.txt")
# osslsigncode prints the time as OpenSSL does: "Dec  2 15:04:03 2026 GMT".
signing_time=$(LC_ALL=C date -u -d "@$epoch" '+%b %e %H:%M:%S %Y GMT')

# Every program of both architectures, as dist/ holds them and SHA256SUMS lists them.
programs=0
for arch in x86_64 i686; do
  for program in "$dist/$arch"/*.exe; do
    [ -f "$program" ] || continue
    check_signed "$program" "dist/$arch/${program##*/}"
    programs=$((programs + 1))
  done
  grep -q "  $arch/OrmVexInstall.exe\$" "$dist/SHA256SUMS" || fail "dist/SHA256SUMS has no $arch/OrmVexInstall.exe"
done
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "dist/SHA256SUMS does not match dist/"
# Five programs of the product and the address service of development per architecture.
[ "$programs" -ge 12 ] || fail "only $programs programs in $dist"

# The programs the installers place: out of each installer's own payload resource.
for arch in x86_64 i686; do
  unpacked="$work/payload-$arch"
  rm -rf "$unpacked" && mkdir -p "$unpacked"
  python3 "$source_dir/tests/build/installer_payload.py" "$dist/$arch/OrmVexInstall.exe" "$unpacked.zip" &&
    python3 -m zipfile -e "$unpacked.zip" "$unpacked" || fail "$arch: no payload in the installer"
  placed=0
  for name in OrmVexPanel.exe ormvexd.exe ormvex.exe update.exe; do
    if [ ! -f "$unpacked/$name" ]; then
      fail "$arch payload: $name missing"; continue
    fi
    check_signed "$unpacked/$name" "$arch payload: $name"
    from="$arch"; [ "$name" = ormvex.exe ] && from=x86_64
    cmp -s "$unpacked/$name" "$dist/$from/$name" || fail "$arch payload: $name differs from dist/$from/$name"
    placed=$((placed + 1))
  done
  [ "$placed" = 4 ] || fail "$arch payload: $placed of 4 programs"
done

# The verdicts above mean something: another authority does not vouch for them.
if verify "$dist/x86_64/ormvexd.exe" "$keys/other-ca.pem"; then
  fail "ormvexd.exe verified against an authority that did not sign it"
else
  echo "ok: another authority refuses dist/x86_64/ormvexd.exe"
fi

# A signed build is reproducible: the signature of a program at the commit's time is
# the same bytes when the program is signed again.
resigned="$work/resigned"
rm -rf "$resigned" && mkdir -p "$resigned"
osslsigncode remove-signature -in "$dist/x86_64/ormvexd.exe" -out "$resigned/unsigned.exe" >/dev/null &&
  osslsigncode sign -pkcs12 "$keys/signer.p12" -readpass "$keys/password.txt" -h sha256 -time "$epoch" \
    -in "$resigned/unsigned.exe" -out "$resigned/ormvexd.exe" >/dev/null || fail "signing ormvexd.exe again"
if cmp -s "$resigned/ormvexd.exe" "$dist/x86_64/ormvexd.exe"; then
  echo "ok: signed again at the commit's time, ormvexd.exe is byte-identical"
else
  fail "ormvexd.exe signed again at the commit's time differs from the build's"
fi

echo "signed build test: $(( $(date +%s) - started )) s, $failures failure(s)"
[ "$failures" = 0 ]
