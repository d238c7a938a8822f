// Long test texts put together from pieces, such as a document padded past a size limit.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace mup::test
{

/** The pieces one after the other. Out of line on purpose: with the pieces' lengths in view, GCC 12
    takes the standard library's copies in `a + b` for copies past a buffer, and fails the build. */
std::string joined (std::initializer_list<std::string_view> pieces);

} // namespace mup::test
