#include "ui/controls/ValueEntry.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"
#include "theme/MupUiTrace.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace mup::ui
{
namespace
{

//==============================================================================
// Reading a number with an optional unit.

enum UnitKind
{
    noUnit = 0,
    time = 1,
    frequency = 2,
    percent = 3,
    decibel = 4,
    cents = 5,
    semitones = 6
};

constexpr double kMilliseconds = 0.001;

// The step grid is searched for labels only up to this many steps.
constexpr int kMaxGridLabels = 512;

struct Unit
{
    std::string_view name;
    int kind;
    double factor;
};

// Time is read in seconds and frequency in hertz; the other kinds carry no scaling and only have
// to agree with what the control shows.
constexpr std::array<Unit, 16> kUnits { {
    { "ms", time, kMilliseconds },
    { "s", time, 1.0 },
    { "sec", time, 1.0 },
    { "secs", time, 1.0 },
    { "hz", frequency, 1.0 },
    { "k", frequency, 1000.0 },
    { "khz", frequency, 1000.0 },
    { "%", percent, 1.0 },
    { "db", decibel, 1.0 },
    { "c", cents, 1.0 },
    { "ct", cents, 1.0 },
    { "cent", cents, 1.0 },
    { "cents", cents, 1.0 },
    { "st", semitones, 1.0 },
    { "semi", semitones, 1.0 },
    { "semis", semitones, 1.0 },
} };

struct Reading
{
    double value = 0.0; // the typed number times its unit's factor
    int kind = noUnit;
    double factor = 1.0;
    bool hasUnit = false;
};

const Unit* findUnit (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    for (const auto& unit : kUnits)
        if (unit.name == utf8)
            return &unit;
    return nullptr;
}

std::optional<Reading> read (const juce::String& text)
{
    const auto t = text.trim().toLowerCase();
    if (t.isEmpty())
        return std::nullopt;

    auto p = t.getCharPointer();
    std::string number;
    if (*p == '+' || *p == '-')
    {
        if (*p == '-')
            number += '-';
        ++p;
    }

    bool anyDigit = false;
    bool separatorSeen = false;
    for (; ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c >= '0' && c <= '9')
        {
            number += (char) c;
            anyDigit = true;
        }
        else if ((c == '.' || c == ',') && ! separatorSeen)
        {
            number += '.';
            separatorSeen = true;
        }
        else
        {
            break;
        }
    }
    if (! anyDigit)
        return std::nullopt;

    Reading reading;
    reading.value = juce::String (number).getDoubleValue();

    const auto rest = juce::String (p).trim().removeCharacters (" ");
    if (const auto* unit = findUnit (rest))
    {
        reading.value *= unit->factor;
        reading.kind = unit->kind;
        reading.factor = unit->factor;
        reading.hasUnit = true;
    }
    return reading;
}

bool isTimeFrequencyPair (int a, int b)
{
    return (a == time && b == frequency) || (a == frequency && b == time);
}

juce::String labelKey (const juce::String& s)
{
    return s.toLowerCase().removeCharacters (" ");
}

//==============================================================================
// How the control's numbers on screen relate to its values, learned from its formatter.

class DisplayModel
{
public:
    using Formatter = std::function<juce::String (double)>;

    DisplayModel (double low, double high, const Formatter& format)
        : lo (low)
        , hi (high)
        , fmt (format)
    {
        for (const double q : { 1.0, 0.75, 0.5, 0.25, 0.0 })
        {
            const double v = lo + (hi - lo) * q;
            if (v == 0.0)
                continue;
            const auto d = read (fmt (v));
            if (! d || d->value == 0.0)
                continue;
            if (sampleCount == 0)
                kind = d->kind;
            else if (d->kind != kind)
                continue;
            samples[(std::size_t) sampleCount++] = { v, d->value };
        }

        if (sampleCount > 0)
        {
            const double ratio = samples[0].value / samples[0].shown;
            linear = ratio > 0.0;
            for (int i = 1; i < sampleCount && linear; ++i)
                linear = std::abs (samples[(std::size_t) i].value / samples[(std::size_t) i].shown - ratio)
                         <= 0.03 * std::abs (ratio);

            // Displays in a decimal multiple of the value (milliseconds for seconds, ...) get the
            // exact power of ten, so typing what is shown gives back what was set.
            scale = ratio;
            if (ratio > 0.0)
            {
                const double exponent = std::log10 (ratio);
                const double n = std::round (exponent);
                if (std::abs (exponent - n) <= 0.01)
                    scale = std::pow (10.0, n);
            }
        }
    }

    bool hasSamples() const { return sampleCount > 0; }

    /** The number shown at a position of the range, in the display's kind. */
    double display (double position) const
    {
        const auto d = read (fmt (lo + (hi - lo) * position));
        if (! d)
            return 0.0;
        if (d->kind != noUnit && kind != noUnit && d->kind != kind)
            return isTimeFrequencyPair (d->kind, kind) && d->value != 0.0 ? 1.0 / d->value : 0.0;
        return d->value;
    }

    /** The value whose display is x: scaled on a linear display, else the middle of the positions
        that show x, found by bisection; just outside the range when x lies beyond the display. */
    double valueFor (double x) const
    {
        if (! hasSamples())
            return x;
        if (linear)
            return x * scale;

        const double d0 = display (0.0);
        const double d1 = display (1.0);
        const bool increasing = d1 >= d0;
        if (x < std::min (d0, d1))
            return increasing ? lo - 1.0 : hi + 1.0;
        if (x > std::max (d0, d1))
            return increasing ? hi + 1.0 : lo - 1.0;

        const auto bisect = [&] (bool passing) {
            double a = 0.0, b = 1.0;
            for (int i = 0; i < 48; ++i)
            {
                const double m = 0.5 * (a + b);
                const double shown = display (m);
                const bool below = increasing ? (passing ? shown <= x : shown < x) : (passing ? shown >= x : shown > x);
                (below ? a : b) = m;
            }
            return 0.5 * (a + b);
        };
        const double reaches = bisect (false);
        const double passes = bisect (true);
        return lo + (hi - lo) * (reaches + passes) * 0.5;
    }

    int kind = noUnit;

private:
    struct Sample
    {
        double value;
        double shown;
    };

    double lo, hi;
    const Formatter& fmt;
    std::array<Sample, 5> samples {};
    int sampleCount = 0;
    bool linear = true;
    double scale = 1.0;
};

struct Candidate
{
    double value;
    int kind;
};

} // namespace

