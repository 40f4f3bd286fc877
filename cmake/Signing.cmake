# Authenticode signing with osslsigncode, when the build settings name a key. Every
# program is signed right after its link, before it is packed into the installer's
# payload or copied to dist/; the installer, which carries that payload, is therefore
# signed last. Without the settings nothing is signed and no program changes.
set(ORMVEX_SIGN_PKCS12 "" CACHE FILEPATH
    "PKCS#12 file with the code-signing certificate and its key; empty: programs are not signed")
set(ORMVEX_SIGN_PASSWORD_FILE "" CACHE FILEPATH
    "File holding the password of ORMVEX_SIGN_PKCS12 (a final line end is ignored)")

set(ORMVEX_SIGNING OFF)
if(ORMVEX_SIGN_PKCS12 OR ORMVEX_SIGN_PASSWORD_FILE)
  if(NOT ORMVEX_SIGN_PKCS12 OR NOT ORMVEX_SIGN_PASSWORD_FILE)
    message(FATAL_ERROR "Signing needs both ORMVEX_SIGN_PKCS12 and ORMVEX_SIGN_PASSWORD_FILE")
  endif()
  foreach(file ${ORMVEX_SIGN_PKCS12} ${ORMVEX_SIGN_PASSWORD_FILE})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "Signing: ${file} does not exist")
    endif()
  endforeach()
  find_program(ORMVEX_OSSLSIGNCODE osslsigncode REQUIRED)
  set(ORMVEX_SIGNING ON)
  message(STATUS "Programs are signed with ${ORMVEX_SIGN_PKCS12}")
endif()

# ormvex_sign_after_link(TARGET): signs the target's program in place after each link.
function(ormvex_sign_after_link name)
  if(NOT ORMVEX_SIGNING)
    return()
  endif()
  add_dependencies(${name} source_date_epoch)
  # A new commit time is a new signing time: the program is linked and signed again.
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${ORMVEX_SOURCE_DATE_EPOCH_FILE})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DTOOL=${ORMVEX_OSSLSIGNCODE} -DPROGRAM=$<TARGET_FILE:${name}>
            -DPKCS12=${ORMVEX_SIGN_PKCS12} -DPASSWORD_FILE=${ORMVEX_SIGN_PASSWORD_FILE}
            -DEPOCH_FILE=${ORMVEX_SOURCE_DATE_EPOCH_FILE}
            -P ${CMAKE_SOURCE_DIR}/cmake/SignProgram.cmake
    VERBATIM)
endfunction()
