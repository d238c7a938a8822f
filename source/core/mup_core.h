// The flat theory library in one include: plain functions over plain records, caller-supplied
// buffers, result codes and sentinels; nothing allocates, throws or faults on bad input.
#pragma once

#include "mup_types.h"
#include "mup_notes.h"
#include "mup_scales.h"
#include "mup_qualities.h"
#include "mup_diatonic.h"
#include "mup_voice_leading.h"
#include "mup_midi.h"
#include "mup_random.h"
#include "mup_suggestions.h"
#include "mup_voicing.h"
#include "mup_strum.h"
#include "mup_chordify.h"