//==============================================================================
juce::String ValueEntry::defaultText (double value)
{
    if (! std::isfinite (value))
        return juce::String (value);
    std::array<char, 400> buffer {};
    const auto result = std::to_chars (buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return juce::String (value);
    return juce::String (buffer.data(), (size_t) (result.ptr - buffer.data()));
}

std::optional<double> ValueEntry::parse (const juce::String& text, const Field& entry)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! std::isfinite (entry.step))
        return std::nullopt;

    const double lo = std::min (entry.min, entry.max);
    const double hi = std::max (entry.min, entry.max);
    static const std::function<juce::String (double)> plainText = &ValueEntry::defaultText;
    const auto& fmt = entry.formatter ? entry.formatter : plainText;

    // 1. The control's own texts: "Off", a note name, a note division, in any case and spacing.
    const auto target = labelKey (t);
    const auto matches = [&] (double c) { return labelKey (fmt (c)) == target; };
    for (const double c : { lo, hi, entry.current })
        if (matches (c))
            return juce::jlimit (lo, hi, c);
    if (entry.step > 0.0 && (hi - lo) / entry.step <= (double) kMaxGridLabels)
    {
        // Counted as well, because a step below the spacing of large values does not move `c`.
        double c = lo;
        for (int i = 0; i <= kMaxGridLabels + 1 && c <= hi + entry.step * 0.5; ++i, c += entry.step)
            if (matches (c))
                return juce::jlimit (lo, hi, c);
    }

    // 2. A number, with or without a unit.
    const auto typed = read (t);
    if (! typed)
        return std::nullopt;

    const DisplayModel model (lo, hi, fmt);

    // A bare number is tried as typed, then in the unit the control shows now, then in hertz and
    // kilohertz (or milliseconds and seconds). On a control showing milliseconds it means
    // milliseconds and nothing else: tried as seconds first, "2" would land on the top of a short
    // range instead of at 2 ms.
    const Candidate asTyped { typed->value, typed->kind };
    std::array<Candidate, 4> candidates {};
    int candidateCount = 0;
    const auto shown = typed->hasUnit ? std::nullopt : read (fmt (entry.current));
    if (shown && shown->hasUnit && shown->kind == time && shown->factor == kMilliseconds)
    {
        candidates[(std::size_t) candidateCount++] = { typed->value * kMilliseconds, time };
    }
    else
    {
        candidates[(std::size_t) candidateCount++] = asTyped;
        if (shown && shown->hasUnit)
        {
            candidates[(std::size_t) candidateCount++] = { typed->value * shown->factor, shown->kind };
            if (shown->kind == frequency)
                for (const double f : { 1.0, 1000.0 })
                    candidates[(std::size_t) candidateCount++] = { typed->value * f, shown->kind };
            else if (shown->kind == time)
                for (const double f : { kMilliseconds, 1.0 })
                    candidates[(std::size_t) candidateCount++] = { typed->value * f, shown->kind };
        }
    }

    // Whether an in-range reading may replace one that fell outside: only when the number as typed
    // is far from anything the control shows (a tenth of its lowest or ten times its highest).
    const auto farFromDisplay = [&] {
        const auto& first = asTyped;
        double y = first.value;
        if (first.kind != noUnit && model.kind != noUnit && first.kind != model.kind)
        {
            if (! isTimeFrequencyPair (first.kind, model.kind) || first.value == 0.0)
                return true;
            y = 1.0 / first.value;
        }
        const double d0 = model.display (0.0);
        const double d1 = model.display (1.0);
        const double lowD = std::min (d0, d1);
        const double highD = std::max (d0, d1);
        if (y > highD)
            return highD <= 0.0 || y >= 10.0 * highD;
        if (y < lowD)
            return y <= 0.0 || 10.0 * y <= lowD;
        return false;
    };

    std::optional<double> fallback;
    for (int i = 0; i < candidateCount; ++i)
    {
        double x = candidates[(std::size_t) i].value;
        const int k = candidates[(std::size_t) i].kind;
        if (k != noUnit && model.kind != noUnit && k != model.kind)
        {
            if (! isTimeFrequencyPair (k, model.kind) || x == 0.0)
                continue;
            x = 1.0 / x;
        }

        const double value = model.valueFor (x);
        if (value < lo || value > hi)
        {
            if (! fallback)
                fallback = value;
            continue;
        }
        if (! fallback || farFromDisplay())
            return value;
    }

    if (fallback)
        return juce::jlimit (lo, hi, *fallback);
    return std::nullopt;
}

