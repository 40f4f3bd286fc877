# libdeflate's decompressor and CRC-32, compiled from the libdeflate source package
# that scripts/setup.sh fetches: whole members are inflated with it in one call.
file(GLOB_RECURSE ORMVEX_LIBDEFLATE_DECOMPRESS "${ORMVEX_DEPS_DIR}/libdeflate/*/lib/deflate_decompress.c")
if(NOT ORMVEX_LIBDEFLATE_DECOMPRESS)
  message(FATAL_ERROR "libdeflate sources missing: run scripts/setup.sh first")
endif()
list(GET ORMVEX_LIBDEFLATE_DECOMPRESS 0 ORMVEX_LIBDEFLATE_DECOMPRESS)
get_filename_component(ORMVEX_LIBDEFLATE_LIB "${ORMVEX_LIBDEFLATE_DECOMPRESS}" DIRECTORY)
get_filename_component(ORMVEX_LIBDEFLATE_DIR "${ORMVEX_LIBDEFLATE_LIB}" DIRECTORY)

add_library(libdeflate STATIC
  ${ORMVEX_LIBDEFLATE_LIB}/deflate_decompress.c
  ${ORMVEX_LIBDEFLATE_LIB}/crc32.c
  ${ORMVEX_LIBDEFLATE_LIB}/utils.c
  ${ORMVEX_LIBDEFLATE_LIB}/x86/cpu_features.c)
target_include_directories(libdeflate SYSTEM PUBLIC ${ORMVEX_LIBDEFLATE_DIR})
# Fast code whatever the build type: this is the installer's one piece of data work.
target_compile_options(libdeflate PRIVATE -O2 -w)
