// What a host pays to restore a state, and how soon a broken or oversized one is refused: a saved
// state, a block just under the size limit that fails the check only at its last byte, and one
// over the limit, which is not read further than the limit.

#include "processor/DelayProcessor.h"
#include "state/OutsideXml.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
juce::MemoryBlock blockOfText (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return block;
}

void restoreEach (benchmark::State& state, const juce::MemoryBlock& block)
{
    DelayProcessor processor;

    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) block.getSize());
}

void RestoreSavedState (benchmark::State& state)
{
    DelayProcessor saved;
    juce::MemoryBlock block;
    saved.getStateInformation (block);
    restoreEach (state, block);
}

// A whole megabyte of attribute text, with the one byte that fails the check at its very end.
void RefuseLargeStateFailingAtItsEnd (benchmark::State& state)
{
    const auto size = kelvo::outsidexml::maximumBytes - 32;
    restoreEach (state, blockOfText ("<PARAMS a=\"" + std::string (size, 'x') + "\xFF\"/>"));
}

void RefuseStateOverTheLimit (benchmark::State& state)
{
    restoreEach (state,
                 blockOfText ("<PARAMS a=\"" + std::string (kelvo::outsidexml::maximumBytes, 'x') + "\"/>"));
}
} // namespace

BENCHMARK (RestoreSavedState)->Unit (benchmark::kMicrosecond);
BENCHMARK (RefuseLargeStateFailingAtItsEnd)->Unit (benchmark::kMicrosecond);
BENCHMARK (RefuseStateOverTheLimit)->Unit (benchmark::kMicrosecond);
