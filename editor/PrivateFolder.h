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

} // namespace tq
