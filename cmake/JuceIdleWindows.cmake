# JUCE 7's Linux window peer runs a timer at the display's refresh rate (60 Hz, 100 Hz under Xvfb)
# for every window, whether or not anything waits to be painted: most of what an idle application
# costs. The module juce_gui_basics is therefore compiled from a copy, made at configure time
# (JucePatch.cmake), in which that timer runs only while a repaint waits or a VBlankAttachment
# listens, plus one late tick that frees the back buffer as JUCE does after 3 s without a paint. A
# repaint that wakes it is painted from a posted message, so that an occasional repaint (a 20 Hz
# animation) costs one message rather than two trips through the timer thread.
#
# The change is a list of exact text replacements written for JUCE 7.0.5. When a file it patches is
# not there, or a replacement no longer finds its text (another JUCE version), configuration warns
# and the files compile unchanged: windows then wake at the refresh rate again, but nothing breaks.
option(MUP_JUCE_IDLE_WINDOWS "Compile JUCE's Linux window peer so that its timer sleeps while nothing is painted" ON)

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT MUP_JUCE_IDLE_WINDOWS)
    return()
endif()
include(JucePatch)

# Says why the change is left out. `failures` lists what was not found: a file, or the first
# line of a text to replace.
function(mup_juce_idle_windows_unpatched module_dir failures)
    list(JOIN failures "\n  " failures_text)
    message(WARNING
        "JUCE's Linux window peer is compiled without its idle-timer change: it was written for "
        "JUCE 7.0.5 and this JUCE (${JUCE_VERSION}, ${module_dir}) lacks what it changes:\n"
        "  ${failures_text}\n"
        "Every window will wake at the display's refresh rate while idle. "
        "Update cmake/JuceIdleWindows.cmake or configure with -DMUP_JUCE_IDLE_WINDOWS=OFF.")
endfunction()

get_target_property(_mup_modules_dir juce_gui_basics INTERFACE_JUCE_MODULE_PATH)
set(_mup_module_dir "${_mup_modules_dir}/juce_gui_basics")
set(_mup_peer_file "native/juce_linux_Windowing.cpp")
set(_mup_vblank_file "windows/juce_VBlankAttachement.cpp")

# Another JUCE version may name or place these files differently.
set(_mup_failures)
mup_juce_read_module_file(_mup_peer _mup_failures "${_mup_module_dir}" ${_mup_peer_file})
mup_juce_read_module_file(_mup_vblank _mup_failures "${_mup_module_dir}" ${_mup_vblank_file})
if(_mup_failures)
    mup_juce_idle_windows_unpatched("${_mup_module_dir}" "${_mup_failures}")
    return()
endif()

# A repaint wakes the timer. Its first tick comes a frame after the previous tick, or, after a
# longer sleep, as soon as the message loop is free (posted as a message, so the repaints of one
# event still come together): a change after a pause shows without waiting for a frame, and a window
# that keeps repainting still paints at most once a frame.
mup_juce_replace_once(_mup_peer _mup_failures ${_mup_peer_file} [==[
    void repaint (const Rectangle<int>& area) override
    {
        if (repainter != nullptr)
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));
    }
]==] [==[
    void repaint (const Rectangle<int>& area) override
    {
        if (repainter != nullptr)
        {
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));
            wakeVBlankTimer();
        }
    }

    // Patched: the vertical-blank timer sleeps while there is nothing to paint and no
    // VBlankAttachment listens; repaints and new listeners wake it.
    void wakeVBlankTimer()
    {
        if (vBlankAwake)
            return;

        vBlankAwake = true;
        const auto sinceLastTick = Time::getMillisecondCounter() - lastVBlankMs;

        if (sinceLastTick < (uint32) getVBlankIntervalMs())
            vBlankManager.startTimer (getVBlankIntervalMs() - (int) sinceLastTick);
        else
            vBlankManager.tickSoon();
    }
]==])

