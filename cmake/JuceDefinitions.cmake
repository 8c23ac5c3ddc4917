# JUCE's compile-time settings, one list for every JUCE build of this project:
# the plug-in's shared code (and with it the bundle, the unit tests and the
# benchmarks, which take its definitions through tct_core) and the test host's
# own JUCE build, which adds and overrides a few (tct_juce_definitions_with).
set(TCT_JUCE_DEFINITIONS
    # The VST3 SDK that JUCE bundles has no VST2 headers.
    JUCE_VST3_CAN_REPLACE_VST2=0
    # Debian removed JUCE's bundled codecs: without these, a link that pulls in
    # the audio formats fails on FLAC__* and ov_*.
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_WEB_BROWSER=0
    # HTTP goes through the framework's libcurl back end (the update check).
    JUCE_USE_CURL=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

# tct_juce_definitions_with(<out-var> <NAME=VALUE>...): the list above with
# each given setting added, or put in place of the entry of the same name.
function(tct_juce_definitions_with out)
    set(definitions ${TCT_JUCE_DEFINITIONS})
    foreach(setting IN LISTS ARGN)
        string(REGEX REPLACE "=.*" "" name "${setting}")
        list(FILTER definitions EXCLUDE REGEX "^${name}(=|$)")
        list(APPEND definitions "${setting}")
    endforeach()
    set(${out} ${definitions} PARENT_SCOPE)
endfunction()
