#pragma once

// The component IDs of the window's controls that a caller finds without
// reading their texts or places: the tests (and a host's accessibility tools)
// look them up by these names. The texts stay what the user reads.

#include <juce_core/juce_core.h>

namespace tq::ui::controlId
{

inline constexpr const char* tempo = "tempo";
inline constexpr const char* play = "play";
inline constexpr const char* followHost = "followHost";
inline constexpr const char* gain = "gain";
inline constexpr const char* genreList = "genreList";
inline constexpr const char* genreOffer = "genreOffer";
inline constexpr const char* styleList = "styleList";
inline constexpr const char* rootList = "rootList";
inline constexpr const char* modeList = "modeList";
inline constexpr const char* scopeList = "scopeList";
inline constexpr const char* sectionList = "sectionList";
inline constexpr const char* sectionChordsList = "sectionChordsList";
inline constexpr const char* exportLayerList = "exportLayerList";
inline constexpr const char* glideBend = "glideBend";

// "idea1" ... "idea8", by the idea's number.
inline juce::String ideaButton (int number)
{
    return "idea" + juce::String (number);
}

// "tab1" ... "tab3", by the tab button's number.
inline juce::String tabButton (int number)
{
    return "tab" + juce::String (number);
}

} // namespace tq::ui::controlId
