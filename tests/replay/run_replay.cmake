# Runs one replay and compares it with what is expected.
#
#   cmake -DTOOL=... -DSCRIPT=x.replay -DEXPECTED=x.expected -DSOURCE_DIR=dir
#         -DWORK_DIR=... [-DSTATUS=n] [-DSTDERR=regex] [-DFILES=name=expected;...]
#         -P run_replay.cmake
#
# SOURCE_DIR is copied to a fresh directory, which the tool gets as the
# program's directory, and the script is fed to the tool's standard input.
# Standard output must equal EXPECTED byte for byte, the exit status must be
# STATUS (0 by default), standard error must match STDERR if given, and each
# file named in FILES must in the end equal its expected copy. A difference
# is shown as a unified diff.
#
# With the environment variable DOTRUN_REPLAY_UPDATE set, the outputs are
# written over the expected files instead; review them before committing.
foreach(var TOOL SCRIPT EXPECTED SOURCE_DIR WORK_DIR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "run_replay.cmake: ${var} is not set")
    endif()
endforeach()
if(NOT DEFINED STATUS)
    set(STATUS 0)
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${SOURCE_DIR}/ DESTINATION ${WORK_DIR}/dir)

execute_process(
    COMMAND ${TOOL} ${WORK_DIR}/dir
    INPUT_FILE ${SCRIPT}
    OUTPUT_FILE ${WORK_DIR}/stdout
    ERROR_FILE ${WORK_DIR}/stderr
    RESULT_VARIABLE status
    WORKING_DIRECTORY ${WORK_DIR})

# Expected file, actual file: pairs to compare.
set(pairs ${EXPECTED} ${WORK_DIR}/stdout)
foreach(entry IN LISTS FILES)
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 expected)
    list(APPEND pairs ${expected} ${WORK_DIR}/dir/${name})
endforeach()

if(DEFINED ENV{DOTRUN_REPLAY_UPDATE})
    while(pairs)
        list(POP_FRONT pairs expected actual)
        execute_process(COMMAND ${CMAKE_COMMAND} -E copy ${actual} ${expected})
        message(STATUS "updated ${expected}")
    endwhile()
    return()
endif()

set(failed FALSE)
if(NOT status STREQUAL STATUS)
    file(READ ${WORK_DIR}/stderr err)
    message(SEND_ERROR "exit status ${status}, expected ${STATUS}; standard error:\n${err}")
    set(failed TRUE)
endif()
if(DEFINED STDERR)
    file(READ ${WORK_DIR}/stderr err)
    if(NOT err MATCHES "${STDERR}")
        message(SEND_ERROR "standard error does not match \"${STDERR}\":\n${err}")
        set(failed TRUE)
    endif()
endif()

find_program(DIFF diff)
while(pairs)
    list(POP_FRONT pairs expected actual)
    if(NOT EXISTS ${actual})
        message(SEND_ERROR "${actual} was not written")
        set(failed TRUE)
        continue()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected} ${actual} RESULT_VARIABLE differs)
    if(differs)
        message(SEND_ERROR "${actual} differs from ${expected}:")
        if(DIFF)
            execute_process(COMMAND ${DIFF} -u ${expected} ${actual})
        else()
            file(READ ${actual} text)
            message("${text}")
        endif()
        set(failed TRUE)
    endif()
endwhile()

if(failed)
    message(FATAL_ERROR "replay ${SCRIPT} failed (its files are kept in ${WORK_DIR})")
endif()
