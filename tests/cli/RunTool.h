#pragma once

// Runs the built tq-motif-loom as a user does, and keeps what it printed.

#include <juce_core/juce_core.h>

namespace tqtest
{

struct Run
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

inline Run runTool (const juce::StringArray& arguments)
{
    juce::StringArray command { TQ_MOTIF_LOOM };
    command.addArray (arguments);
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};
    Run run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

} // namespace tqtest
