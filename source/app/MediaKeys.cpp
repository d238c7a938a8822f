#include "app/MediaKeys.h"

#if JUCE_LINUX || JUCE_BSD
#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib names its key event KeyPress; below, the framework's class of that name is meant. The
// constant stays reachable as the event type.
constexpr int xKeyPressEvent = KeyPress;
#undef KeyPress
#endif

namespace mup::app
{

std::optional<int> MediaKeys::keyCodeForSymbol (unsigned long keySymbol)
{
#if JUCE_LINUX || JUCE_BSD
    // The framework knows four media keys; pause is the play key of keyboards that have both, and
    // previous and next track are the rewind and fast-forward keys of those that have no others.
    switch (keySymbol)
    {
        case XF86XK_AudioPlay:
        case XF86XK_AudioPause: return juce::KeyPress::playKey;
        case XF86XK_AudioStop: return juce::KeyPress::stopKey;
        case XF86XK_AudioNext:
        case XF86XK_AudioForward: return juce::KeyPress::fastForwardKey;
        case XF86XK_AudioPrev:
        case XF86XK_AudioRewind: return juce::KeyPress::rewindKey;
        default: break;
    }
#else
    juce::ignoreUnused (keySymbol);
#endif
    return std::nullopt;
}

#if JUCE_LINUX || JUCE_BSD
namespace
{
juce::ModifierKeys modifiersOf (unsigned int state)
{
    int flags = 0;
    if ((state & ShiftMask) != 0)
        flags |= juce::ModifierKeys::shiftModifier;
    if ((state & ControlMask) != 0)
        flags |= juce::ModifierKeys::ctrlModifier;
    if ((state & Mod1Mask) != 0)
        flags |= juce::ModifierKeys::altModifier;
    return juce::ModifierKeys (flags);
}
} // namespace

struct MediaKeys::Listener
{
    explicit Listener (juce::Component& w)
        : window (w)
    {
        auto* peer = window.getPeer();
        if (peer == nullptr)
            return;
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        // X hands a window's key events to every connection that asks for them, so the
        // framework's own connection still gets each key as before.
        XSelectInput (display, (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()), KeyPressMask);
        XFlush (display);
        connection = ConnectionNumber (display);
        juce::LinuxEventLoop::registerFdCallback (connection, [this] (int) { readEvents(); });
    }

    ~Listener()
    {
        if (connection >= 0)
            juce::LinuxEventLoop::unregisterFdCallback (connection);
        if (display != nullptr)
            XCloseDisplay (display);
    }

    void readEvents()
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type != xKeyPressEvent)
                continue;
            const auto code = keyCodeForSymbol (XLookupKeysym (&event.xkey, 0));
            if (! code)
                continue;
            // Through the window, so the key reaches the focused component and its parents as
            // every other key does.
            if (auto* peer = window.getPeer())
                peer->handleKeyPress (juce::KeyPress (*code, modifiersOf (event.xkey.state), 0));
        }
    }

    juce::Component& window;
    ::Display* display = nullptr;
    int connection = -1;
};
#else
struct MediaKeys::Listener
{
    explicit Listener (juce::Component&) {}
};
#endif

MediaKeys::MediaKeys (juce::Component& window)
    : listener (std::make_unique<Listener> (window))
{
}

MediaKeys::~MediaKeys() = default;

} // namespace mup::app
