// The X declarations clash with the test framework's names, so they stay in this file.
#include "ui/DisplayWatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace mup::test
{
namespace
{
// A window asked about may be gone by the time the question arrives; that is an answer, not a
// failure of the test.
int ignoreErrors (::Display*, XErrorEvent*)
{
    // Returning instead of exiting keeps the process alive; the default Xlib handler would print
    // the error and end it.
    return 0;
}

/** Ignores the errors of the requests made while it exists, and puts the handler it replaced
    (the framework's, in a test that runs one) back afterwards. */
class IgnoredErrors
{
public:
    // XSetErrorHandler is process-wide, so while this lives it also silences errors on the
    // framework's own connection.
    IgnoredErrors()
        : previous (XSetErrorHandler (ignoreErrors))
    {
    }
    ~IgnoredErrors() { XSetErrorHandler (previous); }
    IgnoredErrors (const IgnoredErrors&) = delete;
    IgnoredErrors& operator= (const IgnoredErrors&) = delete;

private:
    XErrorHandler previous;
};

juce::String titleOf (::Display* display, ::Window window)
{
    XTextProperty property {};
    // A window without WM_NAME, or one already gone, whose error is ignored, yields an empty
    // title.
    if (XGetWMName (display, window, &property) == 0 || property.value == nullptr)
        return {};
    juce::String title;
    char** list = nullptr;
    int count = 0;
    // The conversion turns whatever encoding the property uses into UTF-8, and only the first
    // string of the list is kept.
    if (Xutf8TextPropertyToTextList (display, &property, &list, &count) == Success && list != nullptr)
    {
        if (count > 0)
            title = juce::String::fromUTF8 (list[0]);
        XFreeStringList (list);
    }
    XFree (property.value);
    return title;
}
} // namespace

// Holding the Xlib Display pointer here keeps X types out of the header.
struct WindowMapWatch::Connection
{
    ::Display* display = nullptr;
};

WindowMapWatch::WindowMapWatch()
    : connection (std::make_unique<Connection>())
{
    // This is a second, separate connection to the server named by DISPLAY, independent of the
    // framework's.
    connection->display = XOpenDisplay (nullptr);
    if (connection->display == nullptr)
        return;
    // Selecting substructure events on the root reports the mapping, unmapping and destruction of
    // top-level windows. The XSync puts the selection in force before the constructor returns, so
    // no later map goes unseen.
    XSelectInput (connection->display, DefaultRootWindow (connection->display), SubstructureNotifyMask);
    XSync (connection->display, False);
}

WindowMapWatch::~WindowMapWatch()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

bool WindowMapWatch::watching() const
{
    return connection->display != nullptr;
}

// Events accumulate in seen across calls, so each call returns the whole history since
// construction.
std::vector<WindowMapWatch::Event> WindowMapWatch::events()
{
    auto* display = connection->display;
    if (display == nullptr)
        return seen;
    const IgnoredErrors ignored;
    // The round trip queues every event the server generated before it processed the sync.
    XSync (display, False);
    while (XPending (display) > 0)
    {
        XEvent e;
        XNextEvent (display, &e);
        const auto known = [this] (::Window w) { return std::find (managed.begin(), managed.end(), w) != managed.end(); };
        switch (e.type)
        {
            case MapNotify:
                // Override-redirect windows such as menus and tooltips are skipped, since no
                // window manager would manage them.
                if (e.xmap.event == e.xmap.window || e.xmap.override_redirect)
                    break;
                // managed lists each window once, however often it maps, but every map is
                // recorded. Only listed windows have their unmaps and destroys recorded.
                if (! known (e.xmap.window))
                    managed.push_back (e.xmap.window);
                seen.push_back ({ Event::Kind::Mapped, e.xmap.window, titleOf (display, e.xmap.window) });
                break;
            case UnmapNotify:
                if (known (e.xunmap.window))
                    seen.push_back ({ Event::Kind::Unmapped, e.xunmap.window, titleOf (display, e.xunmap.window) });
                break;
            case DestroyNotify:
                if (known (e.xdestroywindow.window))
                    seen.push_back ({ Event::Kind::Destroyed, e.xdestroywindow.window, {} });
                break;
            default: break;
        }
    }
    return seen;
}

std::vector<unsigned long> WindowMapWatch::mappedWindows()
{
    std::vector<unsigned long> windows;
    // A window mapped twice appears twice in the result.
    for (const auto& event : events())
        if (event.kind == Event::Kind::Mapped)
            windows.push_back (event.window);
    return windows;
}

juce::String WindowMapWatch::describe()
{
    juce::String lines;
    for (const auto& e : events())
        lines << (e.kind == Event::Kind::Mapped ? "mapped " : e.kind == Event::Kind::Unmapped ? "unmapped "
                                                                                              : "destroyed ")
              << juce::String (e.window) << " \"" << e.title << "\"\n";
    return lines;
}

juce::Image screenPictureOfWindow (unsigned long window)
{
    ::Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};
    const IgnoredErrors ignored;
    juce::Image picture;
    XWindowAttributes attributes {};
    // Only a viewable window is captured; an unmapped or vanished one gives an empty image.
    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
    {
        if (auto* image = XGetImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height,
                                     AllPlanes, ZPixmap))
        {
            picture = juce::Image (juce::Image::RGB, attributes.width, attributes.height, false);
            const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x)
                {
                    // The fixed shifts take 8 bits per channel. With masks 0xff0000, 0xff00 and
                    // 0xff, pixel 0x336699 gives red 0x33, green 0x66 and blue 0x99.
                    const auto p = XGetPixel (image, x, y);
                    pixels.setPixelColour (x, y,
                                           juce::Colour ((juce::uint8) ((p & image->red_mask) >> 16),
                                                         (juce::uint8) ((p & image->green_mask) >> 8),
                                                         (juce::uint8) (p & image->blue_mask)));
                }
            XDestroyImage (image);
        }
    }
    // Syncing before closing lets any error from these requests arrive while the ignoring handler
    // is still installed.
    XSync (display, False);
    XCloseDisplay (display);
    return picture;
}

} // namespace mup::test
