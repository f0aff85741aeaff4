#pragma once

// tq-motif-loom analyse: what the plug-in hears in a drum file, as a table
// for people or as JSON for scripts.

#include "Arguments.h"

namespace tq::cli
{

int analyseCommand (const Arguments& arguments);

} // namespace tq::cli
