# cmake -DEXE=<pellbrook> -DIN=<pellbrook.6.in> -DOUT=<pellbrook.6> -DPB_VERSION=<v> -P man_page.cmake
# Writes the manual page with its OPTIONS section made from the game's own
# --help, so the page lists exactly the options the executable takes.
execute_process(COMMAND ${EXE} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --help failed (${rc})")
endif()
# roff: a backslash is \e, a hyphen \-.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(options "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^  (\\\\-\\\\-[a-z\\\\-]+)( [^ ]+)?  +(.*)$")
    # "  --name ARG    text": a tagged paragraph, the name bold, the argument italic.
    set(name "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_2}" arg)
    set(text "${CMAKE_MATCH_3}")
    # A text line starting with a dot or a quote would read as a request.
    string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
    if(arg STREQUAL "")
      string(APPEND options ".TP\n.B ${name}\n${text}\n")
    else()
      string(APPEND options ".TP\n.BI \"${name} \" \"${arg}\"\n${text}\n")
    endif()
    math(EXPR count "${count} + 1")
  elseif(line MATCHES "^      +(.*)$" AND NOT options STREQUAL "")
    # A continuation of the option above.
    string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${CMAKE_MATCH_1}")
    string(APPEND options "${text}\n")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no options found in the output of ${EXE} --help")
endif()
string(REGEX REPLACE "\n$" "" PB_MAN_OPTIONS "${options}")
configure_file(${IN} ${OUT} @ONLY)
