// File names that are not UTF-8, as files copied from old disks and archives have them: Latin-1 and
// Windows-1252 bytes that the framework's UTF-8 decoder reads as the end of the text.
#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace mup::test
{

/** The lead bytes that decode to nothing when a space follows them: a lone continuation byte, and
    the starts of two, three and four byte sequences whose payload bits are all zero. */
inline constexpr unsigned char kLeadBytesThatDecodeToNothing[] = { 0x80, 0xc0, 0xe0, 0xf0 };

/** "voil", the lead byte, a space and a long tail, ending in `extension`: well below the system's
    limit of 255 bytes for a name. */
inline std::string nameNotUtf8 (unsigned char lead, const std::string& extension = ".mupc")
{
    std::string name = "voil";
    name += (char) lead;
    name += " la partition du concert de samedi soir, copied from the old laptop's archive";
    while (name.size() < 200)
        name += " and kept by hand";
    return name + extension;
}

/** Makes an empty file at a path of these bytes, as they stand. */
inline bool makeFileAt (const std::string& path)
{
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd >= 0 && ::close (fd) == 0;
}

/** Makes a folder at a path of these bytes, as they stand. */
inline bool makeFolderAt (const std::string& path)
{
    return ::mkdir (path.c_str(), 0755) == 0;
}

/** Makes an empty file of that name in `folder`, bytes as they stand (the framework's files name by
    text, which these names are not). */
inline bool makeFileNamed (const juce::File& folder, const std::string& name)
{
    return makeFileAt (folder.getFullPathName().toStdString() + "/" + name);
}

/** Makes a folder of that name in `folder`, bytes as they stand. */
inline bool makeFolderNamed (const juce::File& folder, const std::string& name)
{
    return makeFolderAt (folder.getFullPathName().toStdString() + "/" + name);
}

/** The names of the table, one a lead byte, each made as a file in `folder`. */
inline std::vector<std::string> makeFilesNamedNotUtf8 (const juce::File& folder, const std::string& extension = ".mupc")
{
    std::vector<std::string> names;
    for (const auto lead : kLeadBytesThatDecodeToNothing)
    {
        names.push_back (nameNotUtf8 (lead, extension));
        if (! makeFileNamed (folder, names.back()))
            return {};
    }
    return names;
}

} // namespace mup::test
