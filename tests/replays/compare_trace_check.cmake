# Checks compare_trace.cmake itself: a trace that differs from the expected
# one fails the comparison and is kept in the folder ACTUAL_DIR names, never
# beside the script or in the working directory (the replay tests run in the
# source tree); so do picture hashes that differ under the same trace. WORK
# is a folder of this check's own, made and removed here.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/source ${WORK}/build)
file(WRITE ${WORK}/source/differs.replay "frames 0\n")
file(WRITE ${WORK}/source/differs.trace "not this trace\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DREPLAY=${REPLAY} -DSCRIPT=${WORK}/source/differs.replay
                        -DACTUAL_DIR=${WORK}/build -P ${COMPARE}
                WORKING_DIRECTORY ${WORK}/source RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
set(problems)
if(status EQUAL 0)
  list(APPEND problems "the differing trace passed")
endif()
file(GLOB_RECURSE left_in_source ${WORK}/source/*.actual.trace)
if(left_in_source)
  list(APPEND problems "a trace was written into the source folder: ${left_in_source}")
endif()
if(EXISTS ${WORK}/build/differs.actual.trace)
  file(READ ${WORK}/build/differs.actual.trace kept)
  if(NOT kept STREQUAL "displaymode 2\nexit 0\n")
    list(APPEND problems "the kept trace is not the run's: ${kept}")
  endif()
else()
  list(APPEND problems "no differs.actual.trace in the build folder")
endif()

# The same trace with other pictures.
file(WRITE ${WORK}/source/pictures.replay "frames 1\n")
execute_process(COMMAND ${REPLAY} ${WORK}/source/pictures.replay OUTPUT_FILE ${WORK}/source/pictures.trace)
file(WRITE ${WORK}/source/pictures.pictures "frame 0 0000000000000000\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DREPLAY=${REPLAY} -DSCRIPT=${WORK}/source/pictures.replay
                        -DACTUAL_DIR=${WORK}/build -P ${COMPARE}
                WORKING_DIRECTORY ${WORK}/source RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(status EQUAL 0)
  list(APPEND problems "differing pictures passed")
elseif(NOT errors MATCHES "pictures differ")
  list(APPEND problems "differing pictures failed for another reason: ${errors}")
endif()
if(NOT EXISTS ${WORK}/build/pictures.actual.pictures)
  list(APPEND problems "no pictures.actual.pictures in the build folder")
endif()
file(REMOVE_RECURSE ${WORK})
if(problems)
  list(JOIN problems "; " message)
  message(FATAL_ERROR "${message}")
endif()
