/*
 * Holds the tables of commands and options that the rest of the tool consults, so what is
 * accepted, what is read and what --help prints come from the same rows. Each command owns a bit,
 * and an option's mask of bits says which commands take it. The main program looks a command up,
 * checks the given arguments against the set built from those masks, and only then runs it. Rows
 * with a list of choices also point at the settings field that the main program fills; other
 * options are read by name where they are needed.
 */
#include "Options.h"

#include "Analyse.h"
#include "Commands.h"
#include "Harmony.h"

namespace tq::cli
{

// Built once on the first call and kept until the program ends, so the references and pointers
// handed out stay valid. The number in each row is how many positional arguments the command
// allows: 1 for render, analyse and harmony, 0 for the others.
const std::vector<Command>& commands()
{
    static const std::vector<Command> all {
        { "ideas", ideasBit, 0, ideasCommand },       { "song", songBit, 0, songCommand },
        { "render", renderBit, 1, renderCommand },    { "host-check", hostCheckBit, 0, hostCheckCommand },
        { "analyse", analyseBit, 1, analyseCommand }, { "harmony", harmonyBit, 1, harmonyCommand },
    };
    return all;
}

namespace
{
// The options shared by the two commands that compose from the same prepared session.
constexpr unsigned music = ideasBit | songBit;
} // namespace

// A name may have several rows when its form depends on the command: --wav takes a file for render
// and host-check but is a plain flag for ideas. Their masks must not overlap, or the lookup would
// stop at the first. A null usage keeps a row out of the help while it is still accepted, as with
// --minor, which the --major row already shows. The final true on --voicing delays its reading
// until the chords are set, and the ~0u of --help sets every command's bit.
const std::vector<Option>& options()
{
    // In the order --help lists them.
    // clang-format off
    static const std::vector<Option> all {
        { "--drums", true, music | analyseBit, "--drums ARCHIVO", "tu loop de drums (WAV o MIDI); sin el, el ritmo DEMO interno" },
        { "--bpm", true, music | analyseBit | harmonyBit, "--bpm N",
          "tempo del loop; sin el se detecta: el que indica el archivo, el que\n"
          "da compases enteros con la duracion del loop, o una estimacion" },
        { "--key", true, music, "--key NOTA", "tonalidad: C, C#, D ... B (por defecto C)" },
        { "--major", false, music, "--major/--minor", "modo (por defecto menor)" },
        { "--minor", false, music, nullptr, nullptr },
        { "--style", true, music, "--style X", "direccion: numero 0-4 o nombre (AUTO, Urbano, Regueton, Trap, Rap)",
          styleChoices, &tq::Settings::style },
        { "--genre", true, music, "--genre G",
          "genero de las ocho ideas: clasico (por defecto, las cuatro direcciones),\n"
          "trap, drill, dembow, boombap, rap, pop (o su nombre: \"Rap melodico\")" },
        { "--groove", true, music, "--groove X", "0-2 o nombre (AUTO, Seguir, Responder)", grooveChoices, &tq::Settings::flow },
        { "--density", true, music, "--density X", "0-2 o nombre (Espacio, Equilibrada, Activa)", densityChoices, &tq::Settings::density },
        { "--intent", true, music, "--intent X", "0-5 o nombre (Desarrollar, Mas pegajosa, Mas oscura, ...)", intentChoices,
          &tq::Settings::intent },
        { "--chords", true, music, "--chords P",
          "progresion de los cuatro compases: auto (por defecto), una de la lista\n"
          "de abajo, o cuatro acordes unidos por \"-\": cifras 1-7 (1-6-3-7: los\n"
          "acordes de la tonalidad), numeros romanos (mayuscula mayor, minuscula\n"
          "menor; b o # delante; o, +, sus2, sus4, 6, 7, maj7, add9, 7b5 detras;\n"
          "V/V: i-iv-V7-i, I-bVII-IV-I, ii7-V7-Imaj7-vi7, Isus4-I-IVadd9-V) o\n"
          "nombres en la tonalidad de --key (Am-Dm-E-Am)" },
        { "--voicing", true, music, "--voicing X",
          "acordes desde la fundamental (por defecto) o conducida: cada acorde\n"
          "en la inversion mas cercana al anterior",
          voicingChoices, &tq::Settings::voicing, " (fundamental o conducida)", true },
        { "--sample", true, music, "--sample ARCHIVO",
          "tu muestra melodica (MIDI o audio): su tonalidad y sus acordes de los\n"
          "cuatro primeros compases (--key y --chords mandan si tambien se dan)" },
        { "--idea", true, music, "--idea N", "la idea que se moldea (ideas) o que crece (song): 1 a 8" },
        { "--section-chords", true, songBit, "--section-chords L",
          "(song) acordes por tipo de seccion: coro=VI-VII-i-i,verso=i-iv-i-v\n"
          "(verso, precoro, coro, puente; los acordes como en --chords)" },
        { "--keep", true, music, "--keep CAPAS", "capas fijas: motif, chords, answer, bass, guide (o Motivo, Acordes ...)" },
        { "--take", true, music, "--take K", "toma K de las demas capas (0: la del compositor)" },
        { "--evolve", true, music, "--evolve S", "S pasos de evolucion: unas pocas notas cambian en cada uno" },
        { "--human", true, music, "--human A", "mano humana 0-100: inicio (hasta 30 ms), duracion y velocidad" },
        { "--glide-bend", false, music, "--glide-bend",
          "los glides del 808 como pitch bend (+-12) en los MIDI, para instrumentos\n"
          "sin glide legato (sin la opcion: notas que se solapan)" },
        { "--out", true, music, "--out DIR", "carpeta de salida (por defecto ./tq-salida)" },
        { "--no-drums", false, ideasBit | renderBit, "--no-drums", "render sin los drums" },
        { "--help", false, ~0u, "--help", "esta ayuda" },
        { "--wav", true, renderBit | hostCheckBit, nullptr, nullptr },
        { "--wav", false, ideasBit, nullptr, nullptr },
        { "--stems", true, renderBit, nullptr, nullptr },
        { "--keys", true, renderBit, nullptr, nullptr },
        { "--bundle", true, hostCheckBit, nullptr, nullptr },
        { "--json", false, analyseBit | harmonyBit, nullptr, nullptr },
    };
    // clang-format on
    return all;
}

// The match is exact, and an unknown name gives null, which callers must test for. The pointer
// leads into the static table, so nobody has to free it.
const Command* findCommand (const juce::String& name)
{
    for (const auto& command : commands())
        if (name == command.name)
            return &command;
    return nullptr;
}

// Tells whether the option is followed by a value under the given command. For --wav with "ideas",
// the first row lacks that command's bit and is only remembered; the second has it and gives
// false. With "render" the first row matches and gives true.
bool takesValue (const juce::String& name, const juce::String& command)
{
    const auto* given = findCommand (command);
    const Option* first = nullptr;
    for (const auto& option : options())
    {
        if (name != option.name)
            continue;
        if (given != nullptr && (option.commands & given->bit) != 0)
            return option.takesValue;
        // The earliest row of that name is the fallback when the command is unknown or does not
        // take the option: --wav with no known command counts as taking a value. A name with no
        // row at all gives false.
        if (first == nullptr)
            first = &option;
    }
    return first != nullptr && first->takesValue;
}

// Sorts the option names for one command by whether they take a value, so --wav lands among the
// flags for ideas and among the value options for render. The main program refuses arguments
// outside this set before running the command.
Accepted acceptedBy (const Command& command)
{
    Accepted accepted;
    for (const auto& option : options())
        if ((option.commands & command.bit) != 0)
            (option.takesValue ? accepted.valueOptions : accepted.flags).addIfNotAlreadyThere (option.name);
    accepted.maxPositional = command.maxPositional;
    return accepted;
}

juce::String optionsHelp()
{
    // With the two leading spaces, help text starts after 20 characters; continuation lines are
    // indented by the same sum, so change the width here only.
    constexpr int usageWidth = 18;
    juce::String text ("Opciones:\n");
    for (const auto& option : options())
    {
        // This test must come before the help text is split, since the rows without usage have
        // null help too.
        if (option.usage == nullptr)
            continue;
        // Line breaks inside a help text are kept as written: the first line follows the usage and
        // the others go below it.
        const auto lines = juce::StringArray::fromLines (option.help);
        text << "  " << juce::String (option.usage).paddedRight (' ', usageWidth) << lines[0] << "\n";
        for (int i = 1; i < lines.size(); ++i)
            text << juce::String::repeatedString (" ", usageWidth + 2) << lines[i] << "\n";
    }
    return text;
}

} // namespace tq::cli
