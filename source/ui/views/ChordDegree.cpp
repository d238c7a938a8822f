#include "ui/views/ChordDegree.h"

#include "core/MupCoreCpp.h"
#include "core/mup_diatonic.h"
#include "core/mup_notes.h"

namespace mup
{

juce::String ChordDegree::getDegreeForRoot (const juce::String& root, const juce::String& key, const juce::String& scale,
                                            const juce::String&)
{
    const auto& scales = mup_core::scaleNameToEnum();
    const auto scaleIt = scales.find (scale.toStdString());
    if (scaleIt == scales.end())
        return {};

    const auto keyText = key.trim().toStdString();
    const auto keyPc = mup_note_to_pc (keyText.c_str());
    if (keyPc == MUP_PC_NONE)
        return {};

    const auto style = mup_get_accidental_style_from_chord_name (key.toStdString().c_str());
    // Room for a sign, four letters and a quality mark ("♭vii°" is nine bytes with its end): the
    // flat library leaves the sign out when it does not fit, which would turn a borrowed chord
    // into a diatonic one.
    char numeral[32] {};
    mup_get_degree_for_root_name (root.toStdString().c_str(), keyPc, scaleIt->second, style, numeral, sizeof (numeral));
    return juce::String::fromUTF8 (numeral);
}

int ChordDegree::functionForNumeral (const juce::String& numeral)
{
    if (numeral.isEmpty() || numeral.containsChar ('/'))
        return 3;

    juce::String run;
    for (auto p = numeral.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c != 'I' && c != 'V' && c != 'i' && c != 'v')
            break;
        run += juce::String::charToString (c);
    }
    run = run.toUpperCase();

    if (run == "I" || run == "III" || run == "VI")
        return 0;
    if (run == "II" || run == "IV")
        return 1;
    if (run == "V" || run == "VII")
        return 2;
    return 3;
}

} // namespace mup
