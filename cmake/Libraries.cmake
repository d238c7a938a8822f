# mup_add_library(<name> [SOURCES file...] [PUBLIC lib...] [PRIVATE lib...])
# One static library for one folder of source/. Without SOURCES it takes every .cpp and .h in the
# folder (not below it: a sub-folder with its own CMakeLists.txt is its own library). Every library
# exports the one include root source/, so includes always name their folder ("synth/dsp/Voice.h").
function(mup_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
             "${CMAKE_CURRENT_SOURCE_DIR}/detail/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/detail/*.h")
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/source")
    target_compile_features(${name} PUBLIC cxx_std_20)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE} mup_warnings)
    mup_quick_build(${name})
endfunction()
