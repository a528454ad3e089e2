# Test binaries of a cross build run through CMAKE_CROSSCOMPILING_EMULATOR
# (wine64, set by cmake/mingw-w64-x86_64.cmake). The wine prefix is made once,
# by the first test, so the binaries never race to make it.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()

if(QV_WINEPREFIX)
  add_test(NAME wine.prefix
    COMMAND ${CMAKE_COMMAND} -DPREFIX=${QV_WINEPREFIX} -DHOME=${QV_WINE_HOME} "-DWINE=${CMAKE_CROSSCOMPILING_EMULATOR}"
            -P ${CMAKE_CURRENT_LIST_DIR}/wine_prefix.cmake)
  set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine)
endif()

# qv_add_emulated_test(<target>): the whole test binary as one CTest entry.
function(qv_add_emulated_test target)
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  if(QV_WINEPREFIX)
    set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endfunction()
