#pragma once

// A slow question about a file (a loop's tempo, a sample's key and chords)
// answered off the message thread, with only the latest answer shown.

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <utility>

namespace tq::ui
{

// Asks on a thread of its own and shows the answer on the message thread,
// only if no question was asked and nothing forgotten since, and only while
// this object lives. A question still waiting in the queue gives way to a
// new one; one already running finishes, and its answer is dropped. The job
// holds no part of the window: its answer travels back through the message
// queue and finds its owner only if it is still there. Going away waits for
// a running question to finish (nothing else runs on the message thread
// meanwhile); its answer then finds no owner and is dropped.
//
// Used from the message thread only. The work must not throw: it catches
// what it expects and makes an answer of it.
template <typename Answer>
class LatestAnswer final
{
public:
    explicit LatestAnswer (juce::String name) : threadName (std::move (name)) {}

    ~LatestAnswer()
    {
        if (pool != nullptr)
            pool->removeAllJobs (true, -1);
    }

    void ask (std::function<Answer()> work, std::function<void (Answer)> show)
    {
        // Made on the first question: most windows never ask one.
        if (pool == nullptr)
            pool = std::make_unique<juce::ThreadPool> (juce::ThreadPoolOptions().withThreadName (threadName).withNumberOfThreads (1));
        pool->removeAllJobs (false, 0);

        pool->addJob (
            [owner = juce::WeakReference<LatestAnswer> (this), question = ++latest, work = std::move (work), show = std::move (show)]
            {
                auto answer = work();
                juce::MessageManager::callAsync (
                    [owner, question, show, answer = std::move (answer)]
                    {
                        if (owner != nullptr && question == owner->latest)
                            show (answer);
                    });
            });
    }

    // Whatever is on its way is about something no longer in view.
    void forget() noexcept { ++latest; }

private:
    juce::String threadName;
    int latest = 0; // the question an answer must belong to
    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LatestAnswer)
    JUCE_DECLARE_NON_COPYABLE (LatestAnswer)
};

} // namespace tq::ui
