# ormvex_program(NAME [WINDOWED] SOURCES ... [LIBS ...] [OUTPUT_NAME name])
# A Windows program, signed when the build has a key (cmake/Signing.cmake) and then
# copied to dist/<arch>/ after each build.
function(ormvex_program name)
  cmake_parse_arguments(P "WINDOWED" "OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  if(P_WINDOWED)
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  if(P_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${P_OUTPUT_NAME})
  endif()
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  ormvex_sign_after_link(${name})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ORMVEX_DIST_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${name}> ${ORMVEX_DIST_DIR}/)
  set_property(GLOBAL APPEND PROPERTY ORMVEX_PROGRAMS ${name})
endfunction()

# dist/SHA256SUMS, after every program of this build tree is in dist/: one line per
# file of each architecture's folder, as `sha256sum -c` reads it from dist/.
function(ormvex_dist_checksums)
  get_property(programs GLOBAL PROPERTY ORMVEX_PROGRAMS)
  add_custom_target(dist_checksums ALL
    COMMAND ${CMAKE_COMMAND} -DDIST=${ORMVEX_DIST_ROOT} -P ${CMAKE_SOURCE_DIR}/cmake/DistChecksums.cmake
    COMMENT "Writing dist/SHA256SUMS"
    VERBATIM)
  add_dependencies(dist_checksums ${programs})
endfunction()
