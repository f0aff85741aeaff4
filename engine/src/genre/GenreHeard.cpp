#include "Genres.h"

namespace tq
{

// Placeholder until the genre a loop sounds like is heard: nothing with confidence.
HeardGenre hearGenre (const Rhythm&)
{
    return {};
}

} // namespace tq
