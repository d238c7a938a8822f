# Warnings for our own targets only; JUCE's sources are compiled without them. Our code is kept free
# of warnings, so they fail the build (-DMUP_WARNINGS_AS_ERRORS=OFF for a compiler that brings new
# ones). Not in sanitizer builds: their instrumentation changes what GCC's flow-based warnings see,
# and those builds are there to find faults as the tests run. A precompiled header that cannot be
# used is reported too: its target would compile slowly.
option(MUP_WARNINGS_AS_ERRORS "Fail the build on a warning in our own code" ON)

add_library(mup_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(mup_warnings INTERFACE
        -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual
        -Wno-missing-field-initializers -Winvalid-pch)
    if(MUP_WARNINGS_AS_ERRORS AND NOT MUP_SANITIZE)
        target_compile_options(mup_warnings INTERFACE -Werror)
    endif()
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

# GCC 12 takes some of the standard library's own string copies, once inlined into test code at -O3,
# for copies past a buffer or onto themselves, which they are not. Tests assign and join strings in
# lambdas and case tables throughout, and which of them it flags moves with every change of what
# shares a unity batch, so these four stay off for the test executables. Libraries, applications and
# benchmarks keep them.
add_library(mup_test_warnings INTERFACE)
target_link_libraries(mup_test_warnings INTERFACE mup_warnings)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    target_compile_options(mup_test_warnings INTERFACE
        -Wno-array-bounds -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread)
endif()
