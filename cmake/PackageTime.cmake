# Read by cpack before it builds the package: the file times inside the package come from
# SOURCE_DATE_EPOCH, which is the last commit's time unless whoever builds has set one.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C "${CPACK_TARNEX_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE commitTime OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND commitTime MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} ${commitTime})
    endif()
endif()
