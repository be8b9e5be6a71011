# SPDX-License-Identifier: GPL-3.0-or-later
# Plants includes into a copy of the tree and shows that the layer check names every one that
# breaks the layering and lets a downward one pass; then that the compiler, given the include
# folders a library has, cannot even find a header above it.
#   cmake -DNIMBORA_ROOT=<source tree> -DWORK=<scratch folder> [-DCXX=<compiler> -DCXX_ID=<id>
#         -DFRAME_INCLUDES=<dirs> -DXLSX_INCLUDES=<dirs> -DGEO_INCLUDES=<dirs>] -P PlantedIncludes.cmake
# (folder lists joined with "|").
cmake_minimum_required(VERSION 3.25)

set(copy ${WORK}/tree)
file(REMOVE_RECURSE ${copy})
file(MAKE_DIRECTORY ${copy})
file(COPY ${NIMBORA_ROOT}/src ${NIMBORA_ROOT}/cmake ${NIMBORA_ROOT}/tools DESTINATION ${copy})
file(COPY ${NIMBORA_ROOT}/tests DESTINATION ${copy} PATTERN data EXCLUDE)

set(failures "")

function(run_check rc_var output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -DNIMBORA_ROOT=${copy} -P ${copy}/tools/check-layers.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${rc_var} ${rc} PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(rc output)
if(NOT rc EQUAL 0)
  list(APPEND failures "the unchanged copy fails the check:\n${output}")
endif()

# file | include | whether the check must refuse it
set(cases
  "src/frame/Errors.cpp|core/ConfigStore.h|refused"
  "src/geo/TileGrid.h|rain/DatasetReader.h|refused"
  "src/net/HttpClient.cpp|xlsx/RowCells.h|refused"
  "src/xlsx/RowCells.cpp|../geo/Point.h|refused"
  "src/core/ConfigStore.cpp|src/export/ExportDriver.h|refused"
  "src/update/Updater.cpp|geocoding/Geocoding.h|refused"
  "tests/geo/TileGridTest.cpp|export/ExportDriver.h|refused"
  "tests/support/TestSupport.cpp|geo/Point.h|refused"
  "src/frame/IniFile.cpp|workflow/UserInterface.h|refused"
  "src/geocoding/Geocoding.cpp|workflow/UserInterface.h|refused"
  "src/cli/CmdGeocode.cpp|workflow/UserInterface.h|allowed"
  "src/cli/CmdTile.cpp|core/EditionCatalogue.h|refused"
  "src/cli/CmdReturnPeriod.cpp|rain/ReturnPeriod.h|refused"
  "src/cli/CmdTile.cpp|frame/Errors.h|allowed"
  "tests/cli/RainCliTest.cpp|rain/DepthTable.h|allowed"
  "src/export/ExportDriver.cpp|geo/Point.h|allowed"
  "tests/geocoding/GeocodingTest.cpp|net/HttpClient.h|allowed")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 file)
  list(GET case 1 include)
  list(GET case 2 expected)
  file(READ ${copy}/${file} original)
  file(WRITE ${copy}/${file} "${original}\n#include \"${include}\"\n")
  run_check(rc output)
  file(WRITE ${copy}/${file} "${original}")
  string(FIND "${output}" "${file}: #include \"${include}\"" named)
  if(expected STREQUAL "refused" AND (rc EQUAL 0 OR named EQUAL -1))
    list(APPEND failures "${file} with \"${include}\" was not refused by name:\n${output}")
  elseif(expected STREQUAL "allowed" AND NOT rc EQUAL 0)
    list(APPEND failures "${file} with \"${include}\" was refused:\n${output}")
  endif()
endforeach()

# The build's own barrier: a source compiled with a library's include folders.
if(CXX AND CXX_ID MATCHES "GNU|Clang")
  # library | include | whether it must compile
  set(compiles
    "FRAME|core/ConfigStore.h|no"
    "XLSX|geo/TileGrid.h|no"
    "FRAME|frame/Errors.h|yes"
    "GEO|workflow/UserInterface.h|no"
    "GEO|xlsx/RowCells.h|yes")
  foreach(case IN LISTS compiles)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 library)
    list(GET case 1 include)
    list(GET case 2 expected)
    string(REPLACE "|" ";" dirs "${${library}_INCLUDES}")
    set(flags "")
    foreach(dir IN LISTS dirs)
      list(APPEND flags -I${dir})
    endforeach()
    file(WRITE ${WORK}/planted.cpp "#include \"${include}\"\n")
    execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${WORK}/planted.cpp
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(expected STREQUAL "yes" AND NOT rc EQUAL 0)
      list(APPEND failures "\"${include}\" does not compile with the include folders of ${library}:\n${err}")
    elseif(expected STREQUAL "no" AND rc EQUAL 0)
      list(APPEND failures "\"${include}\" compiles with the include folders of ${library}")
    endif()
  endforeach()
endif()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