//==============================================================================
juce::Component::SafePointer<ValueEntry::Editor> ValueEntry::Editor::current_;

ValueEntry::Editor::Editor (juce::Component& ownerComponent, std::function<void (const juce::String&)> commit)
    : owner (&ownerComponent)
    , onCommit (std::move (commit))
{
    setJustification (juce::Justification::centred);
    setSelectAllWhenFocused (true);
    setFont (getDrawFont (13.0f).boldened());
    setIndents (2, 1);
    setColour (backgroundColourId, ThemeRegistry::instance().resolve ("textEditor.backgroundActive"));
    setColour (textColourId, MUPColors::COLOR_TEXT);
    setColour (highlightColourId, MUPColors::COLOR_SELECTION);
    setColour (highlightedTextColourId, juce::Colours::white);
    setColour (outlineColourId, MUPColors::COLOR_BORDER);
    setColour (focusedOutlineColourId, MUPColors::COLOR_ACCENT);

    onReturnKey = [this] { finish (true); };
    onFocusLost = [this] { finish (true); };
    onEscapeKey = [this] { finish (false); };

    ownerComponent.addComponentListener (this);
}

ValueEntry::Editor::~Editor()
{
    if (owner != nullptr)
        owner->removeComponentListener (this);
}

void ValueEntry::Editor::finish (bool commit)
{
    if (finished)
        return;
    finished = true;

    if (current_ == this)
        current_ = nullptr;

    const auto text = getText();
    const auto callback = std::move (onCommit);
    onCommit = nullptr;

    // The owner takes the focus back from the editor, but not from a component the user just
    // clicked (that click is what ended the editing).
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool focusWasHere = focused == nullptr || focused == this || isParentOf (focused);

    // Leaving the owner moves the focus, which calls back here; `finished` makes that a no-op.
    setVisible (false);
    if (auto* o = owner.getComponent())
    {
        o->removeComponentListener (this);
        o->removeChildComponent (this);
        if (focusWasHere && o->getWantsKeyboardFocus() && o->isShowing())
            o->grabKeyboardFocus();
    }

    postDeletion();

    // Last: the callback may open another editor or even delete the owner.
    if (commit && callback)
        callback (text);
}

