#pragma once

// Mutations for saved states. A state is an XML text behind an eight-byte
// header that holds its length: nearly every plain byte mutation of the text
// changes its length and breaks that header, and such a document is refused
// on its first check, so most inputs never reached the parser. These mutate
// the text and wrap it again, and only now and then the raw bytes.

#include <cstddef>
#include <cstdint>

namespace tqfuzz
{

size_t mutateState (std::uint8_t* data, size_t size, size_t maxSize, unsigned int seed);

} // namespace tqfuzz
