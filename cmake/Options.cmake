# The language level, the default build type and the switches of this build.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

option(TCT_BUILD_TESTS "Build the unit tests and the test host" ON)
option(TCT_BUILD_BENCHMARKS "Build the benchmarks" ON)
# A sanitizer tree builds only the library and the unit tests, all with
# AddressSanitizer and UndefinedBehaviorSanitizer (JUCE included).
option(TCT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# Likewise with ThreadSanitizer, for the tests that run the product's threads
# at once. It cannot share a tree with the other sanitizers.
option(TCT_TSAN "Build with ThreadSanitizer" OFF)

# The update server's address: scheme, host and port, no trailing slash, fixed
# when the plug-in is built. Plain http only, so anyone on the path can answer:
# the answer is read as untrusted input. The request goes through the
# framework's libcurl back end (JUCE_USE_CURL in cmake/JuceDefinitions.cmake),
# whose transfer code is kept up by Debian, not through the framework's own
# socket client.
set(TCT_UPDATE_BASE_URL "http://127.0.0.1:8765" CACHE STRING "Update server base URL (http://host[:port])")
if(NOT TCT_UPDATE_BASE_URL MATCHES "^http://[A-Za-z0-9.:-]+$")
    message(FATAL_ERROR "TCT_UPDATE_BASE_URL must look like http://host[:port], got '${TCT_UPDATE_BASE_URL}'")
endif()
