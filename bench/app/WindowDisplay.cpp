/*
 * One X connection stays open for the whole process, closed by a static Keeper at exit.
 */
#include "WindowDisplay.h"

#include "TestDisplay.h"

#include <X11/Xlib.h>

namespace mup::bench
{

void prepareDisplayForWindows()
{
    struct Keeper
    {
        ::Display* display = nullptr;
        ~Keeper()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }
    };
    static const Keeper keeper { [] {
        ::Display* holder = XOpenDisplay (nullptr);
        mup::test::claimTestDisplay();
        ::Display* claimed = XOpenDisplay (nullptr);
        // Closed only after the lasting connection opened, so the server keeps a client
        // throughout.
        if (holder != nullptr)
            XCloseDisplay (holder);
        return claimed;
    }() };
}

} // namespace mup::bench
