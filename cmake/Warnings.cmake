# Warnings for our own targets only; JUCE's sources are compiled without them.
add_library(mup_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(mup_warnings INTERFACE
        -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual
        -Wno-missing-field-initializers)
endif()
# Shadowed locals: GCC's spelling, and Clang's nearest equivalent.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(mup_warnings INTERFACE -Wshadow=local)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(mup_warnings INTERFACE -Wshadow-uncaptured-local)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    # GCC 12 reports juce::ListenerList's on-stack iterator bookkeeping (registered, then removed
    # before the call returns) as a dangling pointer wherever a listener list is called.
    target_compile_options(mup_warnings INTERFACE -Wno-dangling-pointer)
endif()
