# mup_add_bench(<name> SOURCES ... [LIBS ...]): a Google Benchmark executable, built but never run by ctest.
find_package(benchmark REQUIRED)

function(mup_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main mup_warnings)
    mup_quick_build(${name})
endfunction()
