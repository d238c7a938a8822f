# mup_add_bench(<name> SOURCES ... [LIBS ...]): a Google Benchmark executable, built but never run by ctest.
# One that links the benchmark kit (mup_bench_kit) runs from the kit's main, which deletes what the
# run kept and shuts JUCE down before static destruction; the others from Google Benchmark's.
find_package(benchmark REQUIRED)

function(mup_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if("mup_bench_kit" IN_LIST ARG_LIBS)
        set(bench_main mup_bench_main)
    else()
        set(bench_main benchmark::benchmark_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${bench_main} mup_warnings)
    mup_quick_build(${name})
endfunction()
