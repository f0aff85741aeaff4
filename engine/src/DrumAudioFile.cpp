#include "DrumAudioFile.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tq::detail
{
namespace
{

constexpr juce::uint32 tag (const char (&name)[5])
{
    return (juce::uint32) (unsigned char) name[0] | (juce::uint32) (unsigned char) name[1] << 8 |
           (juce::uint32) (unsigned char) name[2] << 16 | (juce::uint32) (unsigned char) name[3] << 24;
}

// Drums come in one to a few channels. Wider frames make the framework's WAV
// reader stall, and its channel map cannot name more than 128 channels.
constexpr unsigned int maxDrumChannels = 64;

// What the chunk walk of a RIFF file found. A damaged layout is refused before
// the framework's WAV reader sees it: that reader sizes metadata buffers from
// the chunk headers alone, loops at the end of the file on a LIST chunk that
// runs past it, divides by the sample rate field before checking it, and
// builds a channel map as wide as the channel count claims.
struct RiffLayout
{
    bool damaged = false;
    juce::int64 firstAudioByte = 0; // where the first data chunk's samples start
    int audioChunks = 0;
};

RiffLayout walkRiffChunks (juce::InputStream& in)
{
    RiffLayout layout;
    const auto fileBytes = in.getTotalLength();
    if (fileBytes < 12)
        return layout;

    const auto kind = (juce::uint32) in.readInt();
    const bool rf64 = kind == tag ("RF64");
    const auto riffBytes = (juce::uint32) in.readInt();
    if ((kind != tag ("RIFF") && ! rf64) || (juce::uint32) in.readInt() != tag ("WAVE"))
        return layout; // not a RIFF WAVE file: the reader decides on its own

    // Compared unsigned, as the reader does: a wrapped size simply ends the walk.
    auto end = (juce::uint64) riffBytes + 8;
    juce::int64 rf64AudioBytes = 0;

    // Whether a chunk whose header starts at `start` holds its `bytes` within the file.
    const auto chunkFits = [&] (juce::int64 start, juce::uint64 bytes)
    { return start + 8 <= fileBytes && bytes <= (juce::uint64) (fileBytes - start - 8); };

    if (rf64)
    {
        // The 64-bit sizes of an RF64 file live in the ds64 chunk that comes first.
        if ((juce::uint32) in.readInt() != tag ("ds64"))
            return layout;
        const auto length = (juce::uint32) in.readInt();
        if (length < 28 || ! chunkFits (12, length))
            return { true, 0 };
        end = (juce::uint64) in.readInt64() + 8;
        rf64AudioBytes = in.readInt64();
        // The reader adds this size to a file position; no real file comes near.
        if (rf64AudioBytes > std::numeric_limits<juce::int64>::max() / 2)
            return { true, 0 };
        in.setPosition (20 + (juce::int64) length + (length & 1));
    }

    bool audioFound = false;
    for (auto position = in.getPosition(); (juce::uint64) position < end && position + 8 <= fileBytes;)
    {
        in.setPosition (position);
        const auto type = (juce::uint32) in.readInt();
        const auto length = (juce::uint32) in.readInt();
        auto bytes = (juce::uint64) length;

        if (type == tag ("data"))
        {
            if (! audioFound)
                layout.firstAudioByte = position + 8;
            audioFound = true;
            ++layout.audioChunks;
            if (rf64 && rf64AudioBytes > 0)
                bytes = (juce::uint64) rf64AudioBytes;
            // A recording cut short keeps what it has; the walk ends with the file.
            if (! chunkFits (position, bytes))
                break;
        }
        else if (! chunkFits (position, bytes))
        {
            return { true, 0 };
        }
        else if (type == tag ("fmt "))
        {
            // Read where the reader reads it, even from a chunk too short to
            // hold it. The reader lays out a channel map one channel at a time.
            in.skipNextBytes (2);
            const auto channels = (juce::uint16) in.readShort();
            if (channels == 0 || channels > maxDrumChannels || in.readInt() <= 0)
                return { true, 0 };
        }

        position += 8 + (juce::int64) bytes + (juce::int64) (bytes & 1);
    }
    return layout;
}

bool isUncompressed (const juce::AudioFormatReader& reader)
{
    const auto name = reader.getFormatName();
    return name == juce::WavAudioFormat().getFormatName() || name == juce::AiffAudioFormat().getFormatName();
}

} // namespace

DrumAudio openDrumAudio (const juce::File& file)
{
    DrumAudio audio;

    juce::int64 firstAudioByte = 0;
    int audioChunks = 0;
    if (juce::FileInputStream in (file); in.openedOk())
    {
        const auto layout = walkRiffChunks (in);
        if (layout.damaged)
            return audio;
        firstAudioByte = layout.firstAudioByte;
        audioChunks = layout.audioChunks;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return audio;

    // A rate far beyond any converter lets a compressed stream's length claim
    // run to millions of seconds.
    constexpr double maxSampleRate = 384000.0;
    const auto rate = reader->sampleRate;
    if (reader->numChannels < 1 || reader->numChannels > maxDrumChannels || ! (rate > 0.0 && rate <= maxSampleRate))
        return audio;

    auto frames = reader->lengthInSamples;

    // An uncompressed header may promise more frames than the file holds (a
    // recording cut short, or a damaged header): only what is there is read.
    if (isUncompressed (*reader))
    {
        const auto frameBytes = std::max<juce::int64> (1, (juce::int64) reader->numChannels * reader->bitsPerSample / 8);
        const auto audioBytes = std::max<juce::int64> (0, file.getSize() - firstAudioByte);
        frames = std::min (frames, audioBytes / frameBytes);
    }

    // Integer PCM whose one data chunk the walk found where the reader reads
    // it: decoded here without the framework's round trip.
    const auto bits = reader->bitsPerSample;
    if (reader->getFormatName() == juce::WavAudioFormat().getFormatName() && ! reader->usesFloatingPointData &&
        (bits == 16 || bits == 24) && audioChunks == 1 && firstAudioByte > 0)
    {
        auto stream = std::make_unique<juce::FileInputStream> (file);
        if (stream->openedOk())
        {
            audio.pcm = std::move (stream);
            audio.pcmFirstByte = firstAudioByte;
            audio.pcmBytesPerSample = (int) bits / 8;
        }
    }

    audio.reader = std::move (reader);
    audio.frames = frames;
    return audio;
}

namespace
{

// The framework's integer to float step: the sample as a left-aligned 32-bit
// integer, times 1 / (2^31 - 1). A sample is read as the little-endian word
// that ends with it, its lower bytes masked off: `in` has a byte before it.
template <int bytes>
void decodePcm (const unsigned char* in, int fileChannels, float* const* dest, int numChannels, int count)
{
    constexpr float scale = 1.0f / static_cast<float> (0x7fffffff);
    constexpr juce::uint32 mask = bytes == 3 ? 0xffffff00u : 0xffff0000u;
    const int frameBytes = fileChannels * bytes;
    for (int c = 0; c < numChannels; ++c)
    {
        const unsigned char* p = in + c * bytes + bytes - 4;
        float* const out = dest[c];
        for (int i = 0; i < count; ++i, p += frameBytes)
            out[i] = (float) (juce::int32) (juce::ByteOrder::littleEndianInt (p) & mask) * scale;
    }
}

} // namespace

bool readDrumAudio (DrumAudio& audio, float* const* dest, int numChannels, juce::int64 start, int count)
{
    auto& reader = *audio.reader;
    if (audio.pcm == nullptr || numChannels > (int) reader.numChannels)
    {
        // Cleared first: a reader that cannot decode its samples leaves them
        // untouched, and they then count as silence.
        for (int c = 0; c < numChannels; ++c)
            std::fill (dest[c], dest[c] + count, 0.0f);
        return reader.read (dest, numChannels, start, count);
    }

    const int fileChannels = (int) reader.numChannels;
    const auto frameBytes = (size_t) (fileChannels * audio.pcmBytesPerSample);
    // Two bytes ahead of the samples, so that the first one's word lies
    // within the buffer.
    constexpr size_t ahead = 2;
    auto& bytes = audio.pcmBytes;
    bytes.resize (ahead + (size_t) count * frameBytes);
    if (! audio.pcm->setPosition (audio.pcmFirstByte + start * (juce::int64) frameBytes))
        return false;
    const auto got = std::max (0, audio.pcm->read (bytes.data() + ahead, (int) (bytes.size() - ahead)));
    std::fill (bytes.begin() + (long) ahead + got, bytes.end(), 0); // past the end of a file cut short: silence

    const auto* in = reinterpret_cast<const unsigned char*> (bytes.data() + ahead);
    if (audio.pcmBytesPerSample == 3)
        decodePcm<3> (in, fileChannels, dest, numChannels, count);
    else
        decodePcm<2> (in, fileChannels, dest, numChannels, count);
    return true;
}

} // namespace tq::detail
