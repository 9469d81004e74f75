# Run by CPack after it made the Windows archive: it must hold what a user
# unpacks, and the programs must need no DLL beyond Windows' own (a runtime
# DLL left out shows only on a machine without mingw-w64, as a refusal to start).
set(expected logcard.exe forumcard.exe notepick.exe README.md LICENSE.txt manual/logcard.html
    manual/forumcard.html manual/notepick.html manual/cardfile.html examples/session1.log
    examples/session2.log examples/handles.txt examples/forums.txt)
set(system_dlls kernel32 msvcrt ucrtbase user32 advapi32 shell32 ntdll bcrypt ws2_32)

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.zip$")
    continue()
  endif()
  get_filename_component(top ${package} NAME_WLE)
  set(unpacked ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/archive-check)
  file(REMOVE_RECURSE ${unpacked})
  file(MAKE_DIRECTORY ${unpacked})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${package} WORKING_DIRECTORY ${unpacked}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${package} cannot be unpacked")
  endif()
  foreach(file IN LISTS expected)
    if(NOT EXISTS ${unpacked}/${top}/${file})
      message(FATAL_ERROR "${package} lacks ${top}/${file}")
    endif()
  endforeach()
  foreach(program logcard forumcard notepick)
    execute_process(COMMAND ${CPACK_ARCHIVE_OBJDUMP} -p ${unpacked}/${top}/${program}.exe
                    OUTPUT_VARIABLE headers RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${CPACK_ARCHIVE_OBJDUMP} cannot read ${program}.exe")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
    foreach(import IN LISTS imports)
      string(REGEX REPLACE "DLL Name: ([^.]+)\\.dll.*" "\\1" dll "${import}")
      string(TOLOWER "${dll}" dll)
      if(NOT dll IN_LIST system_dlls AND NOT dll MATCHES "^api-ms-win-")
        message(FATAL_ERROR "${program}.exe needs ${dll}.dll, which Windows does not have: link it statically")
      endif()
    endforeach()
  endforeach()
  file(REMOVE_RECURSE ${unpacked})
  message(STATUS "${package}: the programs, README, licence, manual pages and sample logs; no DLL beyond Windows' own")
endforeach()
