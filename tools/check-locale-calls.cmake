# SPDX-License-Identifier: GPL-3.0-or-later
# Refuses, in the program's sources, the calls that format or read numbers and dates through the
# C library's locale, which Qt switches to the user's at start: a file written on a German
# desktop would then differ from one written under C. Numbers and dates go through
# frame/NumberText.h and frame/DateTimeUtils.h, which are told the format to use.
#   cmake [-DNIMBORA_ROOT=<source tree>] -P tools/check-locale-calls.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT NIMBORA_ROOT)
  get_filename_component(NIMBORA_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
endif()

set(id "(^|[^A-Za-z0-9_])")
# pattern | what to use instead
set(rules
  "printf[ \t\r\n]*\\([^\"]*\"[^\"]*%[-+ #0-9.*]*[lL]?[eEfFgGaA]|a printf-family call with a floating conversion: FloatToStr, FormatFixed"
  "${id}(strtod|strtof|strtold|atof|stod|stof|stold)[ \t]*\\(|a C library number reader: TryStrToFloat, TryParseDecimal"
  "${id}v?f?s?scanf[ \t]*\\(|scanf: TryStrToInt, TryStrToFloat"
  "${id}(std::)?to_string[ \t]*\\(|std::to_string, which formats a double by the locale: IntToStr, FloatToStr"
  "${id}(strftime|strptime|put_time|get_time)[ \t]*\\(|a C library date conversion: FormatDateTime, TryStrToDateTime"
  "${id}(std::)?(o|i)?stringstream|a string stream, which formats by its locale: the functions of frame/NumberText.h"
  "${id}std::(setprecision|fixed|scientific|hexfloat|defaultfloat)[^A-Za-z0-9_]|a stream's number format: FloatToStr, FormatFixed"
  "\\.as_(double|float)[ \t]*\\(|pugixml's number reader (strtod): TryStrToFloat")

file(GLOB_RECURSE files ${NIMBORA_ROOT}/src/*.h ${NIMBORA_ROOT}/src/*.cpp)
if(NOT files)
  message(FATAL_ERROR "No sources found under ${NIMBORA_ROOT}/src")
endif()
set(violations "")
foreach(file IN LISTS files)
  file(READ ${file} text)
  # Comments may name what they avoid; a "//" inside a string cuts the rest of its line, which
  # only ever hides text from the check for that line.
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  file(RELATIVE_PATH name ${NIMBORA_ROOT} ${file})
  foreach(rule IN LISTS rules)
    string(FIND "${rule}" "|" bar REVERSE)
    string(SUBSTRING "${rule}" 0 ${bar} pattern)
    math(EXPR from "${bar} + 1")
    string(SUBSTRING "${rule}" ${from} -1 advice)
    if(text MATCHES "${pattern}")
      list(APPEND violations "${name}: ${advice}")
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " listed)
  message(FATAL_ERROR "Numbers or dates through the C library's locale:\n  ${listed}")
endif()
list(LENGTH files count)
message(STATUS "No locale-dependent number or date calls: ${count} files checked")
