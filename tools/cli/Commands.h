#pragma once

// The commands of tq-motif-loom that drive the processor (Main.cpp): eight
// ideas, a song, a project's render and the host check.

#include "Arguments.h"

namespace tq::cli
{

int ideasCommand (const Arguments& arguments);
int songCommand (const Arguments& arguments);
int renderCommand (const Arguments& arguments);
int hostCheckCommand (const Arguments& arguments);

} // namespace tq::cli
