/*
 * Splits the command line and checks it in separate steps. parse only sorts the words, keeping
 * unknown flags as they come; unknownArgument then holds them against what the command accepts,
 * while statedTempo and choice read single values.
 */
#include "Arguments.h"

#include "Engine.h"
#include "Options.h"

namespace tq::cli
{

Arguments parse (int argc, const char* const* argv)
{
    Arguments a;
    for (int i = 1; i < argc; ++i)
    {
        const auto arg = juce::String::fromUTF8 (argv[i]);
        if (arg.startsWith ("--"))
        {
            // The options' table says which take a value (for this command);
            // everything else starting with "--" is a flag.
            if (! takesValue (arg, a.command))
            {
                // An unknown option lands here too, and the word after it is then read as a plain
                // argument.
                a.flags.add (arg);
                continue;
            }
            if (i + 1 >= argc)
            {
                a.error = "Falta el valor de " + arg;
                return a;
            }
            // Steps past the value so that it is not read again as a word; an option given twice
            // keeps its last value.
            a.options.set (arg, juce::String::fromUTF8 (argv[++i]));
        }
        else if (a.command.isEmpty())
        {
            a.command = arg;
        }
        else
        {
            a.positional.add (arg);
        }
    }
    return a;
}

juce::String unknownArgument (const Arguments& a, const Accepted& accepted)
{
    const auto helpHint = " (prueba tq-motif-loom " + a.command + " --help)";
    for (const auto& key : a.options.getAllKeys())
        if (! accepted.valueOptions.contains (key))
            return "Opcion desconocida para " + a.command + ": " + key + helpHint;
    for (const auto& flag : a.flags)
        if (! accepted.flags.contains (flag) && flag != "--help")
            return "Opcion desconocida para " + a.command + ": " + flag + helpHint;
    // The limit is also the index of the first argument too many: with one allowed, the message
    // names number 1, the second.
    if (a.positional.size() > accepted.maxPositional)
        return "Argumento inesperado para " + a.command + ": " + a.positional[accepted.maxPositional] + helpHint;
    return {};
}

juce::String statedTempo (const Arguments& a, double& bpm)
{
    const auto text = a.value ("--bpm");
    // Text that is no number reads as 0 and is refused below. The refused number stays in `bpm`,
    // so check the message before using it.
    bpm = text.getDoubleValue();
    if (text.isNotEmpty() && ! tq::isPlayableBpm (bpm))
        return "Tempo no valido: " + text + " (20 a 300 BPM)";
    if (text.isEmpty())
        bpm = 0.0;
    return {};
}

std::optional<int> choice (const juce::String& given, const juce::StringArray& names)
{
    const auto text = given.trim();
    if (text.isEmpty())
        return std::nullopt;
    // Digits alone are always an index, never a name: "2" picks the third entry, and an index past
    // the end gives nothing.
    if (text.containsOnly ("0123456789"))
    {
        const int index = text.getIntValue();
        return index < names.size() ? std::optional<int> (index) : std::nullopt;
    }
    // The first name in list order wins when several share the prefix.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].startsWithIgnoreCase (text))
            return i;
    return std::nullopt;
}

} // namespace tq::cli
