# SPDX-License-Identifier: GPL-3.0-or-later
# Checks every include of the layers' sources and tests against the layer table
# (cmake/Layers.cmake): a file may include headers of its own layer and of the layers its layer
# uses (the sources of a layer with an include list only of those), never one further up or
# beside, and never a path that climbs out of its folder.
# Includes in double quotes are checked ("core/ConfigStore.h"); the build rejects the others.
#   cmake [-DNIMBORA_ROOT=<source tree>] -P tools/check-layers.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/Layers.cmake)
if(NOT NIMBORA_ROOT)
  get_filename_component(NIMBORA_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
endif()

# The folders checked, each with the layer whose reach it has: a layer's sources, its tests,
# the test support, which serves every layer's tests, and the fuzz entry points, which reach the
# readers of every layer below the workflow.
set(folders "")
foreach(layer IN LISTS NIMBORA_LAYERS)
  list(APPEND folders "src/${layer}=${layer}" "tests/${layer}=${layer}")
endforeach()
list(APPEND folders "tests/support=frame" "tests/fuzz=workflow")

set(violations "")
set(checked 0)
foreach(entry IN LISTS folders)
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 folder)
  list(GET entry 1 layer)
  nimbora_layer_reach(${layer} allowed)
  # A layer's sources may be held to fewer layers than it reaches (NIMBORA_INCLUDES_<layer>).
  if(folder MATCHES "^src/" AND DEFINED NIMBORA_INCLUDES_${layer})
    set(allowed ${NIMBORA_INCLUDES_${layer}})
  endif()
  list(APPEND allowed ${layer})
  file(GLOB_RECURSE files ${NIMBORA_ROOT}/${folder}/*.h ${NIMBORA_ROOT}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(RELATIVE_PATH name ${NIMBORA_ROOT} ${file})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" path "${line}")
      set(why "")
      if(path MATCHES "^\\.\\./|/\\.\\./|^src/")
        set(why "reaches out of its folder")
      elseif(path MATCHES "^([^/]+)/")
        set(target ${CMAKE_MATCH_1})
        if(target IN_LIST NIMBORA_LAYERS AND NOT target IN_LIST allowed)
          set(why "${layer} may not use ${target}")
        endif()
      endif()
      if(why)
        list(APPEND violations "${name}: #include \"${path}\": ${why}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "No sources found under ${NIMBORA_ROOT}")
endif()
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes against the layers (cmake/Layers.cmake):\n  ${text}")
endif()
message(STATUS "Layers kept: ${checked} files checked")
