// The player as an offline render drives it: a player of its own, fed the
// render's snapshot block by block, with no host and no played notes.

#include "Player.h"

#include <memory>

namespace tq::player
{

namespace
{

class OfflinePlayback final : public OfflinePlayer
{
public:
    OfflinePlayback (SharedSwitches& switches, double sampleRate) : player (switches, nullptr), rate (sampleRate)
    {
        player.prepare (sampleRate);
    }

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const PlaybackData& data) override
    {
        player.process (buffer, midi, &data, nullptr, rate);
    }

private:
    Player player;
    const double rate;
};

} // namespace

std::unique_ptr<OfflinePlayer> Player::makeOffline (SharedSwitches& switches, double sampleRate)
{
    return std::make_unique<OfflinePlayback> (switches, sampleRate);
}

} // namespace tq::player
