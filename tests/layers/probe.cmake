# Compiles one probe (SOURCE) with a target's flags (FLAGS, one a line) and
# checks the outcome: EXPECT is COMPILES, or FAILS because HEADER is not
# found (g++ and clang++ word it differently) or is one the target may not use.
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${FLAGS} flags)
list(FILTER flags EXCLUDE REGEX "^(-D|-I)?$")
execute_process(
    COMMAND ${COMPILER} ${STANDARD} -fsyntax-only ${flags} ${SOURCE}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(EXPECT STREQUAL "COMPILES")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${SOURCE} should compile:\n${output}")
    endif()
elseif(status EQUAL 0)
    message(FATAL_ERROR "${SOURCE} compiled: ${HEADER} is visible where the layers forbid it")
else()
    string(REGEX REPLACE "[.+]" "\\\\\\0" pattern "${HEADER}")
    if(NOT output MATCHES "${pattern}(: No such file|' file not found|: SQLite is for)")
        message(FATAL_ERROR "${SOURCE} failed, but not on ${HEADER}:\n${output}")
    endif()
endif()
