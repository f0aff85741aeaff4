#pragma once

// The window's three tabs, in the order of their buttons; the parts show,
// lay out and draw themselves for the tab shown.
enum class Tab : int
{
    ideas = 0,  // 1  IDEAS
    song = 1,   // 2  CANCION
    exports = 2 // 3  EXPORTAR
};

inline constexpr int numTabs = 3;
