# JUCE's modules compiled once into one static library, `mup_juce`. Every app, library and test
# links it and inherits the same JUCE settings; nothing links juce::juce_* directly, or the modules
# would compile again in that target. Only the modules the code uses: it reads and writes no audio
# files and uses none of the ready-made audio components, so juce_audio_formats and
# juce_audio_utils stay out.
find_package(JUCE CONFIG REQUIRED)
if(JUCE_VERSION VERSION_LESS 7 OR NOT JUCE_VERSION VERSION_LESS 8)
    message(FATAL_ERROR "JUCE 7 is required, found ${JUCE_VERSION}")
endif()
include(JuceIdleWindows)
include(JuceAltKey)
include(JuceMessageLoopHook)
include(JuceUtf8Text)
# The patches of the window module (its idle timer, the Alt key) go into one copy of it.
include(JucePatch)
mup_juce_compile_patched_module(juce_gui_basics)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MUP_JUCE_LINUX_DEPS REQUIRED IMPORTED_TARGET libcurl libpng libjpeg)

add_library(mup_juce STATIC)

target_link_libraries(mup_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_processors
    PUBLIC
        PkgConfig::MUP_JUCE_LINUX_DEPS
        juce::juce_recommended_config_flags)

target_compile_definitions(mup_juce
    PUBLIC
        JUCE_USE_CURL=1
        JUCE_JACK=1
        JUCE_ALSA=1
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_USE_LAME_AUDIO_FORMAT=0
        JUCE_USE_WINDOWS_MEDIA_FORMAT=0
        JUCE_WEB_BROWSER=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=1 # the test kit and benchmarks pump messages with runDispatchLoopUntil
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_PLUGINHOST_VST3=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_USE_XRANDR=1
        JUCE_USE_XINERAMA=1
        JUCE_USE_XCURSOR=1
        JUCE_USE_XSHM=1
    INTERFACE
        $<TARGET_PROPERTY:mup_juce,COMPILE_DEFINITIONS>)

target_include_directories(mup_juce SYSTEM
    INTERFACE
        $<TARGET_PROPERTY:mup_juce,INCLUDE_DIRECTORIES>)

set_target_properties(mup_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
