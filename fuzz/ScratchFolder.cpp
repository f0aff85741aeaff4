#include "ScratchFolder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace tqfuzz
{
namespace
{

// The watcher: a read from the pipe returns end-of-file only once every
// writer has closed it, that is once the fuzzing process is gone.
[[noreturn]] void removeWhenGone (int readEnd, const std::string& folder)
{
    // Holding the fuzzer's output open would keep a reader of that output waiting.
    if (const int nowhere = open ("/dev/null", O_RDWR); nowhere >= 0)
        for (const int stream : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO })
            dup2 (nowhere, stream);

    for (char byte = 0;;)
    {
        const auto got = read (readEnd, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR))
            break;
    }
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
    _exit (0);
}

struct Folder
{
    Folder()
    {
        auto pattern =
            juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-fuzz-XXXXXX").getFullPathName().toStdString();
        // Neither end passes to a program this process might start.
        int ends[2];
        if (mkdtemp (pattern.data()) == nullptr || pipe2 (ends, O_CLOEXEC) != 0)
            std::abort();
        folder = juce::File (pattern);

        const auto watcher = fork();
        if (watcher < 0)
            std::abort();
        if (watcher == 0)
        {
            close (ends[1]);
            removeWhenGone (ends[0], pattern);
        }
        // The write end stays open, unused, as long as this process lives.
        close (ends[0]);
    }

    // A normal exit removes the folder at once; the watcher then finds nothing.
    ~Folder() { folder.deleteRecursively(); }

    juce::File folder;
};

} // namespace

void overwrite (const juce::File& file, const void* data, size_t size)
{
    // Cut to its new length only after the write: a file cut to nothing and
    // written again is flushed to disk on closing (ext4 guards against lost
    // data that way), which costs more than the import itself.
    const int out = open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (out < 0 || pwrite (out, data, size, 0) != (ssize_t) size || ftruncate (out, (off_t) size) != 0 || close (out) != 0)
        std::abort();
}

const juce::File& scratchFolder()
{
    static const Folder made;
    return made.folder;
}

} // namespace tqfuzz
