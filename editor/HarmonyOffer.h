#pragma once

// The key and chords heard in the user's sample or played notes, offered
// beside the sample button in the title row.

#include "ChooserRequest.h"
#include "LatestAnswer.h"
#include "WindowLink.h"

#include "PluginProcessor.h"
#include "WindowPart.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace tq::ui
{

// IMPORTAR MUESTRA and its two offers: "USAR <key>" recomposes the ideas in
// the key heard, "USAR SUS ACORDES" takes its first four bars' chords. An
// offer shows only while taking it would change something. What was heard
// is written left of them.
class HarmonyOffer final : public WindowPart
{
public:
    HarmonyOffer (TQProcessor& processor, WindowLink link, ChooseFile choose);

    void addTo (juce::Component& surface) override;
    void layOut (Tab) override { layOut(); }
    void paintIn (juce::Graphics& g, Tab) override { paint (g); }
    void layOut();
    void paint (juce::Graphics& g);

    // Takes a melodic sample or riff for its key and chords: the analysis runs
    // in the background, and its findings join the project.
    void loadSample (const juce::File& file);
    // What the offers stand for becomes the project's own sample, as a newly
    // opened window or a restored state has it; an analysis still on its way
    // belongs to the project before.
    void followProject();
    // Notes played into the instrument, heard after the sample, take its place.
    void followPlayedNotes();
    // Shows each offer while taking it would change the ideas.
    void show();

    // Where a file dropped counts as a sample whatever it holds.
    const juce::Component& dropTarget() const noexcept { return sampleButton; }

    // Sets the ideas' progression, as the chord choices do.
    std::function<void (const tq::Progression&)> setProgression;

private:
    struct Analysis
    {
        std::optional<tq::Harmony> found;
        juce::String error;
    };

    void chooseSample();
    void analysed (const juce::File& file, const Analysis& analysis);
    void useHeardKey();
    void useHeardChords();
    juce::String heardSummary() const;

    TQProcessor& processor;
    WindowLink link;
    ChooseFile choose;

    juce::TextButton sampleButton { "IMPORTAR MUESTRA" };
    juce::TextButton keyOfferButton;
    juce::TextButton chordsOfferButton { "USAR SUS ACORDES" };
    // What the offers stand for: the project's sample, or the notes played
    // lately when they were heard after it.
    std::optional<tq::Harmony> heard;
    juce::String heardFrom; // the sample's file name, or empty for played notes
    int shownPlayedFindings = 0;
    LatestAnswer<Analysis> analysis { "TQ muestra" };

    JUCE_DECLARE_NON_COPYABLE (HarmonyOffer)
};

} // namespace tq::ui
