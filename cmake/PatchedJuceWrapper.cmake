# The plug-in's VST3 wrapper, compiled from a patched copy of Debian's JUCE.
#
# Two faults of JUCE 7.0.5's wrapper are out of reach of plug-in code: closing
# one of several editors that share a host run loop stops the others (the loop
# is erased from a multiset by value, every entry at once), and a saved state
# whose trailer gives a length larger than the state makes it read through a
# wild pointer. A third, in the speaker-arrangement code the wrapper includes,
# negates the 64th speaker bit as a signed value (undefined behaviour when a
# host sets a 64-channel layout).
#
# Debian's JUCE stays the dependency. At configure time its
# juce_audio_plugin_client module, and the one header of juce_audio_processors
# the wrapper takes that arrangement code from, are copied into the build tree
# and cmake/patches/juce-7.0.5-vst3-wrapper.patch is applied to the copy. The
# VST3 target compiles the wrapper from the copy; everything else still uses
# Debian's modules. When the patch no longer applies (another JUCE release)
# the configuration stops: an unpatched wrapper is never built.

find_program(TCT_PATCH_PROGRAM patch)
if(NOT TCT_PATCH_PROGRAM)
    message(FATAL_ERROR "patch(1) is needed to build the VST3 wrapper from a patched copy of JUCE (Debian package patch)")
endif()

set(TCT_JUCE_PATCH "${PROJECT_SOURCE_DIR}/cmake/patches/juce-7.0.5-vst3-wrapper.patch")
set(TCT_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce-patched")
set(TCT_DEBIAN_JUCE_DIR "${JUCE_MODULES_DIR}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TCT_JUCE_PATCH}")

# A fresh copy is patched in a staging folder at every configuration...
set(stage "${CMAKE_BINARY_DIR}/juce-patched-stage")
file(REMOVE_RECURSE "${stage}")
file(COPY "${TCT_DEBIAN_JUCE_DIR}/juce_audio_plugin_client" DESTINATION "${stage}")
file(COPY "${TCT_DEBIAN_JUCE_DIR}/juce_audio_processors/format_types/juce_VST3Common.h"
     DESTINATION "${stage}/juce_audio_processors/format_types")

execute_process(
    COMMAND "${TCT_PATCH_PROGRAM}" -p1 --binary --forward --batch --fuzz=0 --no-backup-if-mismatch
            -d "${stage}" -i "${TCT_JUCE_PATCH}"
    RESULT_VARIABLE patch_result
    OUTPUT_VARIABLE patch_output
    ERROR_VARIABLE patch_output)

if(NOT patch_result EQUAL 0)
    message(FATAL_ERROR
        "The JUCE patch ${TCT_JUCE_PATCH} no longer applies to ${TCT_DEBIAN_JUCE_DIR} "
        "(JUCE ${JUCE_VERSION}; it was made for 7.0.5). Check whether this JUCE still has "
        "the faults the patch mends, then remake or drop the patch.\n${patch_output}")
endif()

# ...and only the files that changed are copied on, so that configuring again
# does not rebuild the wrapper.
file(GLOB_RECURSE staged RELATIVE "${stage}" "${stage}/*")
foreach(file IN LISTS staged)
    get_filename_component(folder "${TCT_PATCHED_JUCE_DIR}/${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${stage}/${file}" "${TCT_PATCHED_JUCE_DIR}/${file}" ONLY_IF_DIFFERENT)
endforeach()
file(REMOVE_RECURSE "${stage}")

# The wrapper's sources: the copy's instead of Debian's.
get_target_property(wrapper_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
set(debian_client "${TCT_DEBIAN_JUCE_DIR}/juce_audio_plugin_client/")
string(LENGTH "${debian_client}" prefix_length)
set(patched_sources "")
foreach(source IN LISTS wrapper_sources)
    string(FIND "${source}" "${debian_client}" at)
    if(NOT at EQUAL 0)
        message(FATAL_ERROR "Unexpected source of the VST3 wrapper, outside ${debian_client}: ${source}")
    endif()
    string(SUBSTRING "${source}" ${prefix_length} -1 relative)
    list(APPEND patched_sources "${TCT_PATCHED_JUCE_DIR}/juce_audio_plugin_client/${relative}")
endforeach()
if(NOT "${TCT_PATCHED_JUCE_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp" IN_LIST patched_sources)
    message(FATAL_ERROR "The VST3 wrapper's sources do not include juce_audio_plugin_client_VST3.cpp: ${wrapper_sources}")
endif()
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${patched_sources}")

# The wrapper includes the arrangement header by its module path: the copy's
# folder comes first, so that path finds the patched header.
target_include_directories(TessmarTimecodeTool_VST3 BEFORE PRIVATE "${TCT_PATCHED_JUCE_DIR}")
