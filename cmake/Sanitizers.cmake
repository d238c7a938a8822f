# -DMUP_SANITIZE=<list> builds everything (JUCE included) with those sanitizers: one of them or a
# comma-separated list, such as "address,undefined" or "thread". scripts/sanitize uses both forms.
set(MUP_SANITIZE "" CACHE STRING
    "Sanitizers to build with: address, undefined, leak, thread or a comma-separated list; empty for none")
if(MUP_SANITIZE)
    string(REPLACE "," ";" mup_sanitizers "${MUP_SANITIZE}")
    foreach(sanitizer IN LISTS mup_sanitizers)
        if(NOT sanitizer MATCHES "^(address|undefined|leak|thread)$")
            message(FATAL_ERROR "MUP_SANITIZE: unknown sanitizer '${sanitizer}' in '${MUP_SANITIZE}'")
        endif()
    endforeach()
    if("thread" IN_LIST mup_sanitizers AND ("address" IN_LIST mup_sanitizers OR "leak" IN_LIST mup_sanitizers))
        message(FATAL_ERROR "MUP_SANITIZE: thread cannot be combined with address or leak")
    endif()
    add_compile_options(-fsanitize=${MUP_SANITIZE} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${MUP_SANITIZE})
endif()
