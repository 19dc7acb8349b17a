# Tests that run Windows builds under Wine: one ctest test per build, so that
# ctest -j runs their prefixes side by side. tests/e2e/winetest.py turns
# VANTOREL_E2E_BUILD and the folders below into the exe folder, the helpers,
# the wine binary and its environment (see the top of that file).
#   vantorel_wine_test(NAME e2e_wine MODULE test_vantorel_wine
#                      [DIRECTORY dir] [ENVIRONMENT VAR=value...] [TIMEOUT s]
#                      [BUILDS build...])
# adds e2e_wine_x64, e2e_wine_i686_wow64 and e2e_wine_i686_32.
# All three unless a configuration names fewer, knowingly, or a test names
# the builds it runs on (BUILDS: those of them the configuration has). The i686 runs fail,
# saying why, without the 32-bit Wine files; on a machine that runs no 32-bit
# code at all the i686-32 ones run under emulation, and the WoW64 ones say
# why they cannot and ctest lists them as not run.
set(VANTOREL_WINE_BUILDS x64 i686-wow64 i686-32 CACHE STRING
  "The builds the Wine tests run: x64, i686-wow64, i686-32")
set(VANTOREL_WINE32_DIR "${CMAKE_SOURCE_DIR}/build/wine32" CACHE PATH
  "The unpacked 32-bit Wine files (tests/wine32/fetch.sh)")

function(vantorel_wine_test)
  cmake_parse_arguments(wine "" "NAME;MODULE;DIRECTORY;TIMEOUT" "ENVIRONMENT;BUILDS" ${ARGN})
  if(NOT wine_DIRECTORY)
    set(wine_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT wine_TIMEOUT)
    set(wine_TIMEOUT 900)
  endif()
  foreach(build ${VANTOREL_WINE_BUILDS})
    if(wine_BUILDS AND NOT build IN_LIST wine_BUILDS)
      continue()
    endif()
    string(REPLACE "-" "_" suffix ${build})
    set(test ${wine_NAME}_${suffix})
    add_test(NAME ${test}
      COMMAND ${VANTOREL_PYTHON} -m unittest -v ${wine_MODULE}
      WORKING_DIRECTORY ${wine_DIRECTORY})
    # The 32-bit Windows runs may be emulated (tests/wine32/fetch.sh picks
    # that when the tests run, after this): their bound is wider.
    set(timeout ${wine_TIMEOUT})
    if(build STREQUAL "i686-32")
      math(EXPR timeout "${wine_TIMEOUT} * 3")
    endif()
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "VANTOREL_E2E_BUILD=${build};VANTOREL_OUT_DIR=${VANTOREL_OUT_DIR};VANTOREL_X64_BUILD_DIR=${VANTOREL_X64_BUILD_DIR};VANTOREL_I686_BUILD_DIR=${VANTOREL_I686_BUILD_DIR};VANTOREL_WINE32_DIR=${VANTOREL_WINE32_DIR};PYTHONDONTWRITEBYTECODE=1;${wine_ENVIRONMENT}"
      TIMEOUT ${timeout}
      SKIP_RETURN_CODE 77)  # winetest.SKIP_STATUS: a machine that runs no 32-bit code
  endforeach()
endfunction()
