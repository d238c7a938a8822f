// The process-wide state of the preference store, the key bindings, the undo history and the theme
// system put back before each test, so a binary run whole passes as it does one test per process.
#pragma once

#include "theme/MupTokens.h"

#include <gtest/gtest.h>

#include <string>

namespace mup::test
{

/** Takes the theme registry and the interface font as the process has them before any test; as
    each test starts, after its fresh HOME, brings every shared state back to that start; as it
    ends, drops a preference save still waiting. The JUCE test main registers it. */
class FreshStateForEachTest final : public ::testing::EmptyTestEventListener
{
public:
    FreshStateForEachTest();

    void OnTestStart (const ::testing::TestInfo&) override;
    void OnTestEnd (const ::testing::TestInfo&) override;

private:
    mup::ui::ThemeDefinition startTheme;
    std::string startFont;
};

} // namespace mup::test
