/*
 * Mirrors the document's song into two lists, a row of section buttons, toggles and a chord list,
 * and sends the user's choices back. addTo() attaches the handlers, which change the document or
 * the player; those that change the document then ask for a refresh. show() takes one reading of
 * the song and the current section and fills every control from it, ending with the chord list.
 * The showing flag, raised for that whole pass, stops the lists' handlers from treating it as a
 * choice. Sections count from 0 in the document and from 1 as list ids.
 */
#include "SongTab.h"

#include "Captions.h"
#include "ChordControls.h"
#include "ControlIds.h"

namespace tq::ui
{

namespace
{
// One label for each section button, read with the same index, so this array and sectionButtons
// must keep the same length and order.
constexpr std::array<const char*, 10> sectionLabels { "INTRO", "VERSO 1", "PRE 1",  "CORO 1",   "VERSO 2",
                                                      "PRE 2", "CORO 2",  "PUENTE", "CORO FIN", "SALIDA" };

// A combo box keeps id 0 for "nothing selected", so ids start at 1. The named progressions follow:
// the one at index n has id n + 2.
constexpr int asTheIdeaId = 1;
constexpr int firstNamedId = 2;

// The sections of a kind as the notices name them, by SectionKind.
constexpr std::array<const char*, tq::sectionKindCount> kindsInText { "la intro",  "los versos", "los precoros",
                                                                      "los coros", "el puente",  "la salida" };
} // namespace

SongTab::SongTab (TQProcessor& owner, WindowLink windowLink) : processor (owner), link (std::move (windowLink)) {}

void SongTab::addTo (juce::Component& surface)
{
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &scopeBox, &sectionBox, &regenerateButton, &loopToggle, &lockToggle, &sectionChordsBox })
        surface.addAndMakeVisible (c);
    for (auto& b : sectionButtons)
        surface.addAndMakeVisible (b);
    scopeBox.setComponentID (controlId::scopeList);
    sectionBox.setComponentID (controlId::sectionList);
    sectionChordsBox.setComponentID (controlId::sectionChordsList);
    scopeBox.addItemList ({ "Idea - 4 compases", "Seccion elegida", "Cancion completa" }, 1);
    sectionChordsBox.setTooltip ("Acordes de todas las secciones de este tipo (versos, precoros, coros o puente): una progresion "
                                 "de la lista o Como la idea. Todas sus capas los siguen; las demas secciones se conservan.");
    attachHandlers();
}

void SongTab::attachHandlers()
{
    for (int j = 0; j < (int) sectionButtons.size(); ++j)
        sectionButtons[(size_t) j].onClick = [this, j]
        {
            // No guard on showing here: show() sets these buttons with dontSendNotification, which
            // does not call onClick.
            processor.document().selectSection (j);
            link.refresh();
        };
    scopeBox.onChange = [this]
    {
        if (showing)
            return;
        // Ids 1, 2 and 3 become scopes 0, 1 and 2; show() adds the 1 back.
        processor.document().setScope (scopeBox.getSelectedId() - 1);
        link.refresh();
    };
    sectionBox.onChange = [this]
    {
        if (showing)
            return;
        processor.document().selectSection (sectionBox.getSelectedId() - 1);
        link.refresh();
    };
    regenerateButton.onClick = [this]
    {
        const auto song = processor.document().arrangement();
        const int index = processor.document().sectionIndex.load();
        // The index is checked before it is used, as the selection is stored apart from the song
        // and may not fit it. A locked section ends here with a message and the document
        // untouched.
        if (! song.sections.empty() && juce::isPositiveAndBelow (index, (int) song.sections.size()) && song.sections[(size_t) index].locked)
        {
            link.say ("Seccion bloqueada: desmarca Bloquear para cambiarla.");
            return;
        }
        processor.document().regenerateCurrent();
        link.say ("Seccion regenerada. Las demas se conservan; puedes deshacer.");
        link.refresh();
    };
    lockToggle.onClick = [this]
    {
        processor.document().lockCurrent (lockToggle.getToggleState());
        link.refresh();
    };
    sectionChordsBox.onChange = [this]
    {
        if (! showing)
            chooseSectionChords();
    };
    loopToggle.onClick = [this]
    {
        // The edit needs a name to last until the handler ends; an unnamed temporary would be gone
        // before setLoop() ran.
        const TQProcessor::Edit edit (processor);
        processor.playerControls().setLoop (loopToggle.getToggleState());
    };
}

void SongTab::show()
{
    const juce::ScopedValueSetter<bool> quiet (showing, true);
    scopeBox.setSelectedId (processor.document().scope.load() + 1, juce::dontSendNotification);

    const auto song = processor.document().arrangement();
    const auto numSections = (int) song.sections.size();
    const int current = processor.document().sectionIndex.load();
    // The list is rebuilt on each pass because names, lengths and the number of sections can
    // change. Clearing also drops the selection, so it is set again once the items are in.
    sectionBox.clear (juce::dontSendNotification);
    for (int i = 0; i < numSections; ++i)
    {
        const auto& section = song.sections[(size_t) i];
        // Four beats make a bar: a section of 32 beats is listed with 8.
        sectionBox.addItem (section.name + " - " + juce::String (section.beats * 0.25) + " comp.", i + 1);
    }
    if (numSections > 0)
        sectionBox.setSelectedId (current + 1, juce::dontSendNotification);
    sectionBox.setEnabled (numSections > 0);

    for (int j = 0; j < (int) sectionButtons.size(); ++j)
    {
        auto& button = sectionButtons[(size_t) j];
        button.setButtonText (sectionLabels[(size_t) j]);
        // A song with fewer sections leaves the last buttons disabled: with 6 sections, buttons 6
        // to 9.
        button.setEnabled (j < numSections);
        button.setToggleState (j == current, juce::dontSendNotification);
    }
    // The range test must come first: it keeps an index outside the song from reaching the
    // sections. Without a valid section the toggle shows unlocked.
    const bool locked = juce::isPositiveAndBelow (current, numSections) && song.sections[(size_t) current].locked;
    lockToggle.setToggleState (locked, juce::dontSendNotification);
    loopToggle.setToggleState (processor.switches().loop.load(), juce::dontSendNotification);
    showSectionChords (song, current);
}

