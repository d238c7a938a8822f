# mup_add_test(<name> [SOURCES ...] [LIBS ...] [JUCE] [LABELS label] [SERIAL])
# Without SOURCES it takes every .cpp and .h in the calling folder.
# One GoogleTest executable. The test main gives every test case a fresh HOME and (JUCE) the shared
# state as a process starts, so the cases also pass one after another in one process.
# ctest runs each executable whole, in a shuffled order with a new seed every run (printed at the
# start of its output): far quicker than a process per case, and state one case leaves behind for
# another fails a run instead of passing unseen. With -DMUP_TEST_EACH_CASE=ON ctest runs every case
# in a process of its own instead, with a time limit of its own.
# JUCE: the test main starts JUCE's message manager (the test thread is the message thread).
# SERIAL: nothing else runs beside it (the end-to-end tests, which start whole applications and wait
# on them with time limits).
find_package(GTest REQUIRED)
include(GoogleTest)

option(MUP_TEST_EACH_CASE "ctest runs every test case in a process of its own instead of whole shuffled executables" OFF)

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
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock mup_test_warnings)
    mup_quick_build(${name})

    # Only the properties asked for: an empty LABELS value would swallow the next property's name.
    set(properties)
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

    if(MUP_TEST_EACH_CASE)
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 60
            PROPERTIES TIMEOUT 300 ${properties})
    else()
        # No time limit of its own: the caller's ctest --timeout covers the whole executable.
        add_test(NAME ${name} COMMAND ${name} --gtest_shuffle)
        if(properties)
            set_tests_properties(${name} PROPERTIES ${properties})
        endif()
    endif()
endfunction()
