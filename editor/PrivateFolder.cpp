/*
 * Creates or vets a folder owned by the current user, names the one for dragged files, and sweeps
 * old MIDI files from a given folder.
 */
#include "PrivateFolder.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace tq
{

juce::File ownPrivateFolder (const juce::File& parent, const juce::String& name)
{
    const auto folder = parent.getChildFile (name);
    const auto path = folder.getFullPathName();

    if (::mkdir (path.toRawUTF8(), S_IRWXU) != 0 && errno != EEXIST)
        return {};

    struct stat info
    {
    };
    // lstat describes a link itself, not its target, so a link fails the directory test below.
    if (::lstat (path.toRawUTF8(), &info) != 0)
        return {};
    if (! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
        return {};
    // A folder found with mode 0755 becomes 0700; one that cannot be closed is refused.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod (path.toRawUTF8(), S_IRWXU) != 0)
        return {};
    return folder;
}

juce::File dragOutFolder()
{
    // The user id in the name keeps users who share a temporary directory apart.
    return ownPrivateFolder (juce::File::getSpecialLocation (juce::File::tempDirectory),
                             "tq-motif-loom-" + juce::String ((int) ::geteuid()));
}

void removeDragOutFilesBefore (const juce::File& folder, juce::Time cutoff)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "TQ-Motif-*.mid", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        struct stat info
        {
        };
        if (::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) && entry.getModificationTime() < cutoff)
            file.deleteFile();
    }
}

} // namespace tq
