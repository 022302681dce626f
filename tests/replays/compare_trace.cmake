# Runs REPLAY on SCRIPT and compares standard output with SCRIPT's .trace; a
# trace that differs is written to ACTUAL_DIR (the build folder) as
# NAME.actual.trace.
if(NOT ACTUAL_DIR)
  message(FATAL_ERROR "ACTUAL_DIR names no folder for a trace that differs")
endif()
string(REGEX REPLACE "\\.replay$" ".trace" expected_file "${SCRIPT}")
execute_process(COMMAND ${REPLAY} ${SCRIPT} OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zorbena-replay exited with ${status}: ${errors}")
endif()
file(READ ${expected_file} expected)
if(NOT actual STREQUAL expected)
  get_filename_component(name ${SCRIPT} NAME_WE)
  set(actual_file ${ACTUAL_DIR}/${name}.actual.trace)
  file(WRITE ${actual_file} "${actual}")
  message(FATAL_ERROR "trace differs from ${expected_file}; this run's trace is in ${actual_file}")
endif()
