// Gives a test process a display of its own from the pool that scripts/with-displays starts.
#pragma once

#include <string>

namespace mup::test
{

/** When MUP_TEST_DISPLAYS lists a pool of displays, takes one that no other test process holds
    (waiting for one when all are taken) and points DISPLAY at it for the life of the process.
    Without a pool DISPLAY stays as it is. Processes started from this one inherit its display
    rather than take one of the pool. Then makes the few atoms the framework needs from a
    window manager, so windows open on a bare virtual display. Call before the framework opens the
    display. */
void claimTestDisplay();

/** A display name (":N") that no X server of this machine serves: neither its lock file nor its
    socket exists. For tests of a program started where it cannot open a display. */
std::string unusedDisplayName();

} // namespace mup::test
