// The display the main window's benchmarks open their windows on, kept apart from them because
// X11's headers define macros (KeyPress, None) that must not reach other files.
#pragma once

namespace mup::bench
{

/** Windows open on a bare virtual display (no window manager) once the atoms a manager would make
    exist. A server started without -noreset forgets them when its last client leaves, so one
    connection stays open for the life of the process, and another holds the server while the
    display is claimed and the atoms are made. A display of a test pool is claimed once per process:
    a second claim would wait for the first. */
void prepareDisplayForWindows();

} // namespace mup::bench
