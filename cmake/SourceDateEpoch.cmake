# cmake -DSOURCE_DIR=... -DOUTPUT=... -P SourceDateEpoch.cmake
# Writes the build's time (seconds since 1970, UTC) to OUTPUT: SOURCE_DATE_EPOCH when
# it is set, else the committer time of the sources' last commit. OUTPUT keeps its
# file time when the value is the same, so that nothing depending on it rebuilds.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  set(origin "SOURCE_DATE_EPOCH")
else()
  execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE epoch ERROR_VARIABLE git_error RESULT_VARIABLE git_status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(origin "git log -1 in ${SOURCE_DIR}")
  if(NOT git_status EQUAL 0)
    message(FATAL_ERROR "No build time: SOURCE_DATE_EPOCH is not set and ${origin} failed: ${git_error}")
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "No build time: ${origin} gave \"${epoch}\", not a count of seconds")
endif()
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${epoch}\n")
