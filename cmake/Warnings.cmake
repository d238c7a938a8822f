# Warnings for our own targets only; JUCE's sources are compiled without them.
add_library(mup_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(mup_warnings INTERFACE
        -Wall -Wextra -Wshadow=local -Wnon-virtual-dtor -Woverloaded-virtual
        -Wno-missing-field-initializers)
endif()