# A tick tells whether the next one has work; the time left before the back buffer is freed.
mup_juce_replace_once(_mup_peer _mup_failures ${_mup_peer_file} [==[
        void dispatchDeferredRepaints()
        {
            XWindowSystem::getInstance()->processPendingPaintsForWindow (peer.windowH);

            if (XWindowSystem::getInstance()->getNumPaintsPendingForWindow (peer.windowH) > 0)
                return;

            if (! regionsNeedingRepaint.isEmpty())
                performAnyPendingRepaintsNow();
            else if (Time::getApproximateMillisecondCounter() > lastTimeImageUsed + 3000)
                image = Image();
        }
]==] [==[
        // Returns true while a repaint waits. A paint in flight alone needs no tick: the event
        // loop counts its completion, and a repaint asked for meanwhile keeps the timer running
        // until that completion lets it through.
        bool dispatchDeferredRepaints()
        {
            XWindowSystem::getInstance()->processPendingPaintsForWindow (peer.windowH);

            if (XWindowSystem::getInstance()->getNumPaintsPendingForWindow (peer.windowH) > 0)
                return ! regionsNeedingRepaint.isEmpty();

            if (! regionsNeedingRepaint.isEmpty())
                performAnyPendingRepaintsNow();
            else if (Time::getMillisecondCounter() - lastTimeImageUsed > imageKeptMs)
                image = Image();

            return ! regionsNeedingRepaint.isEmpty();
        }

        // 0 when no back buffer is held.
        int getMillisecondsUntilImageRelease() const
        {
            if (image.isNull())
                return 0;

            const auto idle = Time::getMillisecondCounter() - lastTimeImageUsed;
            return idle >= imageKeptMs ? 1 : (int) (imageKeptMs + 1 - idle);
        }

        static constexpr uint32 imageKeptMs = 3000;
]==])

# A paint is sent to the display server at once. JUCE leaves it in the connection's buffer for the
# next tick to flush; a sleeping timer has no next tick.
mup_juce_replace_once(_mup_peer _mup_failures ${_mup_peer_file} [==[
                for (auto& i : originalRepaintRegion)
                   XWindowSystem::getInstance()->blitToWindow (peer.windowH, image, i, totalArea);
            }
]==] [==[
                for (auto& i : originalRepaintRegion)
                   XWindowSystem::getInstance()->blitToWindow (peer.windowH, image, i, totalArea);

                XWindowSystemUtilities::ScopedXLock xLock;
                X11Symbols::getInstance()->xFlush (XWindowSystem::getInstance()->getDisplay());
            }
]==])

# Each tick: while work is left, tick once a frame; otherwise sleep, leaving at most a timer that
# frees the back buffer (one already running is kept, and put off again when it comes early).
mup_juce_replace_once(_mup_peer _mup_failures ${_mup_peer_file} [==[
    void onVBlank()
    {
        vBlankListeners.call ([] (auto& l) { l.onVBlank(); });

        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();
    }
]==] [==[
    void onVBlank()
    {
        lastVBlankMs = Time::getMillisecondCounter();
        vBlankListeners.call ([] (auto& l) { l.onVBlank(); });

        const auto repaintWaits = repainter != nullptr && repainter->dispatchDeferredRepaints();

        if (repaintWaits || ! vBlankListeners.isEmpty())
        {
            vBlankAwake = true;

            if (! vBlankManager.isTimerRunning() || vBlankManager.getTimerInterval() != getVBlankIntervalMs())
                vBlankManager.startTimer (getVBlankIntervalMs());

            return;
        }

        vBlankAwake = false;
        const auto releaseMs = repainter != nullptr ? repainter->getMillisecondsUntilImageRelease() : 0;

        if (releaseMs == 0)
            vBlankManager.stopTimer();
        else if (! vBlankManager.isTimerRunning() || vBlankManager.getTimerInterval() <= getVBlankIntervalMs())
            vBlankManager.startTimer (releaseMs);
    }

    int getVBlankIntervalMs() const { return jmax (1, 1000 / vBlankFrequencyHz); }
]==])

