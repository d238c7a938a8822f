# mup_add_test(<name> SOURCES ... [LIBS ...] [JUCE])
# One GoogleTest executable; every test case runs in its own process with a fresh HOME.
# JUCE: the test main starts JUCE's message manager (the test thread is the message thread).
find_package(GTest REQUIRED)
include(GoogleTest)

function(mup_add_test name)
    cmake_parse_arguments(ARG "JUCE" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_JUCE)
        target_link_libraries(${name} PRIVATE mup_test_main_juce)
    else()
        target_link_libraries(${name} PRIVATE mup_test_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock mup_warnings)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300)
endfunction()
