// The flat theory library in one include: plain functions over plain records, caller-supplied
// buffers, result codes and sentinels; nothing allocates, throws or faults on bad input.
#pragma once

#include "core/mup_chordify.h"
#include "core/mup_diatonic.h"
#include "core/mup_midi.h"
#include "core/mup_notes.h"
#include "core/mup_qualities.h"
#include "core/mup_random.h"
#include "core/mup_scales.h"
#include "core/mup_strum.h"
#include "core/mup_suggestions.h"
#include "core/mup_types.h"
#include "core/mup_voice_leading.h"
#include "core/mup_voicing.h"
