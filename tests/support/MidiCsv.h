#pragma once

// Reads a MIDI file back with midicsv, a reader that shares no code with the
// framework that wrote it, so a test sees the file as another program does.

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace tqtest
{

// One line of midicsv's output: track, tick, record type and the fields after
// them (strings unquoted).
struct CsvRecord
{
    int track = 0;
    long tick = 0;
    std::string type;
    std::vector<std::string> fields;

    int intField (size_t i) const { return std::stoi (fields.at (i)); }
};

struct MidiCsv
{
    bool readOk = false; // midicsv ran, exited cleanly and every line parsed
    std::string output;  // midicsv's raw output, for failure messages
    std::vector<CsvRecord> records;

    int format = -1;
    int trackCount = -1;
    int division = -1;

    // The records of track n (1-based, as midicsv numbers them), in file order.
    std::vector<CsvRecord> track (int n) const
    {
        std::vector<CsvRecord> out;
        for (const auto& r : records)
            if (r.track == n)
                out.push_back (r);
        return out;
    }

    std::vector<CsvRecord> ofType (int n, const std::string& type) const
    {
        std::vector<CsvRecord> out;
        for (const auto& r : track (n))
            if (r.type == type)
                out.push_back (r);
        return out;
    }
};

namespace detail
{

// Splits one midicsv line at the commas outside quoted strings; a doubled
// quote inside a string is a literal quote.
inline std::vector<std::string> splitCsvLine (const std::string& line)
{
    std::vector<std::string> fields;
    std::string current;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        const char c = line[i];
        if (quoted)
        {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"')
            {
                current += '"';
                ++i;
            }
            else if (c == '"')
            {
                quoted = false;
            }
            else
            {
                current += c;
            }
        }
        else if (c == '"')
        {
            quoted = true;
        }
        else if (c == ',')
        {
            fields.push_back (juce::String (current).trim().toStdString());
            current.clear();
        }
        else
        {
            current += c;
        }
    }
    fields.push_back (juce::String (current).trim().toStdString());
    return fields;
}

} // namespace detail

inline MidiCsv readMidiCsv (const juce::File& file)
{
    MidiCsv csv;
    juce::ChildProcess midicsv;
    if (! midicsv.start (juce::StringArray { "midicsv", file.getFullPathName() }))
    {
        csv.output = "midicsv could not be started";
        return csv;
    }

    const auto text = midicsv.readAllProcessOutput();
    csv.output = text.toStdString();
    midicsv.waitForProcessToFinish (10000);
    bool parsed = midicsv.getExitCode() == 0;

    juce::StringArray lines;
    lines.addLines (text);
    lines.removeEmptyStrings();
    for (const auto& line : lines)
    {
        const auto fields = detail::splitCsvLine (line.toStdString());
        if (fields.size() < 3)
        {
            parsed = false;
            continue;
        }
        CsvRecord record;
        record.track = juce::String (fields[0]).getIntValue();
        record.tick = (long) juce::String (fields[1]).getLargeIntValue();
        record.type = fields[2];
        record.fields.assign (fields.begin() + 3, fields.end());
        if (record.type == "Header" && record.fields.size() == 3)
        {
            csv.format = record.intField (0);
            csv.trackCount = record.intField (1);
            csv.division = record.intField (2);
        }
        csv.records.push_back (std::move (record));
    }

    csv.readOk = parsed && csv.format >= 0;
    return csv;
}

} // namespace tqtest
