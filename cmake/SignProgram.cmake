# cmake -DTOOL=osslsigncode -DPROGRAM=... -DPKCS12=... -DPASSWORD_FILE=... -DEPOCH_FILE=...
#       -P SignProgram.cmake
# Signs PROGRAM in place (SHA-256, Authenticode). The signing time is the commit's, so
# that the same commit signed with the same RSA key gives the same bytes.
file(READ ${EPOCH_FILE} epoch)
string(STRIP "${epoch}" epoch)
set(signed "${PROGRAM}.signed")
file(REMOVE ${signed})
execute_process(
  COMMAND ${TOOL} sign -pkcs12 ${PKCS12} -readpass ${PASSWORD_FILE} -h sha256 -time ${epoch}
          -in ${PROGRAM} -out ${signed}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${signed})
  # Without the program the next build links it again and signs it once more; an
  # unsigned program left in place would be taken for a finished one.
  file(REMOVE ${signed} ${PROGRAM})
  message(FATAL_ERROR "Signing ${PROGRAM} failed:\n${output}")
endif()
file(RENAME ${signed} ${PROGRAM})
