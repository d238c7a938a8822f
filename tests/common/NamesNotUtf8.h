// File names that are not UTF-8, as files copied from old disks and archives have them: Latin-1 and
// Windows-1252 bytes that begin no UTF-8 character (read on their own, some once ended the text);
// program arguments and home folders of such bytes, and listings that show what a program wrote
// beside them.
#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace mup::test
{

/** The lead bytes that an unpatched UTF-8 decoder reads as nothing when a space follows them: a lone
    continuation byte, and the starts of two, three and four byte sequences whose payload bits are
    all zero. */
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

/** Makes an empty file of that name in `folder`, bytes as they stand. */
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

/** Every byte that cannot begin a UTF-8 character (0x80 to 0xBF), one after the other. */
inline std::string everyStrayByte()
{
    std::string bytes;
    for (int byte = 0x80; byte <= 0xbf; ++byte)
        bytes += (char) byte;
    return bytes;
}

/** An argument as a shell hands it to a program, bytes as they stand. */
struct HostileArgument
{
    const char* what;
    std::string bytes;
};

/** Arguments users gave: bytes that are not UTF-8 (which the framework once read as a line feed, a
    space, a '/' or the end of the text), quotes and white space that a command line joined into
    one text and split again does not give back. */
inline std::vector<HostileArgument> hostileArguments()
{
    return {
        { "a stray byte once read as a line feed", "x\x8ay" },
        { "a quote, then a stray byte once read as a space", "'x\xa0y" },
        { "every stray byte", everyStrayByte() },
        { "an overlong '/'", "\xc0\xaf" },
        { "a character cut short", "caf\xc3" },
        { "a Latin-1 letter before a space", "voil\xe0 la partition" },
        { "quotes among spaces", "it's \"mine\" now" },
        { "a tab and a line feed", "tab\there\nand" },
    };
}

/** A home folder named in Latin-1, as accounts carried over from old systems have them: `above` is
    the folder that holds home/, `oldPlace` where the framework's old reading of the name put the
    themes file (relative to the folder that holds `above`). */
struct HomeNamedInLatin1
{
    const char* what;
    std::string above;
    std::string oldPlace;
};

inline std::vector<HomeNamedInLatin1> homesNamedInLatin1()
{
    return {
        // 0xE9 before a '/' read as a tab.
        { "a Latin-1 letter before a '/'", "jos\xe9", "jos\t/home/.config/MUP_Chords/themes.json" },
        // 0xE0 before a space read as the end of the text.
        { "a Latin-1 letter before a space", "voil\xe0 anciens comptes du portable", "voil" },
    };
}

/** The bytes of a file; empty when it cannot be read. */
inline std::string bytesOfFile (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

/** Writes the bytes to a new file, its folders made first; false when it cannot. */
inline bool writeFileBytes (const std::filesystem::path& file, const std::string& bytes)
{
    std::error_code ignored;
    std::filesystem::create_directories (file.parent_path(), ignored);
    std::ofstream out (file, std::ios::binary | std::ios::trunc);
    out << bytes;
    return out.good();
}

/** Every entry below `root` but what lies inside `skipped` (listed itself): path bytes to its kind,
    and for a file its size and a hash of its bytes. Two listings differ when anything there was
    made, removed, renamed or rewritten. */
inline std::map<std::string, std::string> everythingBelowBut (const std::filesystem::path& root, const std::filesystem::path& skipped)
{
    std::map<std::string, std::string> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator (root, error); ! error && it != std::filesystem::recursive_directory_iterator(); it.increment (error))
    {
        const auto& path = it->path();
        const auto kind = it->symlink_status().type();
        auto& what = found[path.string()];
        what = kind == std::filesystem::file_type::directory ? "folder" : "other";
        if (kind == std::filesystem::file_type::regular)
        {
            const auto bytes = bytesOfFile (path);
            what = "file of " + std::to_string (bytes.size()) + " bytes, hash " + std::to_string (std::hash<std::string> {}(bytes));
        }
        if (path == skipped)
            it.disable_recursion_pending();
    }
    if (error)
        found["(listing failed)"] = error.message();
    return found;
}

} // namespace mup::test
