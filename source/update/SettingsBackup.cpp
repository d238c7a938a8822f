// Settings backup: the tree copy and the pruning of old backups.
#include "update/SettingsBackup.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace mup::update
{
namespace fs = std::filesystem;

namespace
{
bool isHiddenName (const juce::String& name) { return name.startsWithChar ('.'); }

bool copyOneFile (const fs::path& from, const fs::path& to)
{
    std::error_code error;
    return fs::copy_file (from, to, fs::copy_options::overwrite_existing, error) && ! error;
}
} // namespace

bool copyTree (const juce::File& source, const juce::File& destination, const juce::File& skip)
{
    if (! destination.createDirectory())
        return false;

    std::error_code error;
    bool ok = true;
    for (fs::directory_iterator it (source.getFullPathName().toStdString(), error), end; ! error && it != end;
         it.increment (error))
    {
        const auto& entry = *it;
        const juce::File item (juce::String (entry.path().string()));
        const auto name = item.getFileName();
        if (isHiddenName (name) || item.isHidden() || item == skip)
            continue;

        std::error_code statusError;
        const auto own = entry.symlink_status (statusError);
        if (statusError)
        {
            ok = false;
            continue;
        }
        // A link is judged by what it points to; a link to a folder is never followed.
        const auto seen = fs::is_symlink (own) ? entry.status (statusError) : own;
        if (statusError)
            continue; // a dangling link

        if (fs::is_directory (seen))
        {
            if (! fs::is_symlink (own))
                ok = copyTree (item, destination.getChildFile (name), skip) && ok;
        }
        else if (fs::is_regular_file (seen))
        {
            const auto size = fs::file_size (entry.path(), statusError);
            if (statusError)
                ok = false;
            else if ((std::int64_t) size <= maxBackupFileBytes)
                ok = copyOneFile (entry.path(), destination.getChildFile (name).getFullPathName().toStdString()) && ok;
        }
    }
    return ok && ! error;
}

juce::String backupFolderName (std::int64_t secondsSinceEpoch, const juce::String& productName, const juce::String& version)
{
    const auto stamp = juce::Time (secondsSinceEpoch * 1000).formatted ("%Y%m%d-%H%M");
    return juce::File::createLegalFileName (stamp + " " + productName + " " + version);
}

bool isBackupFolderName (const juce::String& name, const juce::String& productName)
{
    if (name.length() < 14)
        return false;
    for (int i = 0; i < 13; ++i)
    {
        const auto c = name[i];
        const bool wanted = i == 8 ? c == '-' : (c >= '0' && c <= '9');
        if (! wanted)
            return false;
    }
    return name.substring (13).startsWith (" " + juce::File::createLegalFileName (productName) + " ");
}

void pruneBackups (const juce::File& backupsDir, const juce::File& newest, const juce::String& productName, int keep)
{
    std::error_code error;
    std::vector<juce::String> names;
    for (fs::directory_iterator it (backupsDir.getFullPathName().toStdString(), error), end; ! error && it != end;
         it.increment (error))
    {
        const auto& entry = *it;
        std::error_code statusError;
        if (! fs::is_directory (entry.symlink_status (statusError)) || statusError)
            continue;
        const auto name = juce::String (entry.path().filename().string());
        if (isBackupFolderName (name, productName) && name != newest.getFileName())
            names.push_back (name);
    }
    if (error)
        return;

    // Names start with the time, so the newest sort first; a "(2)" of the same minute sorts
    // before its first.
    std::sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b) { return a > b; });
    const size_t others = (size_t) std::max (keep, 1) - (newest.isDirectory() ? 1 : 0);
    for (size_t i = others; i < names.size(); ++i)
    {
        std::error_code removeError;
        fs::remove_all (backupsDir.getChildFile (names[i]).getFullPathName().toStdString(), removeError);
    }
}
} // namespace mup::update
