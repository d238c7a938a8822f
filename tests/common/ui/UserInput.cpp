/*
 * Drives mouse, wheel and keyboard input through a component's peer for UI tests, stamping every
 * event from a private clock instead of the wall clock. Each mouse call converts a target-local
 * point into the peer's coordinates, merges the tracked held buttons into the caller's modifiers,
 * publishes them as the current modifiers and advances the clock by 4 ms. Whole gestures first
 * jump the clock 600 ms and end with settle, which pumps the message loop so queued callbacks run
 * before the test checks results. mouseDown records the pressed button for later moves and drags,
 * and mouseUp clears it. Key presses go to the focused component's peer, or else to the last peer.
 */
#include "ui/UiTestKit.h"

#include "TimeLimits.h"

#include <stdexcept>

namespace mup::test::ui
{
namespace
{

/** The event clock: starts at the wall clock and moves only through the kit, so press lengths and
    double-click gaps are exactly what a test asks for. */
juce::int64& clockMs()
{
    // Initialised once, on the first call, from the wall clock; after that only tick moves it, so
    // event times depend only on the test.
    static juce::int64 now = juce::Time::currentTimeMillis();
    return now;
}

juce::int64 tick (int ms = 4)
{
    // Advances the shared clock and returns the new time; with the 4 ms default, the two clicks of
    // doubleClick are 4 ms apart, well inside the double-click time.
    return clockMs() += ms;
}

/** The buttons held by the last press, kept until its release. */
juce::ModifierKeys& heldButtons()
{
    // A default ModifierKeys has no flags, so moves made before any mouseDown carry no button.
    static juce::ModifierKeys held;
    return held;
}

/** Longer than the framework's double-click time: separate clicks never join. */
constexpr int kPauseBetweenGestures = 600;

juce::ComponentPeer& peerOf (juce::Component& target)
{
    auto* peer = target.getPeer();
    if (peer == nullptr)
    {
        // Records the failure first, then throws so the caller stops instead of using a null peer.
        ADD_FAILURE() << "mouse events need the component in a TestWindow";
        throw std::logic_error ("component not on screen");
    }
    return *peer;
}

void send (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers, juce::ModifierKeys buttons)
{
    auto& peer = peerOf (target);
    // The caller gives a point in the target's own coordinates, but the peer expects coordinates
    // of its top-level component.
    const auto inPeer = peer.getComponent().getLocalPoint (&target, position);
    // Any button flags the caller passes are dropped and replaced by the tracked ones, so a move
    // after mouseDown still reports the held button and mouseUp's empty set reports the release.
    const auto mods = modifiers.withoutMouseButtons().withFlags (buttons.getRawFlags());
    // Code that reads the global current modifiers while handling this event sees the same state
    // as the event itself.
    juce::ModifierKeys::currentModifiers = mods;
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, tick());
}

} // namespace

void settle (int ms)
{
    auto* mm = juce::MessageManager::getInstance();
    // Clamped to at least 1 ms, so settle(0) or a negative value still runs the loop briefly.
    mm->runDispatchLoopUntil (std::max (ms, 1));
}

bool settleUntil (const std::function<bool()>& done, int timeoutMs)
{
    // Negative timeouts count as 0, and the timeout is scaled through scaledMs before the deadline
    // is set.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) mup::test::scaledMs (std::max (timeoutMs, 0));
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return done();
        settle (5);
    }
    return true;
}

void advanceTime (int ms)
{
    // Moves only the event clock, so the next event looks later to the framework; negative values
    // are ignored and no messages run.
    tick (std::max (ms, 0));
}

juce::Point<float> centreOf (const juce::Component& component)
{
    return component.getLocalBounds().toFloat().getCentre();
}

juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers,
                          juce::Point<float> downPosition, bool dragged)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // A negative x in downPosition means "no separate down point": the event then behaves as if
    // the press started where it is now.
    if (downPosition.x < 0.0f)
        downPosition = position;
    return juce::MouseEvent (source, position, modifiers, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, downPosition, now, 1, dragged);
}

void mouseMove (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    send (target, position, modifiers, heldButtons());
}

void mouseDown (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers,
                juce::ModifierKeys::Flags button)
{
    // Replaces any earlier held set with this one button rather than adding to it.
    heldButtons() = juce::ModifierKeys (button);
    send (target, position, modifiers, heldButtons());
}

