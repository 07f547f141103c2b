# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a test of the build named by BUILD_DIR has a name that changes between builds or
# does not say which row it runs: a parameter's bytes, a "GetParam()" value or a bare row index.
# A failed test can then always be run again by the name ctest printed.
execute_process(COMMAND ${CTEST_COMMAND} -N --test-dir ${BUILD_DIR}
    OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ctest -N failed in ${BUILD_DIR}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*" names "${listing}")
list(LENGTH names count)
if(count EQUAL 0)
    message(FATAL_ERROR "ctest -N listed no tests in ${BUILD_DIR}")
endif()
set(unstable "")
foreach(name IN LISTS names)
    if(name MATCHES "GetParam|TypeParam|-byte object|/[0-9]+$")
        string(APPEND unstable "\n  ${name}")
    endif()
endforeach()
if(unstable)
    message(FATAL_ERROR "test names that change between builds or hide their row:${unstable}")
endif()
