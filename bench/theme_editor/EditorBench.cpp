// What a colour drag costs in the theme editor: every mouse move on the saturation square or the
// hue ring writes the colour and re-colours the whole editor, and the editor is then repainted.
// Also the chord-notes matcher, which tries every root and quality.
#include "BenchKit.h"
#include "theme_editor/SaturationValueField.h"
#include "theme_editor/ThemeEditorRoot.h"
#include "theme_editor/mup_chord_match.h"

#include <benchmark/benchmark.h>

namespace mup::theme_editor
{

namespace
{

/** The editor at its start size with the picker open on the accent colour. */
struct OpenPicker
{
    OpenPicker()
    {
        root.bindThemeFiles();
        root.loadInitialTheme();
        root.setSize (900 - 2, 780 - 2);
        auto* row = root.getSidebar().rowFor ("shell.accent");
        root.showColourPicker (*row, row->getScreenBounds());
        panel = root.getColourPicker()->getPanel();
    }

    ThemeEditorRoot root { &mup::bench::needInterface() };
    ThemeColourPickerPanel* panel = nullptr;
};

void BM_PickerDragStep (benchmark::State& state)
{
    OpenPicker editor;
    auto& square = editor.panel->getSaturationValueField();
    int step = 0;
    for (auto _ : state)
    {
        // Alternating values, so every step is a change that reaches the whole editor.
        ++step;
        square.onChange ((step & 1) ? 0.6f : 0.4f, 0.8f);
        benchmark::ClobberMemory();
    }
    state.SetLabel ("us per drag step, without painting");
}
BENCHMARK (BM_PickerDragStep)->Unit (benchmark::kMicrosecond);

void BM_PaintEditorWithPicker (benchmark::State& state)
{
    OpenPicker editor;
    juce::Image image (juce::Image::ARGB, editor.root.getWidth(), editor.root.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.root.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
    state.SetLabel ("us per full repaint");
}
BENCHMARK (BM_PaintEditorWithPicker)->Unit (benchmark::kMicrosecond);

void BM_ChordMatchFromNotes (benchmark::State& state)
{
    const std::uint8_t notes[] = { 2, 5, 9, 0 }; // D F A C: Dm7
    mup_chord_info_t chord {};
    std::uint8_t confidence = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (mup_chord_match_from_notes (notes, 4, &chord, &confidence));
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_ChordMatchFromNotes);

} // namespace

} // namespace mup::theme_editor