void mouseDragTo (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers,
                  juce::ModifierKeys::Flags button)
{
    // A drag with no earlier mouseDown treats the given button as held, so the event still reads
    // as a drag.
    if (! heldButtons().isAnyMouseButtonDown())
        heldButtons() = juce::ModifierKeys (button);
    send (target, position, modifiers, heldButtons());
}

void mouseUp (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    // Cleared before sending, so this event carries no buttons and the peer sees the release; the
    // global modifiers are reset afterwards.
    heldButtons() = {};
    send (target, position, modifiers, {});
    juce::ModifierKeys::currentModifiers = {};
}

void click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    // The 600 ms gap is longer than the double-click time, so this click never joins the previous
    // gesture.
    advanceTime (kPauseBetweenGestures);
    mouseMove (target, position, modifiers);
    mouseDown (target, position, modifiers);
    mouseUp (target, position, modifiers);
    settle();
}

void rightClick (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    advanceTime (kPauseBetweenGestures);
    mouseMove (target, position, modifiers);
    mouseDown (target, position, modifiers, juce::ModifierKeys::rightButtonModifier);
    mouseUp (target, position, modifiers);
    settle();
}

void doubleClick (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    advanceTime (kPauseBetweenGestures);
    mouseMove (target, position, modifiers);
    // Each event ticks the clock by only 4 ms, so the second down lands inside the double-click
    // time and counts as its second click.
    for (int i = 0; i < 2; ++i)
    {
        mouseDown (target, position, modifiers);
        mouseUp (target, position, modifiers);
    }
    settle();
}

void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to, int steps, juce::ModifierKeys modifiers)
{
    advanceTime (kPauseBetweenGestures);
    mouseMove (target, from, modifiers);
    mouseDown (target, from, modifiers);
    // Steps below 1 become 1. With steps 4 from (0,0) to (40,0), drags go to x = 10, 20, 30 and
    // 40, so the last drag lands exactly on the end point.
    steps = std::max (steps, 1);
    for (int i = 1; i <= steps; ++i)
        mouseDragTo (target, from + (to - from) * ((float) i / (float) steps), modifiers);
    mouseUp (target, to, modifiers);
    settle();
}

void wheel (juce::Component& target, juce::Point<float> position, float deltaY, float deltaX)
{
    // The move puts the pointer over the target before the wheel event. No 600 ms pause is added,
    // and the held buttons stay as they were.
    mouseMove (target, position);
    auto& peer = peerOf (target);
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    // A plain wheel notch: not reversed, not smooth, not inertial.
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    peer.handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                           peer.getComponent().getLocalPoint (&target, position), tick(), details);
    settle();
}

juce::Component* focusedComponent()
{
    return juce::Component::getCurrentlyFocusedComponent();
}

bool pressKey (const juce::KeyPress& key)
{
    juce::ComponentPeer* peer = nullptr;
    if (auto* focused = focusedComponent())
        peer = focused->getPeer();
    if (peer == nullptr && juce::ComponentPeer::getNumPeers() > 0)
        peer = juce::ComponentPeer::getPeer (juce::ComponentPeer::getNumPeers() - 1);
    if (peer == nullptr)
    {
        ADD_FAILURE() << "key presses need a TestWindow";
        return false;
    }

    juce::ModifierKeys::currentModifiers = key.getModifiers();
    peer->handleKeyUpOrDown (true);
    const bool used = peer->handleKeyPress (key);
    // Handling the press may delete the peer, for example by closing its window, so the key-up is
    // sent only if it still exists.
    if (juce::ComponentPeer::isValidPeer (peer))
        peer->handleKeyUpOrDown (false);
    juce::ModifierKeys::currentModifiers = {};
    settle();
    return used;
}

bool pressKey (int keyCode, juce::ModifierKeys modifiers)
{
    return pressKey (juce::KeyPress (keyCode, modifiers, 0));
}

bool pressShortcut (const juce::String& description)
{
    return pressKey (juce::KeyPress::createFromDescription (description));
}

void typeText (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const bool upper = juce::CharacterFunctions::isUpperCase (c);
        // Letters use their upper-case code, with shift only for upper-case input: 'a' gives code
        // 'A' with no shift, and 'A' gives code 'A' with shift. Other characters use themselves as
        // the code. The typed text is always the original character, and the return of pressKey is
        // ignored.
        const auto code = juce::CharacterFunctions::isLetter (c) ? (int) juce::CharacterFunctions::toUpperCase (c) : (int) c;
        pressKey (juce::KeyPress (code, upper ? juce::ModifierKeys::shiftModifier : 0, c));
    }
}

} // namespace mup::test::ui
