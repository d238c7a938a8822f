// Signs and helpers shared by the theory core tests.
#pragma once

#include <stdexcept>
#include <string>

namespace mup::test
{

inline constexpr const char* kSharpSign = "\u266F";
inline constexpr const char* kFlatSign = "\u266D";
inline constexpr const char* kDegree = "\u00B0";
inline constexpr const char* kDelta = "\u0394";
inline constexpr const char* kTriangle = "\u25B3";
inline constexpr const char* kMinus = "\u2212";
inline constexpr const char* kHalfDim = "\u00F8";

// The message of the std::invalid_argument that `f` throws, or a marker when it throws nothing.
template <typename F>
std::string invalidArgumentMessage (F&& f)
{
    try
    {
        f();
    }
    catch (const std::invalid_argument& e)
    {
        return e.what();
    }
    return "<no exception>";
}

} // namespace mup::test
