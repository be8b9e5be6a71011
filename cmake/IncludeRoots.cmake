# SPDX-License-Identifier: GPL-3.0-or-later
# Include folders by layer. No source folder is ever an include folder: each library's headers
# are reached through forwarding headers in an include root of its own in the build tree, and a
# target sees only the roots of the libraries it links. So "core/ConfigStore.h" cannot be found
# from a layer that does not link core, and an include that points up the layers does not
# compile. Plain files instead of links, so that it works on every platform.

# nimbora_expose_headers(<target> <prefix> <header>...): the headers become includable as
# "<prefix>/<name>" by <target> and by whatever links it.
function(nimbora_expose_headers target prefix)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  set(wanted "")
  foreach(header IN LISTS ARGN)
    get_filename_component(path ${header} ABSOLUTE)
    get_filename_component(name ${header} NAME)
    list(APPEND wanted ${root}/${prefix}/${name})
    # Rewritten only when the text changes, so configuring again rebuilds nothing.
    file(CONFIGURE OUTPUT ${root}/${prefix}/${name} CONTENT "#pragma once\n#include \"${path}\"\n" @ONLY)
  endforeach()
  # A forwarder left from a removed header would turn a clear "no such file" into a stale one.
  file(GLOB present ${root}/${prefix}/*)
  foreach(file IN LISTS present)
    if(NOT file IN_LIST wanted)
      file(REMOVE ${file})
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()

# nimbora_link_layers(<target> <scope> <layer>): links <target> with the libraries of the
# layers that <layer> uses directly (cmake/Layers.cmake). A used layer whose folder does not
# exist yet stands for the layers it would use.
function(nimbora_link_layers target scope layer)
  foreach(used IN LISTS NIMBORA_USES_${layer})
    if(TARGET nimbora_${used})
      target_link_libraries(${target} ${scope} nimbora_${used})
    else()
      nimbora_link_layers(${target} ${scope} ${used})
    endif()
  endforeach()
endfunction()

# nimbora_add_layer(<layer> SOURCES <file>... [PRIVATE_LIBS <lib>...]): the library
# nimbora_<layer> of the folder src/<layer>, exposing its headers as "<layer>/...".
function(nimbora_add_layer layer)
  cmake_parse_arguments(ARG "" "" "SOURCES;PRIVATE_LIBS" ${ARGN})
  add_library(nimbora_${layer} ${ARG_SOURCES})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  nimbora_expose_headers(nimbora_${layer} ${layer} ${headers})
  nimbora_link_layers(nimbora_${layer} PUBLIC ${layer})
  if(ARG_PRIVATE_LIBS)
    target_link_libraries(nimbora_${layer} PRIVATE ${ARG_PRIVATE_LIBS})
  endif()
endfunction()
