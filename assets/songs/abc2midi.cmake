# Runs abc2midi on one score (cmake -DABC2MIDI=... -DSCORE=... -DMIDI=... -P abc2midi.cmake) and fails on
# anything it prints beyond its banner: abc2midi exits 0 even after warnings and errors in a score.
execute_process(
  COMMAND ${ABC2MIDI} ${SCORE} -o ${MIDI}.tmp
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
string(REPLACE ";" "," said "${out}\n${err}")
string(REPLACE "\n" ";" lines "${said}")
set(complaints "")
foreach(line IN LISTS lines)
  # The version banner and the one line that names the file written are all a clean run prints.
  if(line STREQUAL "" OR line MATCHES "^[0-9.]+ .*abc2midi$" OR line MATCHES "^writing MIDI file ")
    continue()
  endif()
  list(APPEND complaints "${line}")
endforeach()
if(NOT result EQUAL 0 OR complaints OR NOT EXISTS ${MIDI}.tmp)
  file(REMOVE ${MIDI}.tmp)
  list(JOIN complaints "\n  " text)
  message(FATAL_ERROR "abc2midi refused ${SCORE} (exit status ${result}):\n  ${text}")
endif()
file(RENAME ${MIDI}.tmp ${MIDI})
