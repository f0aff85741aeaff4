// How long the window takes to mirror the processor after a click: refresh()
// copies the eight ideas, the arranged song and the view, and relabels every
// control. The goal is well under a millisecond, so a click never feels slow.
// Also one full repaint of the note roll, which the 15 Hz timer asks for.

#include "PluginEditor.h"

#include <benchmark/benchmark.h>

namespace
{

// A processor holding an arranged song, its window, and the whole song playing.
struct OpenWindow
{
    OpenWindow()
    {
        processor.document().select (2);
        processor.document().createArrangement();
        processor.document().selectSection (3);
        editor.reset (dynamic_cast<TQEditor*> (processor.createEditorIfNeeded()));
    }

    juce::ScopedJuceInitialiser_GUI gui;
    TQProcessor processor;
    std::unique_ptr<TQEditor> editor;
};

void refreshWithSong (benchmark::State& state)
{
    OpenWindow w;
    for (auto _ : state)
        w.editor->refresh();
}
BENCHMARK (refreshWithSong)->Unit (benchmark::kMicrosecond);

// The song tab while the whole song plays, every layer on: what the 15 Hz
// timer repaints. The whole window (the canvas drawing and every control on
// it), and the canvas drawing alone.
struct PlayingSong : OpenWindow
{
    PlayingSong()
    {
        for (auto& layer : processor.switches().layers)
            layer = true;
        processor.document().setScope (2);
        processor.switches().playing = true;
        processor.switches().position = 100.0;
        editor->showTab (1);
    }
    juce::Image image { juce::Image::ARGB, TQEditor::designWidth, TQEditor::designHeight, true };
};

void repaintWindowSongPlaying (benchmark::State& state)
{
    PlayingSong w;
    for (auto _ : state)
    {
        juce::Graphics g (w.image);
        w.editor->paintEntireComponent (g, true);
    }
}
BENCHMARK (repaintWindowSongPlaying)->Unit (benchmark::kMicrosecond);

void drawCanvasSongPlaying (benchmark::State& state)
{
    PlayingSong w;
    auto* canvas = w.editor->getChildComponent (0);
    for (auto _ : state)
    {
        juce::Graphics g (w.image);
        canvas->paint (g);
    }
}
BENCHMARK (drawCanvasSongPlaying)->Unit (benchmark::kMicrosecond);

} // namespace
