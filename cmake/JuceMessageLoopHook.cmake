# JUCE's Linux message loop gives the program no say before it goes to sleep in poll(). The display
# queue watch needs one: events that the display library read into its own queue while the message
# thread waited for a reply leave the connection's descriptor unreadable, and poll() would sleep on
# them. So the module juce_events is compiled from a copy, made here at configure time, whose loop
# calls `juce::juce_messageLoopIdleHook`, when one is set, each time it finds nothing to dispatch,
# before it sleeps or returns to a caller that sleeps. A hook that dispatched something itself
# returns true, and the loop counts that as a message dispatched.
#
# When the text to change is not found (another JUCE version) configuration warns and the module
# compiles unchanged; MUP_JUCE_MESSAGE_LOOP_HOOK is then not defined, and the watch stands aside.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()
include(JucePatch)

get_target_property(_mup_modules_dir juce_events INTERFACE_JUCE_MODULE_PATH)
set(_mup_events_dir "${_mup_modules_dir}/juce_events")
set(_mup_events_copy_dir "${CMAKE_BINARY_DIR}/juce_message_loop_hook/juce_events")
set(_mup_messaging_file "native/juce_linux_Messaging.cpp")

set(_mup_failures)
mup_juce_read_module_file(_mup_messaging _mup_failures "${_mup_events_dir}" ${_mup_messaging_file})

mup_juce_replace_once(_mup_messaging _mup_failures ${_mup_messaging_file} [==[
// this function expects that it will NEVER be called simultaneously for two concurrent threads
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages)
{
    for (;;)
    {
        if (LinuxErrorHandling::keyboardBreakOccurred)
            JUCEApplicationBase::quit();

        if (auto* runLoop = InternalRunLoop::getInstanceWithoutCreating())
        {
            if (runLoop->dispatchPendingEvents())
                break;

            if (returnIfNoPendingMessages)
]==] [==[
// Patched: called on the message thread whenever the loop finds nothing to dispatch, before it
// sleeps or returns to a caller that sleeps; true when it dispatched something itself.
bool (*juce_messageLoopIdleHook)() = nullptr;

// this function expects that it will NEVER be called simultaneously for two concurrent threads
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages)
{
    for (;;)
    {
        if (LinuxErrorHandling::keyboardBreakOccurred)
            JUCEApplicationBase::quit();

        if (auto* runLoop = InternalRunLoop::getInstanceWithoutCreating())
        {
            if (runLoop->dispatchPendingEvents())
                break;

            if (juce_messageLoopIdleHook != nullptr && juce_messageLoopIdleHook())
                break;

            if (returnIfNoPendingMessages)
]==])

if(_mup_failures)
    list(JOIN _mup_failures "\n  " _mup_failures_text)
    message(WARNING
        "JUCE's Linux message loop is compiled unpatched: its idle hook was written for JUCE 7.0.5 "
        "and this JUCE (${JUCE_VERSION}, ${_mup_events_dir}) lacks what it changes:\n"
        "  ${_mup_failures_text}\n"
        "Keys and clicks that the display library reads ahead may wait until the next event. "
        "Update cmake/JuceMessageLoopHook.cmake.")
    return()
endif()

mup_juce_use_patched_copy(juce_events "${_mup_events_dir}" "${_mup_events_copy_dir}"
    ${_mup_messaging_file} _mup_messaging)
set(MUP_JUCE_MESSAGE_LOOP_HOOK ON)
message(STATUS "JUCE's Linux message loop: idle hook for the display queue watch (patched copy in ${_mup_events_copy_dir})")
