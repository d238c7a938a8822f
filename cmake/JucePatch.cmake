# Helpers for the JUCE modules this project compiles from patched copies (JuceIdleWindows.cmake,
# JuceMessageLoopHook.cmake): each patch is a list of exact text replacements written for the JUCE
# that Debian ships (7.0.5). A text that is not found makes the module compile unchanged, with a
# warning, rather than half patched.
include_guard(GLOBAL)

# Replaces `before` by `after` in the variable `text_var`; `before` must occur exactly once.
# A miss is appended to `failures_var`.
function(mup_juce_replace_once text_var failures_var file before after)
    string(FIND "${${text_var}}" "${before}" first)
    string(FIND "${${text_var}}" "${before}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        string(REGEX MATCH "[^\n]+" first_line "${before}")
        string(STRIP "${first_line}" first_line)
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
function(mup_juce_use_patched_copy target module_dir copy_dir)
    set(patterns)
    set(pairs ${ARGN})
    list(LENGTH pairs count)
    math(EXPR last "${count} - 1")
    foreach(index RANGE 0 ${last} 2)
        list(GET pairs ${index} file)
        get_filename_component(name "${file}" NAME)
        list(APPEND patterns PATTERN "${name}" EXCLUDE)
    endforeach()
    file(COPY "${module_dir}/" DESTINATION "${copy_dir}" ${patterns})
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
