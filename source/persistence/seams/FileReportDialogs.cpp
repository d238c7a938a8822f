#include "persistence/seams/FileReportDialogs.h"

#include "persistence/Utf8.h"
#include "platform/Dialogs.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace mup
{
namespace
{
// A report's words name files by their paths' bytes, which need not be UTF-8: a byte that is no
// text shows as the replacement character, and the rest of the message stays.
juce::String shownText (const std::string& words)
{
    const auto text = withValidUtf8 (words);
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

FileReportDialogs::FileReportDialogs()
{
    std::weak_ptr<Boxes> token = boxes;
    previous = setFileReportReceiver ([token] (const FileReport& report) {
        std::cerr << report.title << ": " << report.message << std::endl;
        // Files are written from timers and from the middle of user actions: the box opens once
        // the message loop is free, never inside the write.
        juce::MessageManager::callAsync ([token, report] {
            if (const auto b = token.lock())
            {
                b->waiting.push_back (report);
                showNext (b);
            }
        });
    });
}

FileReportDialogs::~FileReportDialogs()
{
    boxes.reset();
    setFileReportReceiver (std::move (previous));
}

void FileReportDialogs::showNext (const std::shared_ptr<Boxes>& b)
{
    if (b->showing || b->waiting.empty())
        return;
    const auto report = std::move (b->waiting.front());
    b->waiting.pop_front();
    b->showing = true;
    std::weak_ptr<Boxes> token = b;
    platform::dialogs().showMessage (platform::MessageKind::Warning, shownText (report.title), shownText (report.message), [token] {
        if (const auto next = token.lock())
        {
            next->showing = false;
            showNext (next);
        }
    });
}

} // namespace mup
