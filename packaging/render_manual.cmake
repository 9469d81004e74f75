# Renders one manual page as HTML: cmake -DPAGE=... -DHTML=... -DMANDOC=... -P render_manual.cmake.
# A page that mandoc warns about is no page to ship.
execute_process(COMMAND ${MANDOC} -T html -W warning,stop ${PAGE}
                OUTPUT_FILE ${HTML} RESULT_VARIABLE result ERROR_VARIABLE warnings)
if(NOT result EQUAL 0)
  file(REMOVE ${HTML})
  message(FATAL_ERROR "mandoc on ${PAGE}: ${warnings}")
endif()
