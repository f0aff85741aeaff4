// Saves that must outlive a power cut, on a disk that fails on demand. This
// executable puts its own fsync in place of the C library's: it reports an
// I/O error for files or for folders while a test asks it to, as a failing
// disk does, and otherwise asks the kernel. A save that could not be forced
// onto the disk must be reported as failed, and before the rename it must
// leave the user's old file exactly as it was.

#include "PluginProcessor.h"
#include "support/DrumFiles.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{

enum class Failing
{
    nothing,
    files,
    folders
};

std::atomic<Failing> failing { Failing::nothing };

} // namespace

extern "C" int fsync (int fd)
{
    const auto what = failing.load();
    if (what != Failing::nothing)
    {
        struct stat info
        {
        };
        const bool folder = ::fstat (fd, &info) == 0 && S_ISDIR (info.st_mode);
        if (folder == (what == Failing::folders))
        {
            errno = EIO;
            return -1;
        }
    }
    return (int) ::syscall (SYS_fsync, fd);
}

namespace
{

using tqtest::ScratchFolder;

// The disk fails to sync `what` while this lives, on every thread.
class FailingDisk
{
public:
    explicit FailingDisk (Failing what) { failing = what; }
    ~FailingDisk() { failing = Failing::nothing; }
    FailingDisk (const FailingDisk&) = delete;
    FailingDisk& operator= (const FailingDisk&) = delete;
};

int filesIn (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFiles); // hidden ones too
}

bool saveProject (const juce::File& target, const juce::String& text)
{
    return tq::replaceFileSafely (target, [&text] (juce::OutputStream& out) { return out.writeText (text, false, false, nullptr); });
}

void waitForExport (const TQProcessor& p)
{
    for (int i = 0; i < 6000 && p.isExporting(); ++i)
        juce::Thread::sleep (10);
    ASSERT_FALSE (p.isExporting());
}

// A MIDI export, a WAV render and a project save over older files.
struct ThreeSaves
{
    explicit ThreeSaves (const ScratchFolder& folder) :
        midi (folder.file ("song.mid")), wav (folder.file ("song.wav")), project (folder.file ("song.vloom"))
    {
        midi.replaceWithText ("previous midi");
        wav.replaceWithText ("previous take");
        project.replaceWithText ("previous project");
    }

    void run (TQProcessor& p)
    {
        midiSaved = tq::exportMidi (p.document().song(), 140.0, midi, -1);
        wavSaved = TQProcessor::render (p.document().snapshot (false, -1), wav);
        projectSaved = saveProject (project, "new project");
    }

    bool untouched() const
    {
        return midi.loadFileAsString() == "previous midi" && wav.loadFileAsString() == "previous take" &&
               project.loadFileAsString() == "previous project";
    }

    juce::File midi, wav, project;
    bool midiSaved = true, wavSaved = true, projectSaved = true;
};

TEST (DurableSave, DataTheDiskCannotKeepNeverReplacesTheOldFile)
{
    ScratchFolder folder;
    TQProcessor p;
    ThreeSaves saves (folder);
    {
        const FailingDisk disk (Failing::files);
        saves.run (p);
    }
    EXPECT_FALSE (saves.midiSaved);
    EXPECT_FALSE (saves.wavSaved);
    EXPECT_FALSE (saves.projectSaved);
    EXPECT_TRUE (saves.untouched());
    EXPECT_EQ (filesIn (folder.file ("")), 3) << "no temporary file left beside them";

    // The same saves on a sound disk replace all three.
    saves.run (p);
    EXPECT_TRUE (saves.midiSaved && saves.wavSaved && saves.projectSaved);
    EXPECT_EQ (saves.project.loadFileAsString(), "new project");
    EXPECT_TRUE (saves.midi.loadFileAsString().startsWith ("MThd"));
    EXPECT_TRUE (saves.wav.loadFileAsString().startsWith ("RIFF"));
    EXPECT_EQ (filesIn (folder.file ("")), 3);
}

