// The one way this program replaces a user's file: write a temporary file
// beside it, check that every byte is on disk, then move it over the target.

#include "Engine.h"

namespace tq
{

bool replaceFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    const juce::TemporaryFile temporary (target);
    juce::int64 written = 0;
    {
        juce::FileOutputStream out (temporary.getFile(), 16384);
        if (! out.openedOk())
            return false;
        out.setPosition (0);
        if (out.truncate().failed())
            return false;
        if (! write (out))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
        written = out.getPosition();
    }

    // The stream reports some short writes only as a short file.
    if (temporary.getFile().getSize() != written)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace tq
