# SPDX-License-Identifier: GPL-3.0-or-later
# Plants calls into a copy of the sources and shows that the locale check refuses each one that
# formats or reads a number or date through the C library's locale, and lets the others pass.
#   cmake -DNIMBORA_ROOT=<source tree> -DWORK=<scratch folder> -P PlantedLocaleCalls.cmake
cmake_minimum_required(VERSION 3.25)

set(copy ${WORK}/tree)
file(REMOVE_RECURSE ${copy})
file(MAKE_DIRECTORY ${copy}/tools)
file(COPY ${NIMBORA_ROOT}/src DESTINATION ${copy})
file(COPY ${NIMBORA_ROOT}/tools/check-locale-calls.cmake DESTINATION ${copy}/tools)

function(run_check rc_var output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -DNIMBORA_ROOT=${copy} -P ${copy}/tools/check-locale-calls.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${rc_var} ${rc} PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

set(failures "")
run_check(rc output)
if(NOT rc EQUAL 0)
  list(APPEND failures "the unchanged copy fails the check:\n${output}")
endif()

# Each case: the planted line, then "refused" or "allowed". "@" stands for the list separator,
# which a CMake list cannot hold.
set(cases
  "std::snprintf(buf, sizeof buf, \"%.14e\", d)@|refused"
  "std::printf(\"%5.1f mm\", depth)@|refused"
  "fprintf(stderr,\n  \"%g\", x)@|refused"
  "double v = std::strtod(text, nullptr)@|refused"
  "double v = atof(text)@|refused"
  "double v = std::stod(text)@|refused"
  "std::sscanf(text, \"%d\", &i)@|refused"
  "std::string s = std::to_string(d)@|refused"
  "std::strftime(buf, sizeof buf, \"%d.%m.%Y\", &tm)@|refused"
  "std::ostringstream out@|refused"
  "out << std::setprecision(3) << d@|refused"
  "double v = node.attribute(\"lat\").as_double()@|refused"
  "std::snprintf(code, sizeof code, \"0x%04X\", n)@|allowed"
  "// strtod would read \"52,5\" as 52 under C@|allowed"
  "std::string s = IntToStr(n)@|allowed")
foreach(case IN LISTS cases)
  string(FIND "${case}" "|" bar REVERSE)
  string(SUBSTRING "${case}" 0 ${bar} line)
  string(REPLACE "@" ";" line "${line}")
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${case}" ${from} -1 expected)
  set(file ${copy}/src/frame/NumberText.cpp)
  file(READ ${file} original)
  file(WRITE ${file} "${original}\nvoid Planted()\n{\n    ${line}\n}\n")
  run_check(rc output)
  file(WRITE ${file} "${original}")
  if(expected STREQUAL "refused" AND rc EQUAL 0)
    list(APPEND failures "not refused: ${line}")
  elseif(expected STREQUAL "allowed" AND NOT rc EQUAL 0)
    list(APPEND failures "refused although harmless: ${line}\n${output}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
