#pragma once

// An idea whose 808 glides, as the genre composer writes them: two bass notes
// that overlap, the later at another pitch. Put into a processor's first idea
// through its saved state, as a project would bring it.

#include "PluginProcessor.h"
#include "support/SavedState.h"

#include <vector>

namespace tqtest
{

// C2 held, gliding up a fifth to G2 over the last quarter of its beat; a
// plain D2; F2 gliding down to C2 over a quarter beat.
inline std::vector<tq::Note> glidingBass()
{
    return { { 0.0, 1.75, 36, 100, tq::bassLayer },
             { 1.5, 2.5, 43, 100, tq::bassLayer },
             { 5.0, 2.0, 38, 100, tq::bassLayer },
             { 8.0, 1.5, 41, 100, tq::bassLayer },
             { 9.25, 2.0, 36, 100, tq::bassLayer } };
}

// The first idea with its bass replaced by glidingBass(); true when loaded.
inline bool loadGlidingIdea (TQProcessor& p, bool bassOnly = false)
{
    auto document = documentOf (p);
    if (document == nullptr)
        return false;
    auto* idea = document->getChildByName ("idea");
    if (idea == nullptr)
        return false;
    for (int i = idea->getNumChildElements(); --i >= 0;)
        if (auto* n = idea->getChildElement (i); n->hasTagName ("n") && (bassOnly || n->getIntAttribute ("l") == tq::bassLayer))
            idea->removeChildElement (n, true);
    for (const auto& note : glidingBass())
    {
        auto* n = idea->createNewChildElement ("n");
        n->setAttribute ("b", note.beat);
        n->setAttribute ("d", note.duration);
        n->setAttribute ("p", note.pitch);
        n->setAttribute ("v", note.velocity);
        n->setAttribute ("l", note.layer);
    }
    document->setAttribute ("selected", 0);
    return load (p, *document);
}

} // namespace tqtest
