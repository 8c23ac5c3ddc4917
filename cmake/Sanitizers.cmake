# Sanitizer trees: everything in them, JUCE included, is built with the
# sanitizer's flags. Neither builds the benchmarks, whose figures would mean
# nothing there.

if(TCT_SANITIZE AND TCT_TSAN)
    message(FATAL_ERROR "TCT_TSAN and TCT_SANITIZE need separate build trees")
endif()

if(TCT_SANITIZE)
    set(TCT_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(TCT_TSAN)
    set(TCT_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif()

if(TCT_SANITIZE OR TCT_TSAN)
    add_compile_options(${TCT_SANITIZER_FLAGS})
    add_link_options(${TCT_SANITIZER_FLAGS})
    set(TCT_BUILD_BENCHMARKS OFF)
endif()
