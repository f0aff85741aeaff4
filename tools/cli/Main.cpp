// tq-motif-loom: the plug-in's own processor driven from a terminal, for batch
// work and for trying the ideas without a DAW.

#include "Arguments.h"
#include "Commands.h"
#include "DrumLoop.h"
#include "Harmony.h"
#include "HostCheck.h"
#include "Options.h"
#include "PluginProcessor.h"
#include "SectionChords.h"

#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <vector>

namespace
{

using tq::cli::Arguments;

const juce::StringArray keys { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// What --help says of the commands; the options follow, from their table.
constexpr const char* usageText = R"(tq-motif-loom: ideas melodicas sobre tus drums, sin DAW.

Uso:
  tq-motif-loom ideas  [opciones] [--wav]         ocho ideas como MIDI (y WAV con --wav)
  tq-motif-loom song   [opciones] --idea N        la cancion de 60 compases: MIDI y paquete de stems
  tq-motif-loom render PROYECTO.vloom --wav F     la vista del proyecto como WAV
  tq-motif-loom render PROYECTO.vloom --stems DIR la cancion del proyecto como paquete de stems
  tq-motif-loom render PROYECTO.vloom --keys TECLAS.mid --wav F
                                                  la vista tocada desde un teclado: C1-G1 eligen
                                                  la idea, C2-B2 transportan (tiempos del MIDI en
                                                  pulsos del proyecto)
  tq-motif-loom host-check [--bundle B] [--wav F] lo que ve un host VST3 del plug-in
  tq-motif-loom analyse LOOP [--bpm N] [--json]   lo que oye el plug-in en tu loop: tempo,
                                                  compases y golpes (--json para scripts)
  tq-motif-loom harmony MUESTRA [--bpm N] [--json]
                                                  tonalidad y acordes por compas de una muestra
                                                  melodica (MIDI o audio)

)";

int fail (const juce::String& message, int code = 1)
{
    std::cerr << message << "\n";
    return code;
}

// Waits for the processor's export, drawing a progress bar on the terminal.
bool waitForExport (const TQProcessor& p, const juce::String& label)
{
    while (p.isExporting())
    {
        const auto done = juce::jlimit (0.0f, 1.0f, p.exportProgress.load());
        const int filled = (int) (done * 30.0f);
        std::cout << "\r" << label << " [" << juce::String::repeatedString ("#", filled) << juce::String::repeatedString (".", 30 - filled)
                  << "] " << juce::String ((int) (done * 100.0f)).paddedLeft (' ', 3) << "%" << std::flush;
        juce::Thread::sleep (100);
    }
    std::cout << "\r" << label << " [" << juce::String::repeatedString ("#", 30) << "] " << p.exportStatus() << "\n";
    return p.exportProgress.load() >= 1.0f;
}

// The folder named by --out (./tq-salida by default), made if needed; an
// invalid File when it cannot be made.
juce::File outputFolder (const Arguments& a)
{
    const auto given = a.value ("--out");
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (given.isEmpty() ? "tq-salida" : given);
    return folder.createDirectory() ? folder : juce::File();
}

// How one idea is shaped before anything is written: the layers kept, how
// many takes of the rest and steps of evolution, and the human hand.
struct Shaping
{
    int idea = 0; // 0...7
    int takes = 0;
    int steps = 0;
    int human = 0;
    tq::LayerLocks kept {};
};

// The musical choices of the options, read before anything is written.
struct MusicOptions
{
    double bpm = 0.0; // 0: the loop's own tempo
    tq::Settings settings;
    int root = 0;
    bool minor = true;
    Shaping shaping;
    tq::SectionChords sectionChords {}; // song: the chords chosen for kinds of section
};

constexpr int mostTakesOrSteps = 999;

// A whole number within a range, or nothing.
std::optional<int> wholeNumber (const juce::String& given, int lowest, int highest)
{
    const auto text = given.trim();
    if (text.isEmpty() || text.length() > 6 || ! text.containsOnly ("0123456789"))
        return std::nullopt;
    const int value = text.getIntValue();
    if (value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// "motif,chords": the layers by their short names or their own.
std::optional<tq::LayerLocks> readLayers (const juce::String& given)
{
    static const juce::StringArray shortNames { "motif", "chords", "answer", "bass", "guide" };
    tq::LayerLocks kept {};
    for (const auto& name : juce::StringArray::fromTokens (given, ",", ""))
    {
        const auto wanted = name.trim();
        int layer = shortNames.indexOf (wanted, true);
        for (int l = 0; layer < 0 && l < tq::numLayers; ++l)
            if (wanted.equalsIgnoreCase (tq::layerName (l)) || wanted.equalsIgnoreCase (tq::layerName (l).replace ("-", " ")))
                layer = l;
        if (layer < 0)
            return std::nullopt;
        kept[(size_t) layer] = true;
    }
    return kept;
}

// --idea, --take, --keep, --evolve and --human; the message for the first
// that cannot be read, or empty.
juce::String readShaping (const Arguments& a, Shaping& shaping)
{
    if (const auto given = a.value ("--idea"); given.isNotEmpty())
    {
        const auto idea = wholeNumber (given, 1, TQProcessor::numIdeas);
        if (! idea)
            return "Valor no valido para --idea: " + given + " (1 a 8)";
        shaping.idea = *idea - 1;
    }
    const struct
    {
        const char* option;
        int highest;
        int& field;
        const char* range;
    } numbers[] = { { "--take", mostTakesOrSteps, shaping.takes, "0 a 999" },
                    { "--evolve", mostTakesOrSteps, shaping.steps, "0 a 999" },
                    { "--human", 100, shaping.human, "0 a 100" } };
    for (const auto& n : numbers)
    {
        const auto given = a.value (n.option);
        if (given.isEmpty())
            continue;
        const auto value = wholeNumber (given, 0, n.highest);
        if (! value)
            return juce::String ("Valor no valido para ") + n.option + ": " + given + " (" + n.range + ")";
        n.field = *value;
    }
    if (const auto given = a.value ("--keep"); given.isNotEmpty())
    {
        const auto kept = readLayers (given);
        if (! kept)
            return "Capas no validas para --keep: " + given + " (motif, chords, answer, bass, guide)";
        shaping.kept = *kept;
    }
    return {};
}

// "i-VI-III-VII", "1-6-3-7", "i-iv-V7-i", "Am-Dm-E-Am" (names read in the
// key), or "auto" for the composer's own choice. Chords that are the key's
// own are kept as its degrees, so they follow the key as the list's do.
std::optional<tq::Progression> readProgression (const juce::String& given, int root, bool minor)
{
    if (given.trim().equalsIgnoreCase ("auto") || given.trim().equalsIgnoreCase ("automatica"))
        return tq::Progression {};
    const auto chords = tq::parseChordsInKey (given, root, minor);
    if (! chords)
        return std::nullopt;
    return tq::chosenProgression (tq::inKeyTerms (*chords, minor));
}

// The options' choices (--style, --groove, ...) read by name or number into
// the settings, those read before the chords or after them; the message for
// the first value that names none, or empty.
juce::String readChoices (const Arguments& a, tq::Settings& s, bool afterChords)
{
    for (const auto& option : tq::cli::options())
    {
        if (option.choices == nullptr || option.readAfterChords != afterChords)
            continue;
        const auto given = a.value (option.name);
        if (given.isEmpty())
            continue;
        const auto index = tq::cli::choice (given, option.choices());
        if (! index)
            return juce::String ("Valor no valido para ") + option.name + ": " + given + option.refusalHint;
        s.*option.field = *index;
    }
    return {};
}

// Reads the tempo, the choices, the chords and the key; the message for the
// first value that cannot be read, or empty.
juce::String readMusicOptions (const Arguments& a, MusicOptions& music)
{
    if (const auto error = tq::cli::statedTempo (a, music.bpm); error.isNotEmpty())
        return error;

    auto& s = music.settings;
    if (const auto error = readChoices (a, s, false); error.isNotEmpty())
        return error;

    if (a.options.containsKey ("--genre"))
    {
        const auto given = a.value ("--genre");
        const auto genre = tq::genreFromText (given);
        if (! genre)
            return "Valor no valido para --genre: " + given + " (clasico, trap, drill, dembow, boombap, rap o pop)";
        s.genre = *genre;
    }

    if (const auto key = a.value ("--key"); key.isNotEmpty())
    {
        music.root = keys.indexOf (key.toUpperCase());
        if (music.root < 0)
            return "Tonalidad no valida: " + key;
    }
    music.minor = ! a.has ("--major");

    // A sample gives the key and the chords, as the window's two offers do;
    // --key and --chords, when given too, have the last word.
    if (const auto sample = a.value ("--sample"); sample.isNotEmpty())
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (sample);
        tq::Harmony heard;
        try
        {
            heard = tq::analyseHarmony (file, 0.0);
        }
        catch (const std::exception& e)
        {
            return "Muestra no valida para --sample: " + sample + ": " + e.what();
        }
        if (a.value ("--key").isEmpty())
        {
            music.root = heard.key.root;
            music.minor = heard.key.minor;
        }
        juce::StringArray names;
        for (const auto& chord : heard.chords)
            if (names.size() < 8)
                names.add (tq::heardChordName (heard.key, chord));
        std::cout << "Muestra " << file.getFileName() << ": " << tq::keyName (heard.key.root, heard.key.minor) << " (confianza "
                  << juce::String (heard.key.confidence, 2) << ")"
                  << (names.isEmpty() ? juce::String() : ", acordes " + names.joinIntoString (" ")) << "\n";
        if (const auto chords = tq::chordsInKey (heard, music.root, music.minor))
            s.progression = tq::chosenProgression (*chords);
    }

    if (const auto given = a.value ("--chords"); given.isNotEmpty())
    {
        const auto progression = readProgression (given, music.root, music.minor);
        if (! progression)
            return "Acordes no validos para --chords: " + given +
                   " (cuatro acordes unidos por \"-\": i-VI-III-VII, 1-6-3-7, i-iv-V7-i, I-bVII-IV-I o Am-Dm-E-Am; la lista en --help)";
        s.progression = *progression;
    }

    if (const auto error = readChoices (a, s, true); error.isNotEmpty())
        return error;
    if (const auto given = a.value ("--section-chords"); given.isNotEmpty())
        if (const auto error = tq::cli::readSectionChords (given, music.root, music.minor, music.sectionChords); error.isNotEmpty())
            return error;
    return readShaping (a, music.shaping);
}

// Sets the processor up: drums, tempo, settings and key, then composes the
// eight ideas. Returns an error message, or empty.
juce::String prepare (TQProcessor& p, const Arguments& a, const MusicOptions& music)
{
    if (const auto drums = a.value ("--drums"); drums.isNotEmpty())
    {
        const auto loop = tq::cli::openDrumLoop (juce::File::getCurrentWorkingDirectory().getChildFile (drums), music.bpm);
        if (loop.error.isNotEmpty())
            return loop.error;
        std::cout << "Tempo del loop: " << tq::cli::tempoText (loop) << "\n";
        p.switches().bpm = loop.bpm;
        try
        {
            p.document().importFile (loop.file);
        }
        catch (const std::exception& e)
        {
            return juce::String ("Importacion: ") + e.what();
        }
    }
    else if (music.bpm > 0.0)
    {
        p.switches().bpm = music.bpm;
    }

    p.document().setMusicalSettings (music.settings);
    p.document().generate (music.root, music.minor, false);

    // The idea shaped as the window's OTRA TOMA and EVOLUCIONAR would, with
    // the same locks each time.
    const auto& shaping = music.shaping;
    p.document().select (shaping.idea);
    for (int layer = 0; layer < tq::numLayers; ++layer)
        p.document().lockLayer (layer, shaping.kept[(size_t) layer]);
    for (int take = 0; take < shaping.takes; ++take)
        p.document().takeAgain();
    for (int step = 0; step < shaping.steps; ++step)
        p.document().evolveIdea();
    p.document().setHumanFeel (shaping.human);
    if (shaping.takes > 0 || shaping.steps > 0 || shaping.human > 0)
    {
        juce::StringArray kept;
        for (int layer = 0; layer < tq::numLayers; ++layer)
            if (shaping.kept[(size_t) layer])
                kept.add (tq::layerName (layer));
        std::cout << "Idea " << shaping.idea + 1 << ": toma " << p.document().ideaShape (shaping.idea).take << ", "
                  << p.document().ideaShape (shaping.idea).steps << " pasos de evolucion"
                  << (kept.isEmpty() ? juce::String() : ", capas fijas: " + kept.joinIntoString (", ")) << " | mano humana "
                  << shaping.human << "\n";
    }
    return {};
}

// Runs `body` on a processor prepared from the options, with the output
// folder made; reports what stops it on stderr.
int withSession (const Arguments& a, const std::function<int (TQProcessor&, const juce::File&, const MusicOptions&)>& body)
{
    MusicOptions music;
    if (const auto error = readMusicOptions (a, music); error.isNotEmpty())
        return fail (error, 2);
    TQProcessor p;
    p.switches().glideBend = a.has ("--glide-bend");
    if (const auto error = prepare (p, a, music); error.isNotEmpty())
        return fail (error);
    const auto out = outputFolder (a);
    if (out == juce::File())
        return fail ("No se pudo crear la carpeta " + a.value ("--out"));
    return body (p, out, music);
}

int ideasOf (const Arguments& a, TQProcessor& p, const juce::File& out)
{
    std::cout << "Ritmo: " << p.document().rhythm().description << " | " << juce::String (p.switches().bpm.load(), 1) << " BPM\n";
    if (const auto chosen = p.document().musicalSettings().progression; ! chosen.isAutomatic())
    {
        const auto key = p.document().idea (0);
        juce::StringArray names;
        for (const auto& chord : chosen.chords)
            names.add (tq::chordName (key.root, key.minor, chord));
        std::cout << "Acordes: " << tq::progressionName (chosen.chords, key.minor) << " (" << names.joinIntoString (" ") << ")\n";
    }
    for (int i = 0; i < TQProcessor::numIdeas; ++i)
    {
        p.document().select (i);
        const auto name = "idea-" + juce::String (i + 1);
        const auto midi = out.getChildFile (name + ".mid");
        if (! tq::exportMidi (p.document().song(), p.switches().bpm.load(), midi, -1, p.switches().glideBend.load()))
            return fail ("No se pudo guardar MIDI: " + midi.getFullPathName());
        std::cout << tq::host::ideaLine (p, i) << "\n";
        if (a.has ("--wav"))
        {
            p.beginExport (out.getChildFile (name + ".wav"), false, ! a.has ("--no-drums"), -1);
            if (! waitForExport (p, "     " + name + ".wav"))
                return fail ("Exportacion no completada; revisa carpeta/permiso.");
        }
    }
    std::cout << "Ideas guardadas en " << out.getFullPathName() << "\n";
    return 0;
}

// Arranges idea `ideaNumber` (1...8), gives the kinds of section their
// chosen chords, and writes the song as MIDI and as stems.
int songOf (TQProcessor& p, const juce::File& out, int ideaNumber, const tq::SectionChords& sectionChords)
{
    p.document().select (ideaNumber - 1);
    p.document().createArrangement();
    for (int kind = 0; kind < tq::sectionKindCount; ++kind)
        if (const auto& chords = sectionChords[(size_t) kind])
        {
            p.document().setSectionChords (kind, *chords);
            std::cout << tq::sectionKindWord (kind) << ": " << tq::progressionName (*chords, p.document().arrangement().minor) << "\n";
        }
    const auto midi = out.getChildFile ("Cancion-idea-" + juce::String (ideaNumber) + ".mid");
    if (! tq::exportMidi (p.document().song(), p.switches().bpm.load(), midi, -1, p.switches().glideBend.load()))
        return fail ("No se pudo guardar MIDI: " + midi.getFullPathName());
    const auto song = p.document().arrangement();
    std::cout << "Cancion de 60 compases (idea " << ideaNumber << ", "
              << (song.genre != tq::classicGenre ? tq::genreIdeaName (song) : tq::styleName (song.direction))
              << "): " << midi.getFullPathName() << "\n";

    p.beginExport (out, true, true, -1);
    if (! waitForExport (p, "Paquete de stems"))
        return fail ("Exportacion no completada; revisa carpeta/permiso.");
    std::cout << "Stems en " << out.getFullPathName() << "\n";
    return 0;
}

} // namespace

namespace tq::cli
{

int ideasCommand (const Arguments& a)
{
    return withSession (a, [&a] (TQProcessor& p, const juce::File& out, const MusicOptions&) { return ideasOf (a, p, out); });
}

int songCommand (const Arguments& a)
{
    const auto ideaNumber = wholeNumber (a.value ("--idea"), 1, TQProcessor::numIdeas).value_or (0);
    if (ideaNumber < 1 || ideaNumber > TQProcessor::numIdeas)
        return fail ("Elige la idea con --idea 1 a 8", 2);

    return withSession (a, [&] (TQProcessor& p, const juce::File& out, const MusicOptions& music)
                        { return songOf (p, out, ideaNumber, music.sectionChords); });
}

namespace
{

// The keys of a MIDI file at the beats they fall on (the file's quarter
// notes; a file timed in SMPTE frames, by its seconds at `bpm`), or nothing
// when the file cannot be read as MIDI.
std::optional<std::vector<std::pair<double, juce::MidiMessage>>> readKeys (const juce::File& file, double bpm)
{
    // Files of keys are small; anything far larger is no such file.
    if (! file.existsAsFile() || file.getSize() > 16 * 1024 * 1024)
        return std::nullopt;
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    if (! in.openedOk() || ! midi.readFrom (in))
        return std::nullopt;
    const int ticksPerQuarter = midi.getTimeFormat();
    if (ticksPerQuarter <= 0)
        midi.convertTimestampTicksToSeconds();
    std::vector<std::pair<double, juce::MidiMessage>> played;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* event : *midi.getTrack (t))
            if (event->message.isNoteOnOrOff())
            {
                const double time = event->message.getTimeStamp();
                played.push_back ({ ticksPerQuarter > 0 ? time / ticksPerQuarter : time * bpm / 60.0, event->message });
            }
    return played;
}

} // namespace

int renderCommand (const Arguments& a)
{
    if (a.positional.isEmpty())
        return fail ("Falta el proyecto (.vloom)", 2);
    const auto project = juce::File::getCurrentWorkingDirectory().getChildFile (a.positional[0]);
    // Projects are a few megabytes at most; anything far larger is not one.
    if (! project.existsAsFile() || project.getSize() > 256 * 1024 * 1024)
        return fail ("Proyecto no valido: " + project.getFullPathName());
    juce::MemoryBlock bytes;
    TQProcessor p;
    if (! project.loadFileAsData (bytes) || ! p.loadState (bytes.getData(), (int) bytes.getSize()))
        return fail ("Proyecto no valido: " + project.getFullPathName());

    const auto here = juce::File::getCurrentWorkingDirectory();
    if (const auto keysFile = a.value ("--keys"); keysFile.isNotEmpty())
    {
        const auto wav = a.value ("--wav");
        if (wav.isEmpty())
            return fail ("Indica --wav ARCHIVO para la interpretacion", 2);
        const auto played = readKeys (here.getChildFile (keysFile), p.switches().bpm.load());
        if (! played.has_value())
            return fail ("Archivo de teclas no valido: " + here.getChildFile (keysFile).getFullPathName());
        if (! p.renderPerformance (*played, here.getChildFile (wav)))
            return fail ("Exportacion no completada; revisa carpeta/permiso.");
        std::cout << "Guardado: " << here.getChildFile (wav).getFileName() << "\n";
        return 0;
    }
    if (const auto wav = a.value ("--wav"); wav.isNotEmpty())
    {
        p.beginExport (here.getChildFile (wav), false, ! a.has ("--no-drums"), -1);
        return waitForExport (p, "WAV") ? 0 : fail ("Exportacion no completada; revisa carpeta/permiso.");
    }
    if (const auto stems = a.value ("--stems"); stems.isNotEmpty())
    {
        p.document().setScope (2); // the whole song, when the project has one
        p.beginExport (here.getChildFile (stems), true, true, -1);
        return waitForExport (p, "Paquete de stems") ? 0 : fail ("Exportacion no completada; revisa carpeta/permiso.");
    }
    return fail ("Indica --wav ARCHIVO o --stems CARPETA", 2);
}

int hostCheckCommand (const Arguments& a)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    const auto bundle = a.value ("--bundle").isEmpty() ? tq::host::installedBundle() : here.getChildFile (a.value ("--bundle"));
    const auto wav = a.value ("--wav").isEmpty()
                         ? juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-host-check.wav")
                         : here.getChildFile (a.value ("--wav"));
    return tq::host::runHostCheck (bundle, wav);
}

} // namespace tq::cli