TEST (DurableSave, ASaveCountsOnlyOnceItsFolderIsOnTheDisk)
{
    // The new name lives in the folder: until the folder is synced, a power
    // cut can bring back the old file, or none.
    ScratchFolder folder;
    TQProcessor p;
    ThreeSaves saves (folder);
    {
        const FailingDisk disk (Failing::folders);
        saves.run (p);
    }
    EXPECT_FALSE (saves.midiSaved);
    EXPECT_FALSE (saves.wavSaved);
    EXPECT_FALSE (saves.projectSaved);
    EXPECT_EQ (filesIn (folder.file ("")), 3);
}

TEST (DurableSave, AStemsPackageTheDiskCannotKeepIsNotReportedSaved)
{
    for (const auto what : { Failing::files, Failing::folders })
    {
        SCOPED_TRACE (what == Failing::files ? "files" : "folders");
        ScratchFolder folder;
        TQProcessor p;
        {
            const FailingDisk disk (what);
            ASSERT_TRUE (p.beginExport (folder.file (""), true, true, -1));
            waitForExport (p);
        }
        EXPECT_EQ (p.exportStatus(), "Exportacion no completada; revisa carpeta/permiso.");
    }
}

TEST (DurableSave, AWavCutShortByAFullDiskIsNoSave)
{
    // At 120 BPM the idea's last stretch of samples is small enough to wait
    // in the stream's buffer until the file is closed: the disk fills up
    // there, after every write the render checks has succeeded.
    ScratchFolder folder;
    TQProcessor p;
    p.switches().bpm = 120.0;
    const auto view = p.document().snapshot (false, -1);
    const auto complete = folder.file ("complete.wav");
    ASSERT_TRUE (TQProcessor::render (view, complete));
    const auto size = complete.getSize();

    const auto target = folder.file ("take.wav");
    ASSERT_TRUE (target.replaceWithText ("previous take"));
    bool limited = false;
    bool saved = true;
    {
        const tqtest::FileSizeLimit limit ((rlim_t) size - 1000);
        limited = limit.active;
        if (limited)
            saved = TQProcessor::render (view, target);
    }
    ASSERT_TRUE (limited);
    EXPECT_FALSE (saved);
    EXPECT_EQ (target.loadFileAsString(), "previous take");
    EXPECT_EQ (filesIn (folder.file ("")), 2);
}

TEST (DurableSave, ATargetThatCannotBeReplacedIsLeftAsItWas)
{
    // A folder where the file should go: the rename fails.
    ScratchFolder folder;
    TQProcessor p;
    for (const auto* name : { "song.mid", "song.wav", "song.vloom" })
    {
        const auto inside = folder.file (name).getChildFile ("kept.txt");
        ASSERT_TRUE (inside.getParentDirectory().createDirectory());
        ASSERT_TRUE (inside.replaceWithText ("kept"));
    }
    EXPECT_FALSE (tq::exportMidi (p.document().song(), 140.0, folder.file ("song.mid"), -1));
    EXPECT_FALSE (TQProcessor::render (p.document().snapshot (false, -1), folder.file ("song.wav")));
    EXPECT_FALSE (saveProject (folder.file ("song.vloom"), "new project"));
    for (const auto* name : { "song.mid", "song.wav", "song.vloom" })
        EXPECT_EQ (folder.file (name).getChildFile ("kept.txt").loadFileAsString(), "kept") << name;
    EXPECT_EQ (filesIn (folder.file ("")), 0) << "no temporary file left";
}

TEST (DurableSave, AReadOnlyFolderRefusesTheSave)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    ScratchFolder folder;
    const auto locked = folder.file ("locked");
    ASSERT_TRUE (locked.createDirectory());
    const auto project = locked.getChildFile ("song.vloom");
    ASSERT_TRUE (project.replaceWithText ("previous project"));
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0555), 0);
    EXPECT_FALSE (saveProject (project, "new project"));
    EXPECT_EQ (project.loadFileAsString(), "previous project");
    ::chmod (locked.getFullPathName().toRawUTF8(), 0755);
}

} // namespace
