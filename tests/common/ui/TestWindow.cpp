#include "ui/UiTestKit.h"

#include "JuceTestSupport.h"
#include "theme/MupDesign.h"
#include "ui/DisplayConnection.h"

#include <cstdlib>
#include <stdexcept>

namespace mup::test::ui
{
namespace
{

/** Where test windows open: clear of the parked pointer in the far corner of the display. */
constexpr int kWindowX = 8;
constexpr int kWindowY = 8;

/** The window of a test: fills itself with the theme's window colour and holds the content without
    owning it. */
class Host final : public juce::Component
{
public:
    explicit Host (juce::Component& c)
        : content (&c)
    {
        setOpaque (true);
        addAndMakeVisible (c);
    }

    ~Host() override
    {
        if (content != nullptr)
            removeChildComponent (content.getComponent());
    }

    void paint (juce::Graphics& g) override { g.fillAll (MUPColors::COLOR_WINDOW); }

    void resized() override
    {
        if (content != nullptr)
            content->setBounds (getLocalBounds());
    }

private:
    juce::Component::SafePointer<juce::Component> content;
};

} // namespace

void parkPointer()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto area = display != nullptr ? display->totalArea : juce::Rectangle<int> (0, 0, 1280, 1024);
    juce::Desktop::setMousePosition (area.getBottomRight() - juce::Point<int> (1, 1));
}

TestWindow::TestWindow (juce::Component& content, int width, int height, bool takeFocus)
{
    if (const char* display = std::getenv ("DISPLAY"); display == nullptr || *display == '\0')
        throw std::runtime_error ("windows need a display: run the tests through scripts/test or scripts/with-displays");

    parkPointer();

    window = std::make_unique<Host> (content);
    window->setBounds (kWindowX, kWindowY, width, height);
    window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window->setVisible (true);

    if (takeFocus)
    {
        window->toFront (true);
        const bool focused = pumpMessagesUntil ([this] { return hasFocus(); });
        EXPECT_TRUE (focused) << "the test window did not get the keyboard focus of the display";

        // A window that gains focus passes it to its first focusable component; make sure.
        if (focused && juce::Component::getCurrentlyFocusedComponent() == nullptr)
            window->grabKeyboardFocus();
    }
    // The answers that told the framework about the focus also brought the display's events of the
    // opening (focus, placement, exposure) into the connection's queue, where the message loop does
    // not see them: handled now, not at whatever moment the display next sends something.
    syncWithDisplay();
    settle();
}

TestWindow::~TestWindow()
{
    window.reset();
    settle();
}

juce::ComponentPeer& TestWindow::peer()
{
    auto* p = window->getPeer();
    jassert (p != nullptr);
    return *p;
}

bool TestWindow::hasFocus()
{
    auto* p = window->getPeer();
    return p != nullptr && p->isFocused();
}

} // namespace mup::test::ui
