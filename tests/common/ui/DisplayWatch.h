// What another program does on the display, seen through a connection of the test's own: the
// windows it puts on the screen (for a test that a program shows one window, once) and pictures of
// them as the screen shows them.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace mup::test
{

/** Records, from its making on, every application window mapped on the display's screen: top-level
    windows that the window manager would frame (menus and tooltips, which bypass it, are left
    out). */
class WindowMapWatch
{
public:
    struct Event
    {
        enum class Kind
        {
            Mapped,
            Unmapped,
            Destroyed
        };
        Kind kind;
        unsigned long window;
        juce::String title; // empty when the window had none or was gone before it was asked
    };

    WindowMapWatch();
    ~WindowMapWatch();
    WindowMapWatch (const WindowMapWatch&) = delete;
    WindowMapWatch& operator= (const WindowMapWatch&) = delete;

    /** False when the display could not be opened. */
    bool watching() const;

    /** Every event so far, oldest first (reads what has arrived). */
    std::vector<Event> events();

    /** The windows mapped so far, once per map, oldest first. */
    std::vector<unsigned long> mappedWindows();

    /** Every event so far, one line each ("mapped 4194325 "MUP Chords""), for a failure message. */
    juce::String describe();

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
    std::vector<Event> seen;
    std::vector<unsigned long> managed; // windows known to be application windows
};

/** The picture of a window's area as the screen shows it now (the window must be mapped and not
    covered); an invalid image when it cannot be read. The window id is the X window number. */
juce::Image screenPictureOfWindow (unsigned long window);

} // namespace mup::test
