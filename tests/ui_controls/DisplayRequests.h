// How many requests the framework has sent to the display server: a count that moves with every
// request on its connection, whatever the request and however long the answer takes.
#pragma once

namespace mup::test
{

/** Requests sent so far on the framework's connection to the display server. */
unsigned long displayRequestsSent();

} // namespace mup::test
