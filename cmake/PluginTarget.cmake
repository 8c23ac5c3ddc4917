# The plug-in: one shared-code static library with all of our code, which the
# VST3 bundle, the unit tests and the benchmarks link.

juce_add_plugin(TessmarTimecodeTool
    PRODUCT_NAME "Tessmar Timecode Tool"
    COMPANY_NAME "Tessmar"
    VERSION 2.6.21
    PLUGIN_MANUFACTURER_CODE Tsmr
    PLUGIN_CODE TCOD
    FORMATS VST3
    VST3_CATEGORIES Fx
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    NEEDS_CURL TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE)

# Each part of the system lives in its own folder; new files are picked up
# without touching this list.
file(GLOB TCT_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/engine/*.cpp"
    "${PROJECT_SOURCE_DIR}/ui/*.cpp"
    "${PROJECT_SOURCE_DIR}/osc/*.cpp"
    "${PROJECT_SOURCE_DIR}/update/*.cpp")

target_sources(TessmarTimecodeTool PRIVATE ${TCT_SOURCES})
target_include_directories(TessmarTimecodeTool PUBLIC "${PROJECT_SOURCE_DIR}")

tct_strict_warnings(TessmarTimecodeTool)

# The update server's address (cmake/Options.cmake), built into the update check.
set_property(SOURCE "${PROJECT_SOURCE_DIR}/update/UpdateChecker.cpp" APPEND PROPERTY
    COMPILE_DEFINITIONS "TCT_UPDATE_BASE_URL=\"${TCT_UPDATE_BASE_URL}\"")

target_compile_definitions(TessmarTimecodeTool PUBLIC ${TCT_JUCE_DEFINITIONS})

target_link_libraries(TessmarTimecodeTool
    PRIVATE
        juce::juce_audio_utils
        juce::juce_osc
        juce::juce_recommended_config_flags)

set(TCT_VST3_BUNDLE "${CMAKE_BINARY_DIR}/TessmarTimecodeTool_artefacts/$<CONFIG>/VST3/Tessmar Timecode Tool.vst3")

# Tests and benchmarks build against the shared code without compiling the JUCE
# modules a second time: they take its include paths and definitions only.
add_library(tct_core INTERFACE)
target_link_libraries(tct_core INTERFACE TessmarTimecodeTool)
target_include_directories(tct_core INTERFACE
    "$<TARGET_PROPERTY:TessmarTimecodeTool,INCLUDE_DIRECTORIES>")
target_compile_definitions(tct_core INTERFACE
    "$<TARGET_PROPERTY:TessmarTimecodeTool,COMPILE_DEFINITIONS>")
