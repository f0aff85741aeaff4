#pragma once

// Command-line arguments of tq-motif-loom: a command, options with values,
// and flags. Choices may be given by number or by the start of their name in
// the plug-in's lists ("trap", "Responder", "2").

#include <juce_core/juce_core.h>

#include <optional>

namespace tq::cli
{

struct Arguments
{
    juce::String command;
    juce::StringPairArray options; // "--bpm" -> "92"
    juce::StringArray flags;       // "--wav"
    juce::StringArray positional;
    juce::String error; // set when the line cannot be read

    bool has (const juce::String& flag) const { return flags.contains (flag); }
    juce::String value (const juce::String& option) const { return options[option]; }
};

Arguments parse (int argc, const char* const* argv);

// What a known command accepts: its options with a value, its flags and how
// many plain arguments (a file) it takes.
struct Accepted
{
    juce::StringArray valueOptions;
    juce::StringArray flags;
    int maxPositional = 0;
};

// The first option, flag or plain argument the command does not take, as the
// message for the user; empty when every one is known.
juce::String unknownArgument (const Arguments& a, const Accepted& accepted);

// The tempo stated with --bpm, 20...300, into `bpm` (0 when none is stated);
// the message for a tempo that cannot be read, or empty.
juce::String statedTempo (const Arguments& a, double& bpm);

// Index of a choice in `names` (0-based), by number or by name prefix.
std::optional<int> choice (const juce::String& given, const juce::StringArray& names);

} // namespace tq::cli
