#pragma once

// A full disk on demand: while one of these lives, this process may write at
// most `bytes` into any file, and a write past that fails instead of killing
// the process. Nothing should be printed meanwhile: test output redirected
// into a file would run into the limit too.

#include <csignal>
#include <sys/resource.h>

namespace tqtest
{

class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        active = setrlimit (RLIMIT_FSIZE, &limit) == 0;
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

    bool active = false;

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

} // namespace tqtest
