// The one way this program replaces a user's file: write a temporary file
// beside it, check that every byte is in it, force it onto the disk, rename it
// over the target and force the folder onto the disk. Without the two syncs a
// power cut shortly after a save can leave the new name pointing at an empty
// file: the rename reaches the disk before the data does.

#include "Engine.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq
{

bool syncToDisk (const juce::File& fileOrFolder)
{
    int fd = -1;
    do
        fd = ::open (fileOrFolder.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;

    // fsync through any descriptor of a file writes out everything written to
    // it through every descriptor, so a fresh read-only one will do.
    int result = 0;
    do
        result = ::fsync (fd);
    while (result != 0 && errno == EINTR);
    bool synced = result == 0;

    // Some file systems have nothing to sync for a folder and say so: its
    // entries are then as safe as that file system makes them.
    if (! synced && (errno == EINVAL || errno == ENOTSUP))
    {
        struct stat info
        {
        };
        synced = ::fstat (fd, &info) == 0 && S_ISDIR (info.st_mode);
    }

    ::close (fd);
    return synced;
}

bool moveIntoPlaceDurably (const juce::File& complete, const juce::File& target)
{
    if (! syncToDisk (complete))
        return false;

    // One rename replaces the old file: there is no moment without one.
    if (std::rename (complete.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return false;

    return syncToDisk (target.getParentDirectory());
}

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

    return moveIntoPlaceDurably (temporary.getFile(), target);
}

} // namespace tq