// The list is the IDEAS tab's named progressions after "Como la idea", in
// the song's mode; chords of the user's own (from the command line) show
// as their numerals.
void SongTab::showSectionChords (const tq::Song& song, int current)
{
    // An empty optional differs from both true and false, so the first call always fills the list.
    // Later calls rebuild it only when the song changes between major and minor.
    if (chordsMinor != song.minor)
    {
        chordsMinor = song.minor;
        sectionChordsBox.clear (juce::dontSendNotification);
        sectionChordsBox.addItem ("Como la idea", asTheIdeaId);
        // These ids must run in the order of namedProgressions(), because the code below and
        // chooseSectionChords() get an index by subtracting firstNamedId.
        addNamedProgressions (sectionChordsBox, song.minor, firstNamedId);
    }
    const bool hasSection = juce::isPositiveAndBelow (current, (int) song.sections.size());
    // The -1 stands for no section. Each use below tests hasSection first, so it never reaches
    // takesChords() or an array index.
    const int kind = hasSection ? song.sections[(size_t) current].kind : -1;
    sectionChordsBox.setEnabled (hasSection && tq::takesChords (kind));
    const auto chords = hasSection && tq::takesChords (kind) ? song.sectionChords[(size_t) kind] : std::nullopt;
    if (! chords)
    {
        sectionChordsBox.setSelectedId (asTheIdeaId, juce::dontSendNotification);
        return;
    }
    const auto& named = tq::namedProgressions (song.minor);
    const auto found = std::find (named.begin(), named.end(), *chords);
    // A match at index 2 selects id 4. Chords outside the list are written as text with no item
    // behind them, which leaves the selected id at 0.
    if (found != named.end())
        sectionChordsBox.setSelectedId (firstNamedId + (int) (found - named.begin()), juce::dontSendNotification);
    else
        sectionChordsBox.setText (tq::progressionName (*chords, song.minor), juce::dontSendNotification);
}

void SongTab::chooseSectionChords()
{
    const auto song = processor.document().arrangement();
    const int current = processor.document().sectionIndex.load();
    if (! juce::isPositiveAndBelow (current, (int) song.sections.size()))
        return;
    const int kind = song.sections[(size_t) current].kind;
    const int id = sectionChordsBox.getSelectedId();
    const auto& named = tq::namedProgressions (song.minor);
    // Refuses kinds that take no chords and ids outside the list, including the 0 left by free
    // text. With 6 named progressions, ids 1 to 7 pass.
    if (! tq::takesChords (kind) || id < asTheIdeaId || id >= firstNamedId + (int) named.size())
        return;
    // An empty optional means the idea's own chords; id 5 picks the progression at index 3. The
    // optional is written out so that both branches share a type.
    const auto chords = id == asTheIdeaId ? std::nullopt : std::optional<tq::Chords> (named[(size_t) (id - firstNamedId)]);
    processor.document().setSectionChords (kind, chords);
    const juce::String which = kindsInText[(size_t) kind];
    link.say (chords ? "Acordes " + tq::progressionName (*chords, song.minor) + " en " + which +
                           ". Las demas secciones se conservan; puedes deshacer."
                     : "Acordes de la idea en " + which + ". Las demas secciones se conservan; puedes deshacer.");
    link.refresh();
}

void SongTab::showIn (Tab tab)
{
    scopeBox.setVisible (tab != Tab::ideas);
    sectionBox.setVisible (tab != Tab::ideas);
    // These need a section to work on in view, so unlike the two lists above they leave with the
    // song tab.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &lockToggle, &regenerateButton, &loopToggle, &sectionChordsBox })
        c->setVisible (tab == Tab::song);
    for (auto& b : sectionButtons)
        b.setVisible (tab == Tab::song);
}

void SongTab::layOut()
{
    scopeBox.setBounds (20, 162, 164, 30);
    sectionBox.setBounds (196, 162, 196, 30);
    lockToggle.setBounds (404, 162, 94, 30);
    regenerateButton.setBounds (506, 162, 184, 30);
    // The gap between x = 690 and 804 is where UndoButton sits in this tab, from 702 to 800.
    loopToggle.setBounds (804, 162, 80, 30);
    // Ten buttons of 80 with gaps of 6 fill the row from x = 20 to 874.
    for (int j = 0; j < (int) sectionButtons.size(); ++j)
        sectionButtons[(size_t) j].setBounds (20 + 86 * j, 212, 80, 38);
    sectionChordsBox.setBounds (700, 490, 172, 32); // clear of the IDEAS tab's chord row, found by its place
}

void SongTab::paint (juce::Graphics& g)
{
    const auto song = processor.document().arrangement();
    if (song.sections.empty())
        caption (g, "Crea primero una cancion desde IDEAS.", 20, 495, 860);
    else
    {
        // Beats times 60 over the tempo gives seconds: 240 beats at 100 BPM last 144. The caption
        // is 560 wide, not 860, to leave room for the chord list and its label.
        caption (g,
                 "60 compases | " + juce::String (song.beats * 60.0 / processor.switches().bpm.load()) +
                     " segundos | Cambiar una seccion conserva las demas",
                 20, 495, 560);
        caption (g, "ACORDES", 640, 497, 56);
    }
}

} // namespace tq::ui
