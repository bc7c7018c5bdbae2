# Runs the identity table (under the emulator in a cross build) and compares its digest with the
# x86-64 one kept beside this script. After a change that is meant to change what the screens show,
# the new digest is the one the native build prints here.
execute_process(COMMAND ${EMULATOR} ${GENERATOR} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the identity table ended with ${status}")
endif()
file(SHA256 ${OUTPUT} digest)
file(STRINGS ${OUTPUT} rows)
list(LENGTH rows count)
file(STRINGS ${EXPECTED} expected LIMIT_COUNT 1)
string(REGEX MATCH "^[0-9a-f]+" expected "${expected}")
if(NOT digest STREQUAL expected)
  message(FATAL_ERROR "identity table: ${count} rows, sha256 ${digest}; x86-64 gives ${expected}\n"
                      "(${OUTPUT})")
endif()
message(STATUS "identity table: ${count} rows, byte-identical to x86-64 (sha256 ${digest})")
