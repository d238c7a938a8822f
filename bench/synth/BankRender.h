// A voice bank and effects rack playing the default sound, behind a plain interface, so that the
// render path as it is and as it was before it was optimised can be built side by side (the old one
// from reference/, under another namespace) and timed in one run.
#pragma once

#include <memory>

class BankRender
{
public:
    virtual ~BankRender() = default;
    /** Renders one stereo block: the bank, then (when on) the rack. */
    virtual void process (float* left, float* right, int samples) = 0;
    virtual int soundingVoices() const = 0;
};

/** The default sound holding `voices` notes at their sustain level, with or without its effects. */
std::unique_ptr<BankRender> makeCurrentRender (int voices, bool effects, float rate);
std::unique_ptr<BankRender> makeReferenceRender (int voices, bool effects, float rate);
