/*
 * Builds the Program Change card's controls and sends each user action to one of the owner's
 * hooks, while the setters write the engine's state back without notifying. The program stepper
 * keeps no value of its own: its onChange snaps it back to the stored program, turns a one-step
 * move into onNext or onPrev, and turns any other value into onProgramChange. The mode decides
 * which bank steppers show, and updateBankControls lays the row out again and repaints whenever
 * the mode changes.
 */
#include "midi/pages/MidiPC.h"

#include "theme/MupUiTrace.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/Metrics.h"

#include <algorithm>

namespace mup
{
namespace
{

using ui::controls::kCardMargin;
constexpr int kGap = 10;

// Indices 0 and 1 map to themselves; every other value, negative ones included, maps to 2, the
// mode with both bank bytes.
int modeFromIndex (int index)
{
    return index == 0 ? 0 : index == 1 ? 1
                                       : 2;
}

} // namespace

MidiPC::MidiPC()
{
    for (auto* stepper : { &bankMsbStepper, &bankLsbStepper })
    {
        stepper->setRange (0, 127);
        stepper->setValueWidth (44);
    }
    programStepper.setRange (0, 127);
    programStepper.wrap = true;
    programStepper.setValueWidth (48);
    // Programs are stored from 0 but shown from 1, so program 0 reads "1" and program 127 reads
    // "128".
    programStepper.setFormatter ([] (int v) { return juce::String (v + 1); });

    modeControl.onChange = [this] (int index) {
        mode = modeFromIndex (index);
        if (onModeChange)
            onModeChange (static_cast<mup_chords::PCMode> (mode));
        updateBankControls();
    };
    bankMsbStepper.onChange = [this] (int v) {
        if (onBankMsbChange)
            onBankMsbChange (v);
    };
    bankLsbStepper.onChange = [this] (int v) {
        if (onBankLsbChange)
            onBankLsbChange (v);
    };
    programStepper.onChange = [this] (int v) {
        // The number shown is always the owner's program: a step asks for the next or previous
        // one, and the owner answers with setProgram.
        programStepper.setValue (program, juce::dontSendNotification);
        // The onChange test uses modulo 128 to match a wrapping stepper. At program 127, v = 0
        // equals (127 + 1) % 128, so it calls onNext. At program 0, v = 127 equals (0 + 127) %
        // 128, so it calls onPrev.
        if (v == (program + 1) % 128)
        {
            if (onNext)
                onNext();
        }
        else if (v == (program + 127) % 128)
        {
            if (onPrev)
                onPrev();
        }
        else if (onProgramChange)
        {
            // Without this hook a typed value is dropped, and the stepper goes on showing the old
            // program.
            onProgramChange (v);
        }
    };
    sendButton.onClick = [this] {
        if (onSend)
            onSend();
    };
    sendButton.setPrimary (true);

    addAndMakeVisible (modeControl);
    addAndMakeVisible (programStepper);
    addAndMakeVisible (sendButton);
    // The bank steppers start hidden; the updateBankControls call at the end of the constructor,
    // and the one after each mode change, decide which of them show.
    addChildComponent (bankMsbStepper);
    addChildComponent (bankLsbStepper);

    program = 0;
    programStepper.setValue (0, juce::dontSendNotification);
    updateBankControls();
}

MidiPC::~MidiPC() = default;

void MidiPC::setMode (mup_chords::PCMode m)
{
    // Any mode the card does not know is shown, and kept, as the one with both bank bytes.
    mode = modeFromIndex (static_cast<int> (m));
    modeControl.setSelectedIndex (mode, juce::dontSendNotification);
    updateBankControls();
}

// Only the stepper values change, not their visibility, so a bank byte set while its stepper is
// hidden is still there when the mode shows it.
void MidiPC::setBank (int msb, int lsb)
{
    bankMsbStepper.setValue (msb, juce::dontSendNotification);
    bankLsbStepper.setValue (lsb, juce::dontSendNotification);
}

void MidiPC::setProgram (int p)
{
    program = p;
    programStepper.setValue (p, juce::dontSendNotification);
}

// Mode 0 shows no bank stepper, 1 shows only the MSB one, 2 shows both. resized has to run because
// visible steppers take width in the left group, and repaint because paint captions only visible
// steppers.
void MidiPC::updateBankControls()
{
    bankMsbStepper.setVisible (mode != 0);
    bankLsbStepper.setVisible (mode == 2);
    resized();
    repaint();
}

// Places Send at the right edge and the program stepper left of it, then fills from the left
// margin with the mode control and the visible bank steppers. R is the width still free, and every
// width and gap is cut to it, so on a narrow card the last controls shrink to zero width instead
// of overlapping.
void MidiPC::resized()
{
    MUP_TRACE_SCOPE ("MidiPC::resized");

    const int I = std::max (0, getWidth() - 2 * kCardMargin);
    const int J = std::max (0, getHeight() - 2 * kCardMargin);
    const int top = kCardMargin + std::min (J, 40);
    constexpr int h = 28;
    const int right = kCardMargin + I;

    // Send is at least 64 px wide unless the card's content area is narrower.
    const int b = std::min (I, std::max (64, sendButton.naturalWidth()));
    sendButton.setBounds (right - b, top, b, h);
    int R = I - b;
    const int gap1 = std::min (R, kGap);
    R -= gap1;

    const int p = std::min (R, programStepper.naturalWidth());
    programStepper.setBounds (right - b - gap1 - p, top, p, h);
    R -= p;
    R -= std::min (R, kGap);

    int x = kCardMargin;
    const int m = std::min (modeControl.naturalWidth(), R);
    modeControl.setBounds (x, top, m, h);
    R -= m;
    x += m;
    int gap = std::min (R, kGap);
    R -= gap;
    x += gap;

    if (bankMsbStepper.isVisible())
    {
        const int w = std::min (R, bankMsbStepper.naturalWidth());
        bankMsbStepper.setBounds (x, top, w, h);
        R -= w;
        x += w;
        gap = std::min (R, kGap);
        R -= gap;
        x += gap;
    }
    // The LSB stepper never shows without the MSB stepper, so x is already past the MSB stepper
    // here.
    if (bankLsbStepper.isVisible())
        bankLsbStepper.setBounds (x, top, std::min (R, bankLsbStepper.naturalWidth()), h);
}

void MidiPC::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("MidiPC::paint");

    ui::card::drawCard (g, getLocalBounds().toFloat());
    const int I = std::max (0, getWidth() - 2 * kCardMargin);
    const int J = std::max (0, getHeight() - 2 * kCardMargin);
    ui::card::drawTitle (g, "Program Change", juce::Rectangle<int> (kCardMargin, kCardMargin, I, std::min (J, 30)).toFloat());

    const std::pair<const ui::ValueStepper*, const char*> captions[] = {
        { &bankMsbStepper, "Bank MSB" }, { &bankLsbStepper, "Bank LSB" }, { &programStepper, "Program" }
    };
    // Each visible stepper gets its caption 2 px below it, 14 px high; the mode control and Send
    // have no caption.
    for (const auto& [stepper, text] : captions)
        if (stepper->isVisible())
        {
            const auto b = stepper->getBounds();
            ui::card::drawCaption (g, text, juce::Rectangle<int> (b.getX(), b.getBottom() + 2, b.getWidth(), 14).toFloat());
        }
}

} // namespace mup
