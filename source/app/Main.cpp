// MUP Chords: the framework's entry point creates the one application object.
#include "app/MupChordsApplication.h"

START_JUCE_APPLICATION (mup::app::MupChordsApplication)
