#pragma once

// Internal to the engine: what a drum or sample import tells the user when it
// refuses a file, and the throw that carries the refusal to the caller.

#include <juce_core/juce_core.h>

namespace tq::detail
{

// What the user reads when an import is refused.
namespace importMessage
{
inline constexpr const char* tooLarge = "Archivo demasiado grande (maximo 100 MB)";
inline constexpr const char* badMidi = "Usa un MIDI musical PPQ valido";
inline constexpr const char* badAudio = "Usa WAV de bateria entre 0.02 y 120 segundos";
inline constexpr const char* silent = "WAV silencioso";
inline constexpr const char* fewAttacks = "No hay ataques claros suficientes";
inline constexpr const char* noHits = "Sin golpes detectados";
inline constexpr const char* noPitchedNotes = "El MIDI no tiene notas con altura: solo bateria (canal 10) o nada";
} // namespace importMessage

// Throws the std::runtime_error that carries a refusal to the caller.
[[noreturn]] void refuseImport (const char* message);

// Refuses, before opening it, a path that is not a regular file or a file too
// large to be a drum loop.
void refuseUnusableFile (const juce::File& file);

} // namespace tq::detail
