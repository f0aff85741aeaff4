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
        processor.select (2);
        processor.createArrangement();
        processor.selectSection (3);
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

void paintSongTab (benchmark::State& state)
{
    OpenWindow w;
    w.editor->showTab (1);
    juce::Image image (juce::Image::ARGB, TQEditor::designWidth, TQEditor::designHeight, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        w.editor->paintEntireComponent (g, true);
    }
}
BENCHMARK (paintSongTab)->Unit (benchmark::kMicrosecond);

} // namespace
