# Use ccache for every compile when it is installed: a rebuild of the JUCE library then costs seconds.
find_program(MUP_CCACHE ccache)
if(MUP_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${MUP_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${MUP_CCACHE}")
endif()
