// The "Strum" card: edits the strum settings (on, spread, jitter, direction, bass, re-voicings) and
// draws the last strum on a timeline, one marker per note at its time, as tall as its velocity.
#pragma once

#include "midi/ChordStrummer.h"
#include "ui/controls/RingKnob.h"
#include "ui/controls/SegmentedControl.h"
#include "ui/controls/SelectBox.h"
#include "ui/controls/SwitchToggle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace mup
{

class MidiStrum : public juce::Component
{
public:
    class Timeline : public juce::Component
    {
    public:
        Timeline();

        int spreadMs = 30;
        std::vector<StrumEvent> preview;
        std::vector<StrumEvent> lastPlayed;

        /** Where a marker stands: its x and the y of its head, in the timeline's coordinates. */
        juce::Point<float> markerPosition (const StrumEvent& event) const;

        void paint (juce::Graphics& g) override;

    private:
        void paintMarkers (juce::Graphics& g, const std::vector<StrumEvent>& events, float opacity, float stemWidth) const;
    };

    MidiStrum();
    ~MidiStrum() override;

    /** The whole settings record, after every change made on the card. */
    std::function<void (const StrumSettings&)> onChange;

    StrumSettings settings;
    ui::SwitchToggle enableSwitch { juce::String() };
    ui::RingKnob spreadKnob { "Strum" };
    ui::RingKnob jitterKnob { juce::String::fromUTF8 ("Jitter \xc2\xb1") };
    ui::SelectBox directionBox;
    ui::SegmentedControl bassControl { juce::StringArray { "Participate", "First", "On Beat" }, 1 };
    ui::SwitchToggle inversionsSwitch { "Inversions" };
    juce::Rectangle<int> directionCaptionArea, bassCaptionArea;
    Timeline timeline;

    static int naturalHeight() { return 268; }

    /** Shows the settings without reporting them. Values the controls cannot show (a direction
        outside 0..4, a bass mode outside 0..2, a scope other than 0 or 1) are kept as what the
        controls show instead, so the card never holds settings it does not display. */
    void setSettings (const StrumSettings& newSettings);
    void updateEnablement();
    /** The events of the last strum; an empty list clears the markers. */
    void setLastPlayed (std::vector<StrumEvent> events);
    void setPreview (std::vector<StrumEvent> events);
    void pushSettings();

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void changed();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiStrum)
};

} // namespace mup