void ValueEntry::Editor::componentBeingDeleted (juce::Component& component)
{
    // The owner's callback dies with it, uncalled; mark finished before leaving the owner, because
    // leaving moves the focus and focus loss would otherwise commit.
    onCommit = nullptr;
    finished = true;
    if (current_ == this)
        current_ = nullptr;

    component.removeComponentListener (this);
    if (getParentComponent() == &component)
        component.removeChildComponent (this);
    owner = nullptr;

    postDeletion();
}

void ValueEntry::Editor::postDeletion()
{
    juce::MessageManager::callAsync ([self = juce::Component::SafePointer<Editor> (this)] {
        delete self.getComponent();
    });
}

//==============================================================================
void ValueEntry::open (juce::Component& owner, juce::Rectangle<int> area, const juce::String& initialText,
                       std::function<void (const juce::String&)> onCommit)
{
    MUP_TRACE_SCOPE ("ValueEntry::open");

    if (auto* open = Editor::current_.getComponent())
        open->finish (true);

    auto* editor = new Editor (owner, std::move (onCommit));
    Editor::current_ = editor;
    editor->setText (initialText, false);

    const int width = std::max (area.getWidth(), 48);
    const int height = std::max (area.getHeight(), 20);
    const juce::Rectangle<int> placed (area.getX() + (area.getWidth() - width) / 2,
                                       area.getY() + (area.getHeight() - height) / 2, width, height);
    editor->setBounds (placed.constrainedWithin (owner.getLocalBounds()));

    owner.addAndMakeVisible (editor);
    editor->grabKeyboardFocus();
    editor->selectAll();
}

void ValueEntry::openFor (juce::Component& owner, juce::Rectangle<int> area, const Field& entry,
                          std::function<void (double)> onValue)
{
    const auto initial = entry.formatter ? entry.formatter (entry.current) : defaultText (entry.current);
    open (owner, area, initial, [entry, onValue = std::move (onValue)] (const juce::String& text) {
        if (const auto value = parse (text, entry); value && onValue)
            onValue (*value);
    });
}

bool ValueEntry::isOpen (const juce::Component* owner)
{
    const auto* editor = Editor::current_.getComponent();
    return editor != nullptr && (owner == nullptr || editor->getOwner() == owner);
}

void ValueEntry::commitOpen()
{
    if (auto* editor = Editor::current_.getComponent())
        editor->finish (true);
}

void ValueEntry::cancelOpen()
{
    if (auto* editor = Editor::current_.getComponent())
        editor->finish (false);
}

} // namespace mup::ui
