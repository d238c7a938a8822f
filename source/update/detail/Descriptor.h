// An open file descriptor that closes itself: the update module's file work goes through open
// folders, so that nothing done to the paths above them meanwhile changes what is read or written.
#pragma once

#include <utility>

#include <unistd.h>

namespace mup::update::detail
{
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor (int fd)
        : handle (fd)
    {
    }
    ~Descriptor() { reset(); }
    Descriptor (Descriptor&& other) noexcept
        : handle (std::exchange (other.handle, -1))
    {
    }
    Descriptor& operator= (Descriptor&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            handle = std::exchange (other.handle, -1);
        }
        return *this;
    }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int get() const { return handle; }
    bool valid() const { return handle >= 0; }

private:
    void reset()
    {
        if (handle >= 0)
            ::close (handle);
        handle = -1;
    }

    int handle = -1;
};
} // namespace mup::update::detail
