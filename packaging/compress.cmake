# Compresses one file as Debian wants its manual pages and changelogs: gzip
# at its best, with no name or time stamp, so that a rebuild gives the same
# bytes. cmake -DGZIP=... -DFROM=... -DTO=... -P compress.cmake.
execute_process(COMMAND ${GZIP} -9nc ${FROM} OUTPUT_FILE ${TO} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${TO})
  message(FATAL_ERROR "gzip on ${FROM} failed")
endif()
