// The updater options of MUP Chords.
#include "update/ApplicationOptions.h"

#include "persistence/Prefs.h"
#include "update/UpdateService.h"

namespace mup::update
{
Updater::Options applicationOptions (const juce::String& version)
{
    Updater::Options o;
    o.productId = "chords";
    o.productName = "MUP Chords";
    o.version = version;
    o.transport = httpTransport (serviceBaseUrl);
    o.publicKey = servicePublicKey;
    // Without a usable home folder both stay unset: nothing is written, and checks stay due.
    if (const auto path = mup::dataFilePath ("Updates.json"); ! path.empty())
    {
        o.settingsFile = path;
        o.backupsDir = o.settingsFile.parent_path() / "Backups";
    }
    o.isPlugin = false;
    o.keepBackups = 5;
    return o;
}
} // namespace mup::update
