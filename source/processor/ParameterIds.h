#pragma once

#include <array>

namespace kelvo
{
// The identifiers the host, the state, the presets and the editor use for the parameters.
namespace id
{
    // Presets are matched by these strings: applyPreset looks for the child whose id equals the
    // parameter's ID and takes the default when there is none, so a changed string makes existing
    // presets lose that value.
    inline constexpr const char* delayMs = "delayMs";
    inline constexpr const char* feedback = "feedback";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* sync = "sync";
    inline constexpr const char* division = "division";
    inline constexpr const char* lock = "lock";
    inline constexpr const char* lockSat = "lockSat";
    inline constexpr const char* lockRing = "lockRing";
    inline constexpr const char* filterType = "filterType";
    inline constexpr const char* filterHz = "filterHz";
    inline constexpr const char* filterRes = "filterRes";
    inline constexpr const char* pingPong = "pingPong";
    inline constexpr const char* width = "width";
    inline constexpr const char* scDuck = "scDuck";
    inline constexpr const char* scAttack = "scAttack";
    inline constexpr const char* scRelease = "scRelease";
    inline constexpr const char* scSource = "scSource";
    inline constexpr const char* outGain = "outGain";
    inline constexpr const char* srcMute = "srcMute";
    inline constexpr const char* bypass = "bypass";
    inline constexpr const char* filterEnv = "filterEnv";
    inline constexpr const char* lockJitter = "lockJitter";
    inline constexpr const char* lockTimeOffset = "lockTimeOffset";
    inline constexpr const char* inGain = "inGain";
} // namespace id

// Every parameter, in the order the host sees them.
inline constexpr std::array<const char*, 24> parameterIds{
    id::delayMs, id::feedback, id::mix,        id::sync,       id::division,       id::lock,
    id::lockSat, id::lockRing, id::filterType, id::filterHz,   id::filterRes,      id::pingPong,
    id::width,   id::scDuck,   id::scAttack,   id::scRelease,  id::scSource,       id::outGain,
    id::srcMute, id::bypass,   id::filterEnv,  id::lockJitter, id::lockTimeOffset, id::inGain,
};

// The parameters that choose one of a list of named values; hosts offer these as menus.
inline constexpr std::array<const char*, 3> choiceParameterIds{ id::division, id::filterType, id::scSource };

// Runs from shortest to longest. An index here picks the same index in divisionLengths, so both
// must stay in step: index 5, "1/8.", pairs with 0.75 quarter notes.
inline constexpr std::array<const char*, 11> divisionNames{
    "1/16", "1/8T", "1/16.", "1/8", "1/4T", "1/8.", "1/4", "1/2T", "1/4.", "1/2", "1/1",
};

// Length of each division in quarter notes, held as 32-bit floats.
inline constexpr std::array<float, 11> divisionLengths{
    0.25f, 1.0f / 3.0f, 0.375f, 0.5f, 2.0f / 3.0f, 0.75f, 1.0f, 4.0f / 3.0f, 1.5f, 2.0f, 4.0f,
};

inline constexpr std::array<const char*, 3> filterTypeNames{ "HP", "LP", "Notch" };
inline constexpr std::array<const char*, 2> keySourceNames{ "Internal", "External" };

// createParameterLayout writes the same 1 and 4000 as literals for delayMs, so a new limit has to
// go in both places.
inline constexpr float minDelayMs = 1.0f;
inline constexpr float maxDelayMs = 4000.0f;
} // namespace kelvo
