#include "persistence/seams/FileReportDialogs.h"

#include "platform/Dialogs.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace mup
{

FileReportDialogs::FileReportDialogs()
{
    std::weak_ptr<bool> token = alive;
    previous = setFileReportReceiver ([token] (const FileReport& report) {
        std::cerr << report.title << ": " << report.message << std::endl;
        // Files are written from timers and from the middle of user actions: the box opens once
        // the message loop is free, never inside the write.
        juce::MessageManager::callAsync ([token, report] {
            if (token.lock() != nullptr)
                platform::dialogs().showMessage (platform::MessageKind::Warning, juce::String::fromUTF8 (report.title.c_str()),
                                                 juce::String::fromUTF8 (report.message.c_str()));
        });
    });
}

FileReportDialogs::~FileReportDialogs()
{
    alive.reset();
    setFileReportReceiver (std::move (previous));
}

} // namespace mup
