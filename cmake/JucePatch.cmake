# Helpers for the JUCE modules this project compiles from patched copies (JuceIdleWindows.cmake,
# JuceAltKey.cmake, JuceMessageLoopHook.cmake, JuceUtf8Text.cmake): each patch is a list of exact
# text replacements written for the JUCE that Debian ships (7.0.5). A text that is not found leaves
# that patch out, with a warning, rather than half applied.
include_guard(GLOBAL)

# Replaces `before` by `after` in the variable `text_var`; `before` must occur exactly once.
# A miss is appended to `failures_var`.
function(mup_juce_replace_once text_var failures_var file before after)
    string(FIND "${${text_var}}" "${before}" first)
    string(FIND "${${text_var}}" "${before}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        string(REGEX MATCH "[^\n]+" first_line "${before}")
        string(STRIP "${first_line}" first_line)
        # A semicolon would split the line into two entries of the list.
        string(REPLACE ";" "\\;" first_line "${first_line}")
        list(APPEND ${failures_var} "${file}: \"${first_line}\"")
        set(${failures_var} "${${failures_var}}" PARENT_SCOPE)
        return()
    endif()
    string(REPLACE "${before}" "${after}" replaced "${${text_var}}")
    set(${text_var} "${replaced}" PARENT_SCOPE)
endfunction()

# Writes the copy of a module: every file of `module_dir` into `copy_dir`, the patched ones from the
# variables named in the pairs that follow (a file relative to the module, then the variable holding
# its text), and has the module's target compile the copy. Unchanged files keep their time stamps
# and patched ones are written only when their text differs, so reconfiguring rebuilds nothing.
# A file patched at the last configuration and no longer (a patch left out since) gets JUCE's text
# back with a new time stamp: with its own older one, the build would keep what it compiled from
# the patched text.
function(mup_juce_use_patched_copy target module_dir copy_dir)
    set(patterns)
    set(patched)
    set(pairs ${ARGN})
    list(LENGTH pairs count)
    math(EXPR last "${count} - 1")
    foreach(index RANGE 0 ${last} 2)
        list(GET pairs ${index} file)
        list(APPEND patched "${file}")
        get_filename_component(name "${file}" NAME)
        list(APPEND patterns PATTERN "${name}" EXCLUDE)
    endforeach()
    set(record "${copy_dir}.patched")
    set(patched_before)
    if(EXISTS "${record}")
        file(STRINGS "${record}" patched_before)
    endif()
    file(COPY "${module_dir}/" DESTINATION "${copy_dir}" ${patterns})
    foreach(file IN LISTS patched_before)
        if(NOT file IN_LIST patched AND EXISTS "${copy_dir}/${file}")
            file(TOUCH "${copy_dir}/${file}")
        endif()
    endforeach()
    list(JOIN patched "\n" patched_text)
    file(WRITE "${record}" "${patched_text}\n")
    foreach(index RANGE 0 ${last} 2)
        math(EXPR next "${index} + 1")
        list(GET pairs ${index} file)
        list(GET pairs ${next} text_var)
        set(destination "${copy_dir}/${file}")
        file(WRITE "${destination}.new" "${${text_var}}")
        file(COPY_FILE "${destination}.new" "${destination}" ONLY_IF_DIFFERENT)
        file(REMOVE "${destination}.new")
    endforeach()
    get_filename_component(module "${module_dir}" NAME)
    set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${copy_dir}/${module}.cpp")
endfunction()

# Reads a file of a module into the variable `text_var` with LF line endings (JUCE's sources end
# their lines with CR LF) and makes it a configure dependency; a missing file is appended to
# `failures_var` instead.
function(mup_juce_read_module_file text_var failures_var module_dir file)
    set(path "${module_dir}/${file}")
    if(NOT EXISTS "${path}")
        list(APPEND ${failures_var} "${file}: no such file")
        set(${failures_var} "${${failures_var}}" PARENT_SCOPE)
        return()
    endif()
    # Only files that exist become configure dependencies: a missing one would make every build ask
    # for a file no rule makes.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    file(READ "${path}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# Several patches may change different files of one module, each of them applied or left out on its
# own; the module is compiled from one copy that holds every file they changed. A patch adds its
# files here (a file relative to the module, then the variable holding its text, in pairs), from the
# scope that includes the patches, where the texts stay until `mup_juce_compile_patched_module`.
macro(mup_juce_add_patched_files module)
    list(APPEND MUP_JUCE_PATCHED_FILES_${module} ${ARGN})
endmacro()

# Has `module` compile from a copy in build/juce_patched/ with every file that the patches added,
# or, when none did, from JUCE's own module.
function(mup_juce_compile_patched_module module)
    if(NOT MUP_JUCE_PATCHED_FILES_${module})
        return()
    endif()
    get_target_property(modules_dir ${module} INTERFACE_JUCE_MODULE_PATH)
    mup_juce_use_patched_copy(${module} "${modules_dir}/${module}" "${CMAKE_BINARY_DIR}/juce_patched/${module}"
        ${MUP_JUCE_PATCHED_FILES_${module}})
endfunction()
