# cmake -DDIST=... -P DistChecksums.cmake
# Writes DIST/SHA256SUMS: the SHA-256 of every file in DIST's architecture folders,
# sorted by path, in the layout of sha256sum ("<hash>  x86_64/ormvexd.exe").
file(GLOB programs LIST_DIRECTORIES false RELATIVE ${DIST} ${DIST}/*/*)
list(SORT programs)
set(sums "")
foreach(program ${programs})
  file(SHA256 ${DIST}/${program} hash)
  string(APPEND sums "${hash}  ${program}\n")
endforeach()
file(CONFIGURE OUTPUT ${DIST}/SHA256SUMS CONTENT "${sums}" @ONLY)
