// The media keys (play, pause, stop, previous, next, rewind, forward) as key presses of the window
// they are typed into. The framework's X11 layer drops them before any component sees them, so
// neither the key editor could capture them nor could a binding to one work. A display connection
// of the program's own listens to the window's keys beside the framework's and hands each media
// key to the window as the framework hands it every other key. Elsewhere than on X11 the framework
// delivers them itself and nothing is done here.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace mup::app
{

class MediaKeys
{
public:
    /** Listens to the keys of the window's native window, which must be on the desktop; the
        window must outlive this object. */
    explicit MediaKeys (juce::Component& window);
    ~MediaKeys();

    MediaKeys (const MediaKeys&) = delete;
    MediaKeys& operator= (const MediaKeys&) = delete;

    /** The framework's key code for an X key symbol of a media key; nothing for any other. */
    static std::optional<int> keyCodeForSymbol (unsigned long keySymbol);

private:
    struct Listener;
    std::unique_ptr<Listener> listener;
};

} // namespace mup::app
