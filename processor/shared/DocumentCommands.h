#pragma once

#include "Engine.h"
#include "PlaybackData.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <exception>
#include <optional>
#include <utility>

namespace tq::shared
{

// The musical document's commands and views, as the window, the tools and
// the tests reach them (message thread): the document room implements them,
// and the shell hands them out without its callers seeing the room itself.
// Each command takes the document's lock for a moment, never across the
// caller's code; the changes the user makes tell the host once.
class DocumentCommands
{
public:
    static constexpr size_t maxUndoSteps = 8;
    // The version the saved documents carry.
    static constexpr int stateVersion = 3;

    // A change of the saved state made by the user. The host is told once, when
    // the outermost change open on the message thread ends, so that it knows
    // the project needs saving: the plug-in has no parameters, so this is the
    // only sign of new work a host gets. Commands open one themselves; the
    // window opens one around an action that writes the switches directly or
    // calls several commands. Restoring a state opens none. An edit left by
    // an exception, or cancelled because it found nothing to change, counts
    // for nothing.
    class Edit final
    {
    public:
        explicit Edit (DocumentCommands& owner) noexcept : document (owner), exceptionsAtStart (std::uncaught_exceptions())
        {
            document.openEdit();
        }
        ~Edit() { document.closeEdit (! cancelled && std::uncaught_exceptions() <= exceptionsAtStart); }
        void cancel() noexcept { cancelled = true; }
        Edit (const Edit&) = delete;
        Edit& operator= (const Edit&) = delete;

    private:
        DocumentCommands& document;
        int exceptionsAtStart;
        bool cancelled = false;
    };

    // Written under the lock, read anywhere.
    std::atomic<int> selected { 0 };
    std::atomic<int> scope { tq::ideaScope };
    std::atomic<int> sectionIndex { 0 };
    // Counts the accepted state loads, so that an open window can tell when the
    // host replaced the state under it (message thread).
    std::atomic<int> stateLoadCount { 0 };

    //==============================================================================
    // Ideas.
    virtual void generate (int root, bool minor, bool variation) = 0;
    virtual void setMusicalSettings (tq::Settings newSettings) = 0;
    virtual tq::Settings musicalSettings() const = 0;
    virtual void select (int index) = 0;
    virtual bool follows (int index) const = 0;
    virtual tq::Song idea (int index) const = 0;
    virtual tq::Rhythm rhythm() const = 0;
    // The range that plays, as start and length in beats of the active song,
    // and its length alone.
    virtual std::pair<double, double> playbackRange() const = 0;
    virtual double playbackBeats() const = 0;
    // The seed base and variation counter of the eight ideas.
    virtual int ideaSeed() const = 0;
    virtual int ideaVariation() const = 0;

    //==============================================================================
    // Shaping the chosen idea (the IDEAS tab's locks, OTRA TOMA, EVOLUCIONAR,
    // DESHACER): the layers locked against change, another take of the
    // others, a step of evolution, and undoing them; the human hand (HUMANO)
    // every idea and song is played and written with (0 to 100).
    struct IdeaShape
    {
        int take = 0;  // 0: as the composer wrote it
        int steps = 0; // evolution steps since the last take
    };
    virtual void lockLayer (int layer, bool locked) = 0;
    virtual tq::LayerLocks layerLocks() const = 0;
    virtual void takeAgain() = 0;
    virtual void evolveIdea() = 0;
    virtual bool undoIdeaShape() = 0;
    virtual size_t ideaShapeUndoSteps() const = 0;
    virtual IdeaShape ideaShape (int index) const = 0;
    virtual void setHumanFeel (int amount) = 0;
    virtual int humanFeel() const = 0;
    // The 808's glides sent to MIDI out and written to MIDI files as pitch
    // bend instead of overlapping notes (the switch is read anywhere).
    virtual void setGlideBend (bool on) = 0;

    //==============================================================================
    // The song and the drum import.
    virtual void createArrangement() = 0;
    virtual void regenerateCurrent() = 0;
    virtual void lockCurrent (bool locked) = 0;
    virtual bool undoArrangement() = 0;
    virtual void setScope (int newScope) = 0;
    virtual void selectSection (int index) = 0;
    virtual void retune (int root, bool minor) = 0;
    virtual void applyIntent (int intent) = 0;
    // Analyses the drum file outside the lock, then makes it the current
    // rhythm. Throws the import's error (with its message for the user) and
    // changes nothing when the file cannot be used.
    virtual void importFile (const juce::File& file) = 0;
    // The chords of every section of a kind (a SectionKind that takes
    // chords); nothing gives it the idea's own again. The other sections
    // keep every note; a new song keeps the choice.
    virtual void setSectionChords (int kind, const std::optional<tq::Chords>& chords) = 0;
    virtual std::optional<tq::Chords> sectionChords (int kind) const = 0;
    virtual tq::Song arrangement() const = 0;
    virtual tq::Song song() const = 0; // the current view, cut from the active song
    virtual size_t undoSteps() const = 0;

    // Takes the ideas the keyboard chose while playing (announced in the
    // switches) into the saved state and tells the host, as a click would
    // (a timer calls it too, so that it happens without the window).
    virtual void takeKeyboardChoices() = 0;

    //==============================================================================
    // The user's own melodic sample or riff, taken for its key and chords.
    // The file is read once, by the window's analysis: the state keeps its
    // path and what was found, so a project shows the same findings when it
    // reopens, whether or not the file is still there. Taking one tells the
    // host once.
    struct Sample
    {
        juce::String path;
        tq::Harmony harmony;
    };
    virtual void takeSample (const juce::String& path, const tq::Harmony& found) = 0;
    virtual std::optional<Sample> sample() const = 0;

    //==============================================================================
    // The current view as a render request: all switched-on layers for a
    // negative `layer`, only that layer for 0...4, none above.
    virtual RenderSpec snapshot (bool withDrums, int layer) const = 0;

    // What the last accepted load found beyond what it could use: the drum
    // file it names but could not read (its path is kept and saved again, so
    // that a later load plays it once it is back), and the document's
    // version when it is not one this program writes (newer, or unreadable).
    // Whatever such a document holds that this version does not know is
    // kept and saved again as it was.
    struct LoadFindings
    {
        juce::String missingLoop;   // full path; empty when the loop was found or none was named
        int version = stateVersion; // 0 when missing from the document or unreadable
        bool newerVersion = false;
        bool unknownVersion = false;
    };
    virtual LoadFindings loadFindings() const = 0;

protected:
    DocumentCommands() = default;
    ~DocumentCommands() = default;
    DocumentCommands (const DocumentCommands&) = delete;
    DocumentCommands& operator= (const DocumentCommands&) = delete;

private:
    // An edit begins, and ends having changed the state or not.
    virtual void openEdit() noexcept = 0;
    virtual void closeEdit (bool changed) = 0;
};

} // namespace tq::shared
