# Byte-identical programs from the same commit, whatever the folder and the hour of
# the build: an administrator can rebuild them and compare with what runs.

# Build folders differ between machines; the programs must not name them.
add_compile_options(
  $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>
  # Given last, so that it wins for the build tree that lies inside the sources.
  $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=build>)

# The linker would write the hour of the link into the PE header; no reader of ours
# needs it, so it stays zero.
add_link_options(-Wl,--no-insert-timestamp)

# Static libraries: members without times, owners or modes (ar's deterministic
# mode), in the order CMake lists the sources.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
endforeach()

# The one time a build may write into its output (the payload's member times, the
# signing time) is the commit's: SOURCE_DATE_EPOCH, else the time of `git log -1`.
# It is read on every build, so that a new commit reaches an existing build tree; the
# file changes only when the time does.
set(ORMVEX_SOURCE_DATE_EPOCH_FILE ${ORMVEX_GENERATED_DIR}/source_date_epoch.txt)
add_custom_target(source_date_epoch ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${ORMVEX_SOURCE_DATE_EPOCH_FILE}
          -P ${CMAKE_SOURCE_DIR}/cmake/SourceDateEpoch.cmake
  BYPRODUCTS ${ORMVEX_SOURCE_DATE_EPOCH_FILE}
  COMMENT "Reading the commit's time"
  VERBATIM)
