// An advisory flock on a file in the data folder. flock rather than fcntl locks: a second lock in
// the same process is refused as one from another process is, and closing some other descriptor of
// the file does not drop it.
#include "platform/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace mup::platform
{
namespace
{
enum class Outcome
{
    held,
    taken,
    unusable,
};

Outcome lockExclusively (int descriptor)
{
    for (;;)
    {
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
            return Outcome::held;
        if (errno == EWOULDBLOCK)
            return Outcome::taken;
        if (errno != EINTR)
            return Outcome::unusable;
    }
}
} // namespace

InstanceLock::InstanceLock (const juce::File& dataFolder, const juce::String& programName)
{
    if (dataFolder != juce::File() && dataFolder.createDirectory())
    {
        const auto path = lockFile (dataFolder, programName).getFullPathName();
        descriptor = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor >= 0)
        {
            const auto outcome = lockExclusively (descriptor);
            if (outcome != Outcome::unusable)
            {
                held = outcome == Outcome::held;
                if (! held)
                {
                    ::close (descriptor);
                    descriptor = -1;
                }
                return;
            }
            ::close (descriptor);
            descriptor = -1;
        }
    }

    machineWide = std::make_unique<juce::InterProcessLock> ("juceAppLock_" + programName);
    held = machineWide->enter (0);
}

InstanceLock::~InstanceLock()
{
    if (descriptor >= 0)
        ::close (descriptor);
    if (machineWide != nullptr && held)
        machineWide->exit();
}

juce::File InstanceLock::lockFile (const juce::File& dataFolder, const juce::String& programName)
{
    return dataFolder.getChildFile ("." + juce::File::createLegalFileName (programName) + ".lock");
}

} // namespace mup::platform
