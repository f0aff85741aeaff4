#pragma once

// The command line's one table of options and one of commands: parsing (which
// options take a value), the refusals of what a command does not take, the
// choices read into the settings and the options part of --help are all made
// from them.

#include "Arguments.h"

#include "Engine.h"

#include <vector>

namespace tq::cli
{

// The commands, as bits of the set an option belongs to.
enum CommandBit : unsigned
{
    ideasBit = 1u << 0,
    songBit = 1u << 1,
    renderBit = 1u << 2,
    hostCheckBit = 1u << 3,
    analyseBit = 1u << 4,
    harmonyBit = 1u << 5
};

struct Command
{
    const char* name;
    CommandBit bit;
    int maxPositional; // plain arguments (a file) it takes
    int (*run) (const Arguments&);
};

// One option for some commands. An option named twice takes a value for
// some commands and is a flag for others (--wav: render's file, ideas's switch).
struct Option
{
    const char* name;
    bool takesValue;
    unsigned commands; // CommandBits
    const char* usage; // as --help lists it ("--drums ARCHIVO"); nullptr: listed with the commands only
    const char* help;  // its lines in --help, joined by "\n"

    // A choice of the ideas read by name or number into a Settings field;
    // the hint follows the refusal of a value that names none.
    const juce::StringArray& (*choices)() = nullptr;
    int tq::Settings::*field = nullptr;
    const char* refusalHint = "";
    bool readAfterChords = false; // read once --chords is read (so of two bad values the same is named first)
};

const std::vector<Command>& commands();
const std::vector<Option>& options();

// The command of that name, or nullptr.
const Command* findCommand (const juce::String& name);

// Whether `name` takes a value when given to `command` (which may be empty:
// before the command is read, the option's first entry says).
bool takesValue (const juce::String& name, const juce::String& command);

// What a command accepts, from the table.
Accepted acceptedBy (const Command& command);

// The "Opciones:" part of --help.
juce::String optionsHelp();

} // namespace tq::cli
