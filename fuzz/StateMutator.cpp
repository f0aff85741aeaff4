#include "StateMutator.h"

#include <algorithm>
#include <cstring>

extern "C" size_t LLVMFuzzerMutate (std::uint8_t* data, size_t size, size_t maxSize);

namespace tqfuzz
{
namespace
{

constexpr std::uint8_t magic[] = { 'V', 'C', '2', '!' };
constexpr size_t header = 8;

std::uint32_t readLength (const std::uint8_t* bytes)
{
    return (std::uint32_t) bytes[0] | (std::uint32_t) bytes[1] << 8 | (std::uint32_t) bytes[2] << 16 | (std::uint32_t) bytes[3] << 24;
}

void writeLength (std::uint8_t* bytes, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = (std::uint8_t) (length >> (8 * i));
}

} // namespace

size_t mutateState (std::uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    const bool wrapped = size > header && std::memcmp (data, magic, sizeof (magic)) == 0;
    const size_t length = wrapped ? std::min<size_t> (readLength (data + 4), size - header) : 0;
    if (length == 0 || maxSize <= header + 1 || seed % 8 == 0)
        return LLVMFuzzerMutate (data, size, maxSize);

    // The text moves to the front, is mutated there, and moves back behind a
    // header that states its new length, with the terminating zero after it.
    std::memmove (data, data + header, length);
    const auto mutated = LLVMFuzzerMutate (data, length, maxSize - header - 1);
    std::memmove (data + header, data, mutated);
    std::memcpy (data, magic, sizeof (magic));
    writeLength (data + 4, (std::uint32_t) mutated);
    data[header + mutated] = 0;
    return header + mutated + 1;
}

} // namespace tqfuzz
