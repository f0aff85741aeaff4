#pragma once

// A real processor and its window on the desktop of the virtual display, with
// the controls found as a user finds them: by their texts and lists.

#include "ControlIds.h"
#include "PluginEditor.h"
#include "support/DrumFiles.h"
#include "support/WindowDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tqtest
{

inline const juce::String initialStatus = "Importa tus drums a sus BPM originales. AUTO ofrece tres direcciones y rap.";
// A two-bar drum loop at 92 BPM: an eighth-note hat with a kick on every beat.
inline juce::File writeDrumLoop (const juce::File& file)
{
    const double eighth = 60.0 / 92.0 / 2.0;
    const double seconds = 16 * eighth;
    writeWav (file, drumAudio (seconds, 48000.0, strokeGrid (seconds, eighth, 2)), 48000.0);
    return file;
}

inline const juce::String tempoHint = "Usa el BPM original para que el WAV conserve su tono.";

class Window : public testing::Test
{
public:
    void SetUp() override { open(); }
    void TearDown() override { editor.reset(); }

    // As a host opens the window: the processor's editor, on the desktop.
    void open (bool settle = true)
    {
        editor.reset (dynamic_cast<TQEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        // No dialog ever opens in a test: the test answers each chooser.
        editor->presentChooser = [this] (const TQEditor::ChooserRequest& request, std::function<void (const juce::File&)> answer) {
            choosers.push_back ({ request, std::move (answer) });
        };
        // Without a frame, as a host embeds it: the window's size is the editor's.
        editor->addToDesktop (0);
        editor->setVisible (true);
        if (settle)
            pumpMessages (150);
    }

    juce::Button& button (const juce::String& text) { return tqtest::button (*editor, text); }
    template <typename ComponentType>
    ComponentType& byId (const juce::String& id)
    {
        return tqtest::byId<ComponentType> (*editor, id);
    }
    juce::ComboBox& list (const juce::String& firstItem) { return tqtest::list (*editor, firstItem); }
    juce::Slider& tempo() { return byId<juce::Slider> (tq::ui::controlId::tempo); }
    juce::Slider& gain() { return byId<juce::Slider> (tq::ui::controlId::gain); }
    juce::ComboBox& styleList() { return byId<juce::ComboBox> (tq::ui::controlId::styleList); }
    juce::ComboBox& rootList() { return byId<juce::ComboBox> (tq::ui::controlId::rootList); }
    juce::ComboBox& modeList() { return byId<juce::ComboBox> (tq::ui::controlId::modeList); }
    juce::ComboBox& scopeList() { return byId<juce::ComboBox> (tq::ui::controlId::scopeList); }
    juce::ComboBox& exportLayerList() { return byId<juce::ComboBox> (tq::ui::controlId::exportLayerList); }
    juce::ComboBox& sectionList() { return byId<juce::ComboBox> (tq::ui::controlId::sectionList); }
    juce::String status() const { return editor->statusText(); }
    juce::String playButtonText() { return byId<juce::TextButton> (tq::ui::controlId::play).getButtonText(); }

    std::vector<juce::String> ideaLabels()
    {
        std::vector<juce::String> labels;
        for (int i = 1; i <= 8; ++i)
            labels.push_back (ideaButton (i).getButtonText());
        return labels;
    }
    juce::Button& ideaButton (int number) { return byId<juce::Button> (tq::ui::controlId::ideaButton (number)); }

    void createSong()
    {
        click (button ("CREAR CANCION"));
        ASSERT_FALSE (processor.document().arrangement().sections.empty());
    }

    // The choosers the window asked for, in order, with the way to answer them.
    struct AskedChooser
    {
        TQEditor::ChooserRequest request;
        std::function<void (const juce::File&)> answer;
    };
    std::vector<AskedChooser> choosers;

    // Clicks a button that opens a chooser and returns what it asked for.
    AskedChooser& ask (const juce::String& buttonText)
    {
        const auto before = choosers.size();
        click (button (buttonText));
        if (choosers.size() != before + 1)
            throw std::runtime_error (("no chooser from " + buttonText).toStdString());
        return choosers.back();
    }

    // Pictures of the window at its design size. The look shades a fill a
    // little for hover and focus, so fills are told apart by kind: the violet
    // of the chosen tab, idea or section, or the plain grey of the others.
    static bool isViolet (juce::Colour c) { return c.getBlue() > c.getGreen() + 60 && c.getRed() > c.getGreen() + 20; }
    static bool isGrey (juce::Colour c) { return std::abs (c.getRed() - c.getGreen()) < 16 && std::abs (c.getBlue() - c.getGreen()) < 24; }

    // A button's fill in a picture: inside its lower left corner, clear of
    // its text and of its rounded edge.
    juce::Colour fillIn (const juce::Image& picture, juce::Component& c)
    {
        const auto area = editor->getLocalArea (&c, c.getLocalBounds());
        return picture.getPixelAt (area.getX() + 8, area.getBottom() - 7);
    }

    // Pixels that differ between two pictures inside `area`.
    static int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    }

    // Saves a picture in the screenshots folder beside the test binary.
    static void keepPicture (const juce::Image& picture, const juce::String& name)
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("screenshots");
        ASSERT_TRUE (folder.createDirectory());
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    }

    TQProcessor processor;
    std::unique_ptr<TQEditor> editor;
};

} // namespace tqtest
