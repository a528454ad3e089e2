# cmake -DPREFIX=<wine prefix> -DHOME=<wine's home> -DWINE=<command list> -P wine_prefix.cmake:
# makes the wine prefix when it is not there yet, without asking anything.
# Wine's home and its TMPDIR in it must exist before wine starts.
file(MAKE_DIRECTORY ${HOME}/tmp)
if(EXISTS ${PREFIX}/system.reg)
  return()
endif()
execute_process(COMMAND ${WINE} wineboot --init RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS ${PREFIX}/system.reg)
  message(FATAL_ERROR "wineboot could not make the wine prefix ${PREFIX} (${result})")
endif()