namespace
{

// The named progressions as --help lists them, in minor and in major.
juce::String namedProgressionsHelp()
{
    juce::String text;
    for (const bool minor : { true, false })
    {
        text << "\nProgresiones con nombre para --chords en modo " << (minor ? "menor" : "mayor") << ":\n";
        juce::StringArray names;
        for (const auto& chords : tq::namedProgressions (minor))
            names.add (tq::progressionName (chords, minor));
        for (int i = 0; i < names.size(); i += 4)
        {
            text << " ";
            for (int j = i; j < std::min (i + 4, names.size()); ++j)
                text << " " << names[j].paddedRight (' ', 18);
            text << "\n";
        }
    }
    return text;
}

} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto a = tq::cli::parse (argc, argv);
    if (a.error.isNotEmpty())
        return fail (a.error, 2);
    if (a.has ("--help") || a.command.isEmpty() || a.command == "help")
    {
        std::cout << usageText << tq::cli::optionsHelp() << namedProgressionsHelp();
        return a.command.isEmpty() && ! a.has ("--help") ? 2 : 0;
    }

    const auto* command = tq::cli::findCommand (a.command);
    if (command == nullptr)
        return fail ("Comando desconocido: " + a.command + " (prueba --help)", 2);
    // A mistyped option would otherwise be ignored and the wrong music written.
    if (const auto unknown = tq::cli::unknownArgument (a, tq::cli::acceptedBy (*command)); unknown.isNotEmpty())
        return fail (unknown, 2);
    return command->run (a);
}
