#include "NoteRoll.h"

#include "Captions.h"
#include "Palette.h"

#include <array>

namespace tq::ui
{

namespace
{

// Roll geometry on the design surface.
constexpr float gridLeft = 49.0f;
constexpr float gridWidth = 823.0f;
constexpr float gridTop = 364.0f;
constexpr float gridBottom = 467.0f;
constexpr float gridHeight = 103.0f;

const juce::Colour gridColour { 0xff333340 };
const std::array<juce::Colour, tq::numLayers> layerColours { tq::palette::accent, juce::Colour (0xff5db6d9), juce::Colour (0xffe7a1d8),
                                                             juce::Colour (0xffe8b76b), juce::Colour (0xff8cdbac) };

// One-unit lines along the axes, as rectangles: the same pixels as a stroked
// line, without building a path for each of the roll's many lines.
void verticalLine (juce::Graphics& g, float x, float top, float bottom)
{
    g.fillRect (juce::Rectangle<float> (x - 0.5f, top, 1.0f, bottom - top));
}

void horizontalLine (juce::Graphics& g, float y, float left, float right)
{
    g.fillRect (juce::Rectangle<float> (left, y - 0.5f, right - left, 1.0f));
}

} // namespace

void NoteRoll::paint (juce::Graphics& g, bool songTab)
{
    g.setColour (tq::palette::panel);
    g.fillRoundedRectangle (20.0f, 354.0f, 860.0f, 124.0f, 6.0f);

    // What is shown: the chosen section of the song in the song tab, following
    // the playhead section by section while the whole song plays; the chosen
    // idea everywhere else.
    tq::Song shown;
    double offset = 0.0;
    const auto song = songTab ? processor.document().arrangement() : tq::Song(); // only the song tab shows it
    const bool playing = processor.switches().playsNow();
    const double position = processor.switches().position.load();
    if (songTab && ! song.sections.empty())
    {
        int i = processor.document().sectionIndex.load();
        if (playing && processor.document().scope.load() == tq::songScope)
            for (int k = 0; k < (int) song.sections.size(); ++k)
            {
                const auto& s = song.sections[(size_t) k];
                if (s.start <= position && position < s.start + s.beats)
                    i = k;
            }
        const auto& section = song.sections[(size_t) juce::jlimit (0, (int) song.sections.size() - 1, i)];
        shown = tq::extract (song, section.start, section.beats);
        offset = section.start;
    }
    else
    {
        shown = processor.document().idea (processor.document().selected.load());
    }
    const double length = shown.beats;

    g.setColour (gridColour);
    for (int i = 0; i <= (int) length; ++i)
        verticalLine (g, (float) (int) ((float) i * gridWidth / (float) length + gridLeft), gridTop, gridBottom);
    for (const float y : { 364.0f, 384.0f, 405.0f, 425.0f, 446.0f, 467.0f })
        horizontalLine (g, y, gridLeft, gridLeft + gridWidth);

    // The four-bar drum pattern, repeated every 16 beats of what is shown.
    if (length > 0.0)
    {
        g.setColour (layerColours[(size_t) tq::bassLayer].withAlpha (0.45f));
        const auto r = processor.document().rhythm();
        for (const auto& h : r.hits)
            for (double k = 0.0; k < length; k += 16.0)
            {
                const auto x = (float) (int) ((float) ((h.beat + k) / length) * gridWidth + gridLeft);
                verticalLine (g, x, 459.0f - 7.0f * h.strength, gridBottom);
            }
    }

    // One path per layer, filled once: a song section holds hundreds of notes.
    std::array<juce::Path, tq::numLayers> layerNotes;
    for (const auto& n : shown.notes)
    {
        if (! juce::isPositiveAndBelow (n.layer, tq::numLayers) || ! processor.switches().layers[(size_t) n.layer].load())
            continue;
        const auto x = (float) (n.beat / length) * gridWidth + gridLeft;
        const auto y = (float) (n.pitch - 24) / -72.0f * gridHeight + gridBottom;
        const auto w = juce::jmax ((float) (n.duration / length) * gridWidth - 1.0f, 2.0f);
        layerNotes[(size_t) n.layer].addRoundedRectangle (x, y, w, 3.5f, 1.0f);
    }
    for (size_t layer = 0; layer < layerNotes.size(); ++layer)
    {
        g.setColour (layerColours[layer].withAlpha (0.86f));
        g.fillPath (layerNotes[layer]);
    }

    paintChordNames (g, shown, gridLeft, gridWidth, gridTop - 10.0f);

    if (playing)
    {
        const double d = position - offset;
        if (d >= 0.0 && d < length)
        {
            g.setColour (juce::Colours::white.withAlpha (0.7f));
            verticalLine (g, (float) (int) (d / length * gridWidth + gridLeft), gridTop, gridBottom);
        }
    }

    g.setColour (tq::palette::dimText);
    g.setFont (plainFont (10.0f));
    g.drawText ("C7", 23, 358, 24, 14, juce::Justification::centredLeft, true);
    g.drawText ("C1", 23, 460, 24, 14, juce::Justification::centredLeft, true);
}

// Each bar's chord name over its first beat, in the panel's strip above the
// grid: what the chord and bass layers play there, the same whether the
// progression was chosen or automatic.
void NoteRoll::paintChordNames (juce::Graphics& g, const tq::Song& shown, float left, float width, float top)
{
    const int bars = (int) (shown.beats / 4.0);
    if (bars <= 0)
        return;
    const auto names = tq::chordNamesPlayed (shown, 0.0, bars);
    const float barWidth = width / (float) bars;
    g.setFont (juce::Font (juce::FontOptions (10.0f, juce::Font::bold)));
    g.setColour (tq::palette::text.withAlpha (0.85f));
    for (int bar = 0; bar < bars; ++bar)
        if (const auto& name = names[(size_t) bar]; name.isNotEmpty())
            g.drawText (name, juce::Rectangle<float> (left + barWidth * (float) bar + 2.0f, top, barWidth - 4.0f, 10.0f),
                        juce::Justification::centredLeft, true);
}

} // namespace tq::ui
