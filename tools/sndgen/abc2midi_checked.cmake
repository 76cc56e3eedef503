# Runs abc2midi and fails on anything it reports beyond its banner: it exits 0 after errors and warnings.
# Usage: cmake -DABC2MIDI=path -DIN=score.abc -DOUT=score.mid -P abc2midi_checked.cmake
execute_process(COMMAND "${ABC2MIDI}" "${IN}" -o "${OUT}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
string(REGEX REPLACE "^[0-9.]+ [A-Za-z]+ [0-9]+ [0-9]+ abc2midi\n" "" rest "${out}")
string(REGEX REPLACE "writing MIDI file [^\n]*\n" "" rest "${rest}")
if(NOT rc EQUAL 0 OR NOT rest STREQUAL "" OR NOT err STREQUAL "")
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "abc2midi complained about ${IN}:\n${rest}${err}")
endif()
