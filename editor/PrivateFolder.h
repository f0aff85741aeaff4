#pragma once

#include <juce_core/juce_core.h>

namespace tq
{

// A folder inside `parent` that belongs to this user alone: created with
// owner-only permissions, or, when `name` already exists, accepted only if it
// is a real directory (not a link) owned by this user, and then closed to
// everyone else. Returns an empty file when no such folder can be had, so a
// file or link planted under the name by another user is never written through.
juce::File ownPrivateFolder (const juce::File& parent, const juce::String& name);

// This user's private folder of MIDI files dragged into the host, in the
// temporary directory; empty when it cannot be had.
juce::File dragOutFolder();

// How long a dragged file is kept: the host has long since read it.
constexpr juce::int64 dragOutFileLifetimeMs = 24 * 60 * 60 * 1000;

// Removes the dragged MIDI files ("TQ-Motif-*.mid", plain files only) of
// `folder` last written before `cutoff`; nothing else in it is touched.
void removeDragOutFilesBefore (const juce::File& folder, juce::Time cutoff);

} // namespace tq
