# mup_add_test(<name> [SOURCES ...] [LIBS ...] [JUCE] [LABELS label] [SERIAL])
# Without SOURCES it takes every .cpp and .h in the calling folder.
# One GoogleTest executable; every test case runs in its own process with a fresh HOME.
# JUCE: the test main starts JUCE's message manager (the test thread is the message thread).
find_package(GTest REQUIRED)
include(GoogleTest)

function(mup_add_test name)
    cmake_parse_arguments(ARG "JUCE;SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_JUCE)
        target_link_libraries(${name} PRIVATE mup_test_main_juce)
    else()
        target_link_libraries(${name} PRIVATE mup_test_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock mup_warnings)
    mup_quick_build(${name})
    # Only the properties asked for: an empty LABELS value would swallow the next property's name.
    set(properties TIMEOUT 300)
    if(ARG_LABELS)
        list(LENGTH ARG_LABELS label_count)
        if(label_count GREATER 1)
            message(FATAL_ERROR "mup_add_test(${name}): give one label (the test discovery cannot pass a list)")
        endif()
        list(APPEND properties LABELS ${ARG_LABELS})
    endif()
    if(ARG_SERIAL)
        list(APPEND properties RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${properties})
endfunction()
