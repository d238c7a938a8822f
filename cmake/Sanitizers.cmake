# -DMUP_SANITIZE=thread|address|undefined builds everything (JUCE included) with that sanitizer.
set(MUP_SANITIZE "" CACHE STRING "Sanitizer to build with: thread, address, undefined or empty")
if(MUP_SANITIZE)
    add_compile_options(-fsanitize=${MUP_SANITIZE} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${MUP_SANITIZE})
endif()
