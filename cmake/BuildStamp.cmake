# SPDX-License-Identifier: GPL-3.0-or-later
# The program's file version lives in the executable itself, as a marker that GetFileVersion
# finds when it reads the file (the counterpart of a Windows version resource).
configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildStamp.cpp.in ${CMAKE_BINARY_DIR}/generated/BuildStamp.cpp @ONLY)
add_library(nimbora_buildstamp OBJECT ${CMAKE_BINARY_DIR}/generated/BuildStamp.cpp)

# Links the version marker into an executable target.
function(nimbora_stamp_version target)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:nimbora_buildstamp>)
endfunction()
