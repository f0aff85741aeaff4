#pragma once

// The composition engine, every area at once, for callers that want it all:
// plain musical value types and pure functions over them. Nothing here keeps
// state between calls, so every function may run on any thread.

#include "Arranging.h"
#include "ChoiceNames.h"
#include "Chord.h"
#include "Composing.h"
#include "DrumImport.h"
#include "FileWriting.h"
#include "Genres.h"
#include "GlideBend.h"
#include "HarmonyAnalysis.h"
#include "Model.h"
#include "Progressions.h"
