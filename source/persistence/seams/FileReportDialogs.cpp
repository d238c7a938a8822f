#include "persistence/seams/FileReportDialogs.h"

#include "platform/Dialogs.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace mup
{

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
    platform::dialogs().showMessage (platform::MessageKind::Warning, juce::String::fromUTF8 (report.title.c_str()),
                                     juce::String::fromUTF8 (report.message.c_str()), [token] {
                                         if (const auto next = token.lock())
                                         {
                                             next->showing = false;
                                             showNext (next);
                                         }
                                     });
}

} // namespace mup
