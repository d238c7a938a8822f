// The Sound page's editor of the per-voice distortion: power and Auto Level switches, the style
// selector, Drive, Level and Mix knobs, and a preview that runs two cycles of a sine through a
// private distortion and draws the clean and the distorted wave with the area between them shaded.
#pragma once

#include "synth/dsp/Distortion.h"
#include "synth/dsp/DspTypes.h"
#include "ui/controls/RingKnob.h"
#include "ui/controls/SegmentedControl.h"
#include "ui/controls/SwitchToggle.h"
#include "ui/sound/EffectCard.h"
#include "ui/sound/WatchedSwitch.h"

#include <array>
#include <vector>

namespace mup::ui
{

class DistortionCard : public EffectCard
{
public:
    /** Samples kept of the preview: two cycles. */
    static constexpr int kPreviewSamples = 819;
    /** What the Level knob shows for the stored output level 1 (the knob reads level × 50). */
    static constexpr double kLevelScale = 50.0;

    DistortionCard();
    ~DistortionCard() override;

    WatchedSwitch autoLevelSwitch;
    SegmentedControl styleSelector;
    RingKnob driveKnob;
    RingKnob levelKnob;
    RingKnob mixKnob;

    dsp::DistortionStyle style() const;
    /** Ignored for a style above the bit crusher's number 4. */
    void setStyle (dsp::DistortionStyle s, juce::NotificationType notification);

    /** What the preview waves are drawn from. */
    struct Settings
    {
        int style = -1;
        double drive = -1.0;
        double level = -1.0; ///< −1 while Auto Level is on
        double mix = -1.0;

        bool operator== (const Settings&) const = default;
    };

    /** Style, live drive, level and live mix of the preview. */
    Settings settings() const;

    /** Brings the preview waves up to date; does nothing when no setting changed. */
    void render();
    const std::vector<float>& dryWave();
    const std::vector<float>& wetWave();
    float graphRange();

    /** How many times the preview was computed; the paint benchmark and tests read it. */
    int renderCount() const { return renders; }

    juce::Rectangle<int> getPlotBounds() const { return plotBounds; }
    juce::Rectangle<int> getCaptionBounds() const { return captionBounds; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    /** The Level knob dims while Auto Level decides the level. */
    void syncLevelOpacity();
    void edited();
    void paintPreview (juce::Graphics& g);
    void buildWave (juce::Path& path, const std::vector<float>& wave, bool reverse, bool continuePath) const;

    dsp::Distortion preview;
    std::vector<float> drySamples, wetSamples;
    float fullScale = 1.15f;
    Settings lastSettings;
    int renders = 0;
    juce::Rectangle<int> plotBounds, captionBounds;
    juce::Path shade, dryPath, wetPath, dashed, stroked; // reused by every paint

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DistortionCard)
};

} // namespace mup::ui
