// The guitar shape file compiled into the library, so the shapes never depend on the files or the
// working folder of a running program.
#pragma once

#include <cstddef>

namespace mup::resources
{

struct EmbeddedFile
{
    const unsigned char* data; // followed by one NUL byte that `size` does not count
    std::size_t size;
};

// The bytes of guitar_standard.json as they were at build time.
EmbeddedFile guitarStandardJson();

} // namespace mup::resources
