# How our targets are compiled and linked quickly: precompiled headers, unity builds and the gold
# linker.
#
# JUCE's module headers cost seconds in every file that includes them, so they are parsed once and
# the result is reused. GCC and Clang use a precompiled header only under the flags it was made with
# (position-independent library or executable code, the same framework definitions), so there is one
# per kind of target, each made by a small object library compiled the way that kind is: JUCE
# libraries, JUCE tests (with GoogleTest), tests without JUCE, and JUCE benchmarks (with Google
# Benchmark). Unity builds then compile the files of a target as one, so that the precompiled header,
# the target's own headers and the code they instantiate are read and compiled once per target
# rather than once per file.
#
# GNU gold, part of binutils, links the many test and benchmark executables in about half the
# processor time of the default linker.
#
# mup_quick_build(<target>): call once the target is made; the settings are applied at the end of
# the calling folder, when everything the target links is known.
option(MUP_PRECOMPILED_HEADERS "Precompile JUCE's, GoogleTest's and Google Benchmark's headers" ON)
option(MUP_UNITY_BUILD "Compile the files of each library, test and benchmark in batches" ON)
option(MUP_GOLD_LINKER "Link with GNU gold when the compiler can" ON)

if(MUP_GOLD_LINKER)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=gold" MUP_HAS_GOLD_LINKER)
    if(MUP_HAS_GOLD_LINKER)
        add_link_options(-fuse-ld=gold)
    endif()
endif()

set(mup_pch_juce <juce_gui_basics/juce_gui_basics.h>)
set(mup_pch_gtest <gtest/gtest.h> <gmock/gmock.h>)
set(mup_pch_benchmark <benchmark/benchmark.h>)
set(mup_pch_std <algorithm> <array> <atomic> <cmath> <functional> <map> <memory> <optional> <set> <string>
    <string_view> <vector>)

# Files per unity batch; 0 makes each target one batch. Each compile pays a few seconds for loading
# the precompiled header and for the inline and template code it emits again, so one batch per
# target costs the least processor time; a change to one file then recompiles its whole target.
# Every file of a target meets every other in its batch, so two files cannot define the same
# file-local name, whatever files come or go.
set(MUP_UNITY_BATCH_SIZE 0 CACHE STRING "Files per unity batch (0: a whole target)")

# Whether <target> compiles against JUCE: it links mup_juce, or a library that passes mup_juce on
# to the targets that link it. Link-only entries ($<LINK_ONLY:...>) pass on no compile settings.
function(mup_compiles_with_juce out target)
    set(result FALSE)
    set(pending ${ARGN})
    set(seen "")
    while(pending)
        list(POP_FRONT pending item)
        if(item STREQUAL "mup_juce")
            set(result TRUE)
            break()
        endif()
        if(item IN_LIST seen OR NOT TARGET "${item}")
            continue()
        endif()
        list(APPEND seen "${item}")
        get_target_property(passed "${item}" INTERFACE_LINK_LIBRARIES)
        if(passed)
            list(FILTER passed EXCLUDE REGEX "^\\$<LINK_ONLY:")
            list(APPEND pending ${passed})
        endif()
    endwhile()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# The object library that makes the precompiled header of one kind of target.
function(mup_precompiled_header_maker maker)
    if(TARGET ${maker})
        return()
    endif()
    cmake_parse_arguments(ARG "EXECUTABLE" "" "LIBS;HEADERS" ${ARGN})
    set(source "${CMAKE_BINARY_DIR}/precompiled/${maker}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Makes the precompiled header of ${maker}.\n")
    add_library(${maker} OBJECT "${source}")
    target_link_libraries(${maker} PRIVATE ${ARG_LIBS} mup_warnings)
    target_precompile_headers(${maker} PRIVATE ${ARG_HEADERS})
    if(ARG_EXECUTABLE)
        # Compiled as the executables that reuse it are: position-independent executable code.
        set_target_properties(${maker} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(${maker} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    endif()
endfunction()

function(mup_apply_quick_build target)
    get_target_property(type ${target} TYPE)
    get_target_property(linked ${target} LINK_LIBRARIES)
    if(NOT linked)
        set(linked "")
    endif()
    mup_compiles_with_juce(juce ${target} ${linked})

    if(MUP_PRECOMPILED_HEADERS)
        set(maker "")
        if(type STREQUAL "EXECUTABLE")
            if("GTest::gtest" IN_LIST linked AND juce)
                set(maker mup_pch_juce_test)
                mup_precompiled_header_maker(${maker} EXECUTABLE LIBS mup_juce GTest::gtest GTest::gmock
                    HEADERS ${mup_pch_juce} ${mup_pch_gtest} ${mup_pch_std})
            elseif("GTest::gtest" IN_LIST linked)
                set(maker mup_pch_test)
                mup_precompiled_header_maker(${maker} EXECUTABLE LIBS GTest::gtest GTest::gmock
                    HEADERS ${mup_pch_gtest} ${mup_pch_std})
            elseif(("benchmark::benchmark_main" IN_LIST linked OR "mup_bench_main" IN_LIST linked) AND juce)
                set(maker mup_pch_juce_bench)
                mup_precompiled_header_maker(${maker} EXECUTABLE LIBS mup_juce benchmark::benchmark
                    HEADERS ${mup_pch_juce} ${mup_pch_benchmark} ${mup_pch_std})
            endif()
        elseif(juce)
            set(maker mup_pch_juce_library)
            mup_precompiled_header_maker(${maker} LIBS mup_juce HEADERS ${mup_pch_juce} ${mup_pch_std})
        endif()
        if(maker)
            target_precompile_headers(${target} REUSE_FROM ${maker})
        endif()
    endif()

    # A target that decides on unity builds itself keeps its decision.
    get_property(decided TARGET ${target} PROPERTY UNITY_BUILD SET)
    if(MUP_UNITY_BUILD AND NOT decided)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON
            UNITY_BUILD_MODE BATCH
            UNITY_BUILD_BATCH_SIZE ${MUP_UNITY_BATCH_SIZE})
        # A batch includes its files into one, so GCC takes a class that a file builds on a type
        # of its own anonymous namespace for one in a shared header, and warns.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
endfunction()

function(mup_quick_build target)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL mup_apply_quick_build [[${target}]])")
endfunction()
