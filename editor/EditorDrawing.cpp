// Everything in the window that is not a control: title, rhythm lines,
// captions and help, the note roll with the drum hits and the playback cursor,
// the summary and the status line. Drawn on the 900 x 580 design surface; the
// canvas transform scales it. Nothing is cached: every repaint reads the
// processor afresh.

#include "Palette.h"
#include "PluginEditor.h"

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

juce::Font plainFont (float height)
{
    return juce::Font (juce::FontOptions (height));
}

juce::Font boldFont (float height)
{
    return juce::Font (juce::FontOptions (height, juce::Font::bold));
}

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

// One line of dim text, squeezed or shortened rather than wrapped.
void caption (juce::Graphics& g, const juce::String& text, int x, int y, int width)
{
    g.setColour (tq::palette::dimText);
    g.setFont (plainFont (11.0f));
    g.drawFittedText (text, x, y, width, 20, juce::Justification::centredLeft, 1);
}

} // namespace

void TQEditor::draw (juce::Graphics& g)
{
    using namespace tq::palette;

    g.fillAll (background);

    g.setColour (accent);
    g.setFont (boldFont (23.0f));
    g.drawText ("TQ", 20, 14, 44, 32, juce::Justification::centredLeft, true);
    g.setColour (text);
    g.setFont (boldFont (20.0f));
    g.drawText ("MOTIF LOOM PRO 0.3.1", 70, 14, 520, 32, juce::Justification::centredLeft, true);
    drawHeardHarmony (g);

    const auto r = processor.rhythm();
    if (r.imported)
    {
        caption (g, juce::File (r.source).getFileName(), 304, 60, 370);
        caption (g, juce::String ((int) r.onsets.size()) + " ataques | 4 compases guia | BPM conocido", 304, 79, 370);
    }
    else
    {
        caption (g, "DEMO: importa WAV/MIDI de tus drums", 304, 60, 370);
        caption (g, "El ritmo interno no corresponde a tus drums", 304, 79, 370);
    }

    if (tab == 0)
    {
        caption (g, "DIRECCION / GROOVE / DENSIDAD / SONIDO", 20, 143, 860);
        caption (g, "NOC: nocturno | OLD: clasico | S: sigue golpes | R: responde en huecos", 20, 244, 340);
        drawShaping (g);
    }

    if (tab == 0 || tab == 1)
    {
        caption (g, "TONALIDADES CREATIVAS: no se deducen de la bateria", 590, 294, 290);
        drawRoll (g);

        if (tab == 0)
        {
            // Beside the progression choice, where the bar choices of a
            // progression of the user's own take its place.
            const auto v = processor.idea (processor.selected.load());
            caption (g, "ACORDES", 188, 497, 56);
            if (! barChordBoxes[0].isVisible())
            {
                // Two lines between the progression and the voicing choices.
                g.setColour (tq::palette::dimText);
                g.setFont (plainFont (11.0f));
                g.drawFittedText (tq::styleName (v.direction) + " | Motivo de 4 compases | Guia vocal opcional, sin voz cantada", 404, 491,
                                  250, 32, juce::Justification::centredLeft, 2);
            }
        }
        else
        {
            const auto song = processor.arrangement();
            if (song.sections.empty())
                caption (g, "Crea primero una cancion desde IDEAS.", 20, 495, 860);
            else
                caption (g,
                         "60 compases | " + juce::String (song.beats * 60.0 / processor.bpm.load()) +
                             " segundos | Cambiar una seccion conserva las demas",
                         20, 495, 860);
        }
    }
    else
    {
        caption (g, "ALCANCE DE EXPORTACION", 20, 143, 860);
        caption (g, "MIDI: todas las pistas o capa elegida. WAV: capas activas o capa elegida.", 20, 190, 860);
        g.setColour (text);
        g.setFont (plainFont (14.0f));
        g.drawFittedText ("MIDI: arrastra notas a un instrumento de FL.\n\n"
                          "WAV: audio 24 bits / 48 kHz, con 2 s de cola.\n\n"
                          "Paquete: 5 capas secas + drums de referencia, MIDI y estructura. Todos comienzan juntos.\n\n"
                          "La guia vocal es una propuesta de notas; no canta ni genera letras.",
                          464, 263, 410, 122, juce::Justification::topLeft, 8);
        caption (g, "El proyecto conserva las notas y la ruta de tus drums. Conserva el archivo WAV original.", 20, 493, 860);
    }

    g.setColour (dimText);
    g.setFont (plainFont (12.0f));
    g.drawFittedText (processor.isExporting() ? juce::String ("Exportando en segundo plano. Puedes seguir escuchando.") : status, 20, 536,
                      860, 32, juce::Justification::centredLeft, 2);
}

void TQEditor::drawRoll (juce::Graphics& g)
{
    g.setColour (tq::palette::panel);
    g.fillRoundedRectangle (20.0f, 354.0f, 860.0f, 124.0f, 6.0f);

    // What is shown: the chosen section of the song in the song tab, following
    // the playhead section by section while the whole song plays; the chosen
    // idea everywhere else.
    tq::Song shown;
    double offset = 0.0;
    const auto song = tab == 1 ? processor.arrangement() : tq::Song(); // only the song tab shows it
    const bool playing = processor.playsNow();
    const double position = processor.position.load();
    if (tab == 1 && ! song.sections.empty())
    {
        int i = processor.sectionIndex.load();
        if (playing && processor.scope.load() == tq::songScope)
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
        shown = processor.idea (processor.selected.load());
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
        const auto r = processor.rhythm();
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
        if (! juce::isPositiveAndBelow (n.layer, tq::numLayers) || ! processor.layers[(size_t) n.layer].load())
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

    drawChordNames (g, shown, gridLeft, gridWidth, gridTop - 10.0f);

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
