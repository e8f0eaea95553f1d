#pragma once

#include <utility>
#include <vector>

namespace kelvo::presetgen
{
// One factory preset: its name and the parameters it moves away from their defaults, as real
// values (milliseconds, hertz, decibels, choice indices, 0 or 1 for switches).
struct FactoryPreset
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;
};

const std::vector<FactoryPreset>& factoryBank();
} // namespace kelvo::presetgen
