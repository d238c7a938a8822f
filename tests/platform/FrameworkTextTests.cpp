// The framework's text made from bytes that are not UTF-8: names from old disks and archives, and
// the environment. Such text may read as the framework decodes it, but it stays inside its buffer,
// and a name keeps its bytes, so the file it names is the file that was listed.
#include "NamesNotUtf8.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstring>
#include <set>
#include <string>

namespace
{
std::string bytesOf (const juce::String& text)
{
    return text.toStdString();
}
} // namespace

TEST (FrameworkText, TextMadeFromBytesThatAreNotUtf8KeepsThemInsideItsBuffer)
{
    for (const auto lead : mup::test::kLeadBytesThatDecodeToNothing)
    {
        SCOPED_TRACE (testing::Message() << "lead byte 0x" << std::hex << (int) lead);
        const auto bytes = mup::test::nameNotUtf8 (lead);

        // Each way the framework makes text of a zero-terminated pointer.
        const juce::String made (juce::CharPointer_UTF8 (bytes.c_str()));
        EXPECT_EQ (bytesOf (made), bytes);
        EXPECT_EQ (made.getNumBytesAsUTF8(), bytes.size());
        EXPECT_EQ (juce::CharPointer_UTF8::getBytesRequiredFor (juce::CharPointer_UTF8 (bytes.c_str())), bytes.size())
            << "what our own files count is what the framework's library counts";
        EXPECT_EQ (bytesOf (juce::String::fromUTF8 (bytes.c_str())), bytes);
        EXPECT_EQ (bytesOf (juce::String (juce::StringRef (made))), bytes);
        EXPECT_EQ (bytesOf (juce::String ("~/") + made), "~/" + bytes);
        EXPECT_EQ (bytesOf (juce::StringArray { made, made }.joinIntoString ("/")), bytes + "/" + bytes);
    }
}

TEST (FrameworkText, AStepOverALeadByteAtTheEndOfTheTextStopsAtItsEnd)
{
    // A name cut short in the middle of a character, as a truncating archive leaves it.
    for (const auto lead : mup::test::kLeadBytesThatDecodeToNothing)
    {
        SCOPED_TRACE (testing::Message() << "lead byte 0x" << std::hex << (int) lead);
        const std::string bytes = std::string ("voil") + (char) lead;
        const juce::String name (juce::CharPointer_UTF8 (bytes.c_str()));

        auto p = name.getCharPointer();
        for (int i = 0; i < 4; ++i)
            ++p;
        ++p;
        EXPECT_EQ (p.getAddress(), name.getCharPointer().findTerminatingNull().getAddress()) << "one character on";
        EXPECT_EQ (bytesOf (name.paddedLeft ('-', 8)), "---" + bytes) << "five characters, padded to eight";
        EXPECT_EQ (bytesOf (name.paddedRight ('-', 8)), bytes + "---");
    }
}

TEST (FrameworkText, AFolderListingKeepsTheNamesBytesSoEachNamesTheFileListed)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Old laptop");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto names = mup::test::makeFilesNamedNotUtf8 (folder);
    ASSERT_EQ (names.size(), std::size (mup::test::kLeadBytesThatDecodeToNothing));
    ASSERT_TRUE (mup::test::makeFileNamed (folder, "concert.mupc"));

    std::set<std::string> listed;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        listed.insert (bytesOf (file.getFileName()));
        EXPECT_TRUE (file.existsAsFile()) << "the listed name opens the same file";
        EXPECT_EQ (file.getParentDirectory(), folder);
    }
    std::set<std::string> expected (names.begin(), names.end());
    expected.insert ("concert.mupc");
    EXPECT_EQ (listed, expected);

    juce::Array<juce::File> found;
    folder.findChildFiles (found, juce::File::findFiles, false, "*.mupc");
    EXPECT_EQ (found.size(), (int) expected.size()) << "a pattern meets them too";
}
