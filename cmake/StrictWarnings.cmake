# Our own files compile with these warnings, each one an error. They go on
# source files rather than on targets: the shared-code target and the test host
# also compile JUCE's modules, which warn under g++ 12.
set(TCT_STRICT_WARNING_FLAGS -Wall -Wextra -Wshadow -Werror)

# tct_strict_warnings(<target>...): the strict warnings on the sources listed
# for each target that lie in this repository (outside the build tree); JUCE's
# modules and anything else from outside keep their own flags.
function(tct_strict_warnings)
    foreach(target IN LISTS ARGN)
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        set(own_sources "")
        foreach(source IN LISTS sources)
            if(source MATCHES "^\\$<")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE path)
            cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE in_repository)
            cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${path}" NORMALIZE in_build_tree)
            if(in_repository AND NOT in_build_tree)
                list(APPEND own_sources "${path}")
            endif()
        endforeach()

        # A source shared by two targets of one folder takes the flags once.
        foreach(source IN LISTS own_sources)
            get_property(options SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY COMPILE_OPTIONS)
            if(NOT "-Werror" IN_LIST options)
                set_property(SOURCE "${source}" TARGET_DIRECTORY ${target} APPEND PROPERTY
                    COMPILE_OPTIONS ${TCT_STRICT_WARNING_FLAGS})
            endif()
        endforeach()
    endforeach()
endfunction()
