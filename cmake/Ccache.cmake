# Every compiler call goes through ccache when it is installed. It finds
# earlier results only with CCACHE_SLOPPINESS=time_macros (JUCE expands
# __DATE__ and __TIME__) and a build tree that stays where it is; the scripts
# export the first.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()
