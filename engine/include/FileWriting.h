#pragma once

// Writing files: the MIDI export, and replacing a file only with complete
// content that survives a crash or a power cut.

#include "Model.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace tq
{

// Writes a Standard MIDI File (format 1, 960 ticks per quarter note): tempo,
// 4/4 and section markers, then one named track per layer on channel layer + 1.
// `layer` below 0 writes every layer, 0...4 that layer alone, 5 or more none.
// An existing file is replaced only once the new one is complete. With
// `glideBend` the bass layer's glides are written as pitch bend (GlideBend.h)
// after a bend range of glideBendRange semitones (RPN 0) at the start of its
// track; without it, as the overlapping notes they are.
bool exportMidi (const Song& song, double bpm, const juce::File& file, int layer, bool glideBend = false);

// Replaces a file only with complete content: `write` streams it into a
// temporary file beside the target, and the target is replaced once every
// byte is on disk (moveIntoPlaceDurably). A failed or short write leaves the
// old file as it was; true means the new content survives a power cut.
bool replaceFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

// Puts a complete file in the target's place so that it survives a crash or a
// power cut: the file's bytes are forced onto the disk, it is renamed over the
// target in one step (readers see the old file or the new one, never a part),
// and the folder is forced onto the disk so that the new name is kept too.
// `complete` must be closed and on the target's file system, normally beside
// it. False when a sync or the rename fails: before the rename the target is
// untouched and `complete` stays for the caller to delete; a failure to sync
// the folder afterwards leaves the new file in place but not known to be safe.
bool moveIntoPlaceDurably (const juce::File& complete, const juce::File& target);

// Forces a file's bytes, or a folder's list of names, onto the disk (fsync).
// False when it cannot be opened or the disk reports an error.
bool syncToDisk (const juce::File& fileOrFolder);

} // namespace tq
