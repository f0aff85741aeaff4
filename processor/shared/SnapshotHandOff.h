#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace tq::shared
{

// Immutable snapshots handed from the message thread to the audio thread
// without a lock.
//
// The message thread publishes each new snapshot and keeps every older one
// alive that the audio thread may still read. The audio thread announces the
// snapshot it is about to read (`held`), then checks that it is still the
// live one: if a publish slipped in between, it announces the newer one
// instead. A publish frees only the old snapshots that are not announced, so
// what the audio thread reads outlives its block, and no snapshot is ever
// freed on the audio thread. Every load and store is sequentially consistent:
// the announcement must be seen by a publish that follows the check.
template <typename Snapshot>
class SnapshotHandOff final
{
public:
    // Message thread: makes `next` the snapshot that the audio thread reads
    // from its next acquire on, and frees the older ones it no longer reads.
    void publish (std::shared_ptr<const Snapshot> next)
    {
        live.store (next.get());
        if (current != nullptr)
            retired.push_back (std::move (current));
        current = std::move (next);

        const auto* reading = held.load();
        retired.erase (std::remove_if (retired.begin(), retired.end(), [reading] (const auto& p) { return p.get() != reading; }),
                       retired.end());
    }

    // Audio thread: the live snapshot, held until `release`; none before the
    // first publish.
    const Snapshot* acquire() noexcept
    {
        auto* candidate = live.load();
        for (;;)
        {
            held.store (candidate);
            auto* check = live.load();
            if (check == candidate)
                return candidate;
            candidate = check;
        }
    }

    // Audio thread: done with the snapshot it acquired.
    void release() noexcept { held.store (nullptr); }

private:
    std::shared_ptr<const Snapshot> current;              // message thread
    std::vector<std::shared_ptr<const Snapshot>> retired; // message thread
    std::atomic<const Snapshot*> live { nullptr }, held { nullptr };
};

} // namespace tq::shared
