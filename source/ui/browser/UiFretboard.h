// The chord details' twelve-fret neck: the control kit's fretboard under the name the panel uses.
#pragma once

#include "ui/controls/Fretboard.h"

namespace mup::ui
{

class UiFretboard : public Fretboard
{
public:
    using Fretboard::Fretboard;
};

} // namespace mup::ui
