# Use ccache for every compile when it is installed: a rebuild of the JUCE library then costs seconds.
# The precompiled headers (cmake/QuickBuild.cmake) are cached too, with the settings ccache needs
# for them: it may not tell their macros apart from the command line's, and they are always newer
# than the compile that uses them. GCC must also name the header in its preprocessed output.
find_program(MUP_CCACHE ccache)
if(MUP_CCACHE)
    set(mup_ccache_launcher "${CMAKE_COMMAND}" -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "${MUP_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${mup_ccache_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${mup_ccache_launcher})
    add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-fpch-preprocess>)
endif()