# The timer's one tick posted as a message.
mup_juce_replace_once(_mup_peer _mup_failures ${_mup_peer_file} [==[
    class LinuxVBlankManager  : public Timer
    {
    public:
        explicit LinuxVBlankManager (std::function<void()> cb)  : callback (std::move (cb))
        {
            jassert (callback);
        }

        ~LinuxVBlankManager() override           { stopTimer(); }

        //==============================================================================
        void timerCallback() override            { callback(); }

    private:
        std::function<void()> callback;
]==] [==[
    class LinuxVBlankManager  : public Timer,
                                private AsyncUpdater
    {
    public:
        explicit LinuxVBlankManager (std::function<void()> cb)  : callback (std::move (cb))
        {
            jassert (callback);
        }

        ~LinuxVBlankManager() override           { stopTimer(); cancelPendingUpdate(); }

        //==============================================================================
        void timerCallback() override            { callback(); }

        // One tick as soon as the message loop is free, without the timer thread.
        void tickSoon()                          { triggerAsyncUpdate(); }

    private:
        void handleAsyncUpdate() override        { callback(); }

        std::function<void()> callback;
]==])

# The refresh rate is only noted: a sleeping timer starts with it, a running one takes it up at its
# next tick.
mup_juce_replace_once(_mup_peer _mup_failures ${_mup_peer_file} [==[
            if (vBlankManager.getTimerInterval() != frequencyToUse)
                vBlankManager.startTimerHz (frequencyToUse);
]==] [==[
            vBlankFrequencyHz = frequencyToUse;
]==])

mup_juce_replace_once(_mup_peer _mup_failures ${_mup_peer_file} [==[
    LinuxVBlankManager vBlankManager { [this]() { onVBlank(); } };
]==] [==[
    LinuxVBlankManager vBlankManager { [this]() { onVBlank(); } };
    int vBlankFrequencyHz = 100;
    bool vBlankAwake = false;
    uint32 lastVBlankMs = 0;
]==])

mup_juce_replace_once(_mup_peer _mup_failures ${_mup_peer_file} [==[
bool LinuxComponentPeer::isActiveApplication = false;
]==] [==[
bool LinuxComponentPeer::isActiveApplication = false;

void juce_wakeVBlankTimer (ComponentPeer& peer)
{
    if (auto* linuxPeer = dynamic_cast<LinuxComponentPeer*> (&peer))
        linuxPeer->wakeVBlankTimer();
}
]==])

# A listener that attaches while the timer sleeps wakes it.
mup_juce_replace_once(_mup_vblank _mup_failures ${_mup_vblank_file} [==[
namespace juce
{

VBlankAttachment::VBlankAttachment (Component* c, std::function<void()> callbackIn)
]==] [==[
namespace juce
{

#if JUCE_LINUX || JUCE_BSD
 void juce_wakeVBlankTimer (ComponentPeer&);
#endif

VBlankAttachment::VBlankAttachment (Component* c, std::function<void()> callbackIn)
]==])

mup_juce_replace_once(_mup_vblank _mup_failures ${_mup_vblank_file} [==[
            peer->addVBlankListener (this);
]==] [==[
            peer->addVBlankListener (this);

           #if JUCE_LINUX || JUCE_BSD
            juce_wakeVBlankTimer (*peer);
           #endif
]==])

if(_mup_failures)
    mup_juce_idle_windows_unpatched("${_mup_module_dir}" "${_mup_failures}")
    return()
endif()

mup_juce_add_patched_files(juce_gui_basics
    ${_mup_peer_file} _mup_peer
    ${_mup_vblank_file} _mup_vblank)
message(STATUS "JUCE's Linux window peer: timer sleeps while idle (in the patched copy of juce_gui_basics)")
