#pragma once

// A boom-bap bar played as audio and imported as the user's drums would be,
// at 90 BPM: the imported groove the composer tests play their ideas over.

#include "Engine.h"
#include "support/DrumFiles.h"

namespace tqtest
{

inline const tq::Rhythm& boomBapLoop()
{
    static const tq::Rhythm rhythm = []
    {
        const ScratchFolder scratch;
        const auto file = scratch.file ("boombap.wav");
        const std::vector<Step> bar { { 0.0, 0.9f, true }, { 1.0, 0.7f }, { 1.75, 0.5f, true }, { 2.5, 0.85f, true }, { 3.0, 0.7f } };
        writeWav (file, drumAudio (4 * 4 * 60.0 / 90.0, 44100.0, playBars (bar, 90.0, 4)), 44100.0);
        return tq::importRhythm (file, 90.0);
    }();
    return rhythm;
}

} // namespace tqtest
