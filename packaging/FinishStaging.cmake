# Runs in cpack once the tree is staged, before the package is made (CPACK_PRE_BUILD_SCRIPTS):
# what Debian's helpers would do to it. Manual pages are compressed with gzip -9n (no time stamp,
# so that the package is reproducible); the stripped programs lose the .comment and .note
# sections that strip without arguments keeps.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man*/*.[1-9]")
foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "Cannot compress the manual page ${page}")
    endif()
endforeach()

find_program(TW_STRIP NAMES strip REQUIRED)
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program IN LISTS programs)
    execute_process(COMMAND "${TW_STRIP}" --remove-section=.comment --remove-section=.note
                            "${program}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "Cannot strip ${program}")
    endif()
endforeach()
