# mup_add_resources(<target> SOURCES file...): the files compiled in as byte arrays in namespace
# BinaryData (JUCE's binary-data generator), regenerated whenever one of the files changes.
function(mup_add_resources target)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    juce_add_binary_data(${target} NAMESPACE BinaryData SOURCES ${ARG_SOURCES})

    # The generator's own rule only watches its list of file names, not the files themselves.
    set(first_output "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp")
    add_custom_command(OUTPUT "${first_output}" APPEND DEPENDS ${ARG_SOURCES})

    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# mup_find_system_file(<var> <file name> <package> PATHS <folder>...): the full path of a file that a Debian
# package installs (fonts), or a configure error naming the package to install.
function(mup_find_system_file var name package)
    cmake_parse_arguments(ARG "" "" "PATHS" ${ARGN})
    find_file(${var} "${name}" PATHS ${ARG_PATHS} NO_DEFAULT_PATH)
    if(NOT ${var})
        message(FATAL_ERROR "${name} not found: install the Debian package ${package}")
    endif()
endfunction()
