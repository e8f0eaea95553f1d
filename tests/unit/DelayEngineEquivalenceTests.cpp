// The engine's block loops against its plain per-sample path: the same settings, automation and
// audio through DelayEngine::process and DelayEngine::processReference must give the same samples,
// bit for bit, whichever of the block loops (mirrored lines, locked lines, the general steady loop,
// each mono and stereo, with and without the filter envelope) a block takes.

#include "dsp/DelayEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using kelvo::dsp::DelayEngine;
using kelvo::dsp::DelaySettings;
using kelvo::dsp::KeyInput;

enum class LockPlan
{
    never,      // the lock section idle all along: the mirrored lines
    locksLater, // locked after a while, then held: the locked lines
    releases,   // locked, then released while the loop echo still sounds: the locked lines unlocked
    toggles     // locked and released at random, with a sample-rate change on the way
};

// Late enough for the jitter echo, which fades in over three seconds, to fade out for longer than
// the loop takes to return to the delay length.
constexpr int releaseBlock = 115;

enum class KeySource
{
    internal,
    sidechain,
    missingSidechain // "External" asked for with no sidechain connected
};

struct Case
{
    int numChannels;
    LockPlan lockPlan;
    float envelopeOctaves;
    bool shortDelay; // shorter than a steady chunk: the general steady loop
    KeySource key;
    unsigned seed;
};

std::string describe (const Case& c)
{
    const char* plans[] = { "never", "locksLater", "releases", "toggles" };
    const char* keys[] = { "internal", "sidechain", "missingSidechain" };
    return std::to_string (c.numChannels) + "ch lock:" + plans[(int) c.lockPlan] +
           " env:" + std::to_string (c.envelopeOctaves) + (c.shortDelay ? " short" : " long") +
           " key:" + keys[(int) c.key] + " seed:" + std::to_string (c.seed);
}

// Random automation: most blocks keep their settings, so that the ramps finish and the block loops
// take over; now and then a few settings move, and the delay time follows a tempo change.
class Automation
{
public:
    Automation (const Case& c, std::minstd_rand& random)
        : testCase (c)
        , rng (random)
    {
        settings.delayMs = c.shortDelay ? 1.1f : 240.0f;
        settings.envelopeOctaves = c.envelopeOctaves;
        settings.externalKey = c.key != KeySource::internal;
        settings.feedback = 0.6f;
        settings.filterType = 1;
        settings.filterHz = 2500.0f;
    }

    const DelaySettings& next (int blockIndex)
    {
        // A release is left alone from the lock on, so that the blocks after it run steady while
        // the loop echo fades out.
        const auto heldStill = testCase.lockPlan == LockPlan::releases && blockIndex >= 4;

        if (!heldStill && chance (0.12f))
            moveSomeSettings();

        if (!heldStill && chance (0.04f)) // a tempo change moves the synced delay time
            settings.delayMs = testCase.shortDelay ? uniform (1.0f, 1.35f) : uniform (90.0f, 700.0f);

        if (testCase.lockPlan == LockPlan::releases)
            settings.jitterOn = true;

        switch (testCase.lockPlan)
        {
            case LockPlan::never:
                break;
            case LockPlan::locksLater:
                settings.lockOn = blockIndex >= 12;
                break;
            case LockPlan::releases:
                settings.lockOn = blockIndex >= 5 && blockIndex < releaseBlock;
                break;
            case LockPlan::toggles:
                if (chance (0.08f))
                    settings.lockOn = !settings.lockOn;
                break;
        }

        return settings;
    }

    bool chance (float p) { return std::uniform_real_distribution<float> (0.0f, 1.0f) (rng) < p; }
    float uniform (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (rng); }

private:
    void moveSomeSettings()
    {
        auto& s = settings;
        s.feedback = uniform (0.0f, 0.97f);
        s.mix = uniform (0.0f, 1.0f);
        s.width = uniform (0.0f, 2.0f);
        s.pingPongOn = chance (0.5f);
        s.lockSaturation = chance (0.5f) ? uniform (0.0f, 1.0f) : 0.0f;
        s.ringHz = chance (0.5f) ? uniform (0.0f, 400.0f) : 0.0f;
        s.jitterOn = chance (0.4f);
        s.lockTimeOffsetPercent = chance (0.5f) ? uniform (-25.0f, 25.0f) : 0.0f;
        s.sourceMuted = chance (0.1f);
        s.bypassed = chance (0.08f);
        s.inGainDb = uniform (-6.0f, 6.0f);
        s.outGainDb = uniform (-6.0f, 3.0f);
        s.duckDepth = uniform (0.0f, 1.0f);
        s.keyAttackMs = uniform (1.0f, 100.0f);
        s.keyReleaseMs = uniform (20.0f, 1000.0f);
        s.filterType = (int) (uniform (0.0f, 2.999f));
        s.filterHz = uniform (20.0f, 20000.0f);
        s.filterResonance = uniform (0.0f, 1.0f);

        if (testCase.envelopeOctaves != 0.0f)
            s.envelopeOctaves = chance (0.8f) ? testCase.envelopeOctaves : 0.0f;
    }

    Case testCase;
    std::minstd_rand& rng;
    DelaySettings settings;
};

// Noise in bursts with silences between, so that the key follower rises, saturates and falls.
void fillSignal (std::vector<float>& samples, std::minstd_rand& rng, int64_t& clock)
{
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (auto& s : samples)
    {
        const auto phase = (clock++ / 3000) % 4;
        const auto level = phase == 0 ? 0.9f : (phase == 1 ? 0.08f : (phase == 2 ? 0.0f : 0.35f));
        s = noise (rng) * level;
    }
}

struct Mismatch
{
    bool found = false;
    std::string where;
};

Mismatch runCase (const Case& c)
{
    auto fast = std::make_unique<DelayEngine>();
    auto reference = std::make_unique<DelayEngine>();
    std::minstd_rand rng (c.seed);
    Automation automation (c, rng);

    auto rate = 48000.0;
    const auto& first = automation.next (0);
    fast->prepare (rate, first);
    reference->prepare (rate, first);

    const auto numBlocks = c.lockPlan == LockPlan::releases ? releaseBlock + 40 : 90;
    std::array<std::vector<float>, 2> fastIn, referenceIn, key;
    int64_t signalClock = 0, keyClock = 777;

    for (int b = 0; b < numBlocks; ++b)
    {
        if (c.lockPlan == LockPlan::toggles && b == numBlocks / 2)
        {
            rate = 44100.0; // a host that changes rate while a loop may be locked
            const auto settingsNow = automation.next (b);
            fast->prepare (rate, settingsNow);
            reference->prepare (rate, settingsNow);
        }

        // Block sizes from 1 to 4096, the small ones often enough to cut chunks and runs short.
        const auto size = automation.chance (0.3f) ? 1 + (int) automation.uniform (0.0f, 80.0f)
                                                   : 1 + (int) automation.uniform (0.0f, 4095.99f);
        const auto& settings = automation.next (b);

        for (int ch = 0; ch < 2; ++ch)
        {
            fastIn[(size_t) ch].resize ((size_t) size);
            key[(size_t) ch].resize ((size_t) size);
            fillSignal (fastIn[(size_t) ch], rng, signalClock);
            fillSignal (key[(size_t) ch], rng, keyClock);
            referenceIn[(size_t) ch] = fastIn[(size_t) ch];
        }

        const KeyInput keyInput =
            c.key == KeySource::sidechain ? KeyInput{ key[0].data(), key[1].data() } : KeyInput{};
        float* fastChannels[2]{ fastIn[0].data(), fastIn[1].data() };
        float* referenceChannels[2]{ referenceIn[0].data(), referenceIn[1].data() };

        fast->setTargets (settings);
        reference->setTargets (settings);
        const auto fastReport = fast->process (fastChannels, c.numChannels, size, keyInput);
        const auto referenceReport =
            reference->processReference (referenceChannels, c.numChannels, size, keyInput);

        for (int ch = 0; ch < c.numChannels; ++ch)
            for (int i = 0; i < size; ++i)
            {
                const auto a = fastIn[(size_t) ch][(size_t) i];
                const auto r = referenceIn[(size_t) ch][(size_t) i];

                if (std::bit_cast<std::uint32_t> (a) != std::bit_cast<std::uint32_t> (r))
                    return { true, describe (c) + ": block " + std::to_string (b) + " of " +
                                       std::to_string (size) + ", sample " + std::to_string (i) +
                                       ", channel " + std::to_string (ch) + ": " + std::to_string (a) +
                                       " against " + std::to_string (r) };
            }

        if (fastReport.cutoffHz != referenceReport.cutoffHz ||
            fastReport.envelopeActivity != referenceReport.envelopeActivity)
            return { true, describe (c) + ": the display report differs after block " + std::to_string (b) };
    }

    return {};
}

std::vector<Case> everyCombination()
{
    std::vector<Case> cases;
    unsigned seed = 1;

    for (const auto numChannels : { 1, 2 })
        for (const auto plan :
             { LockPlan::never, LockPlan::locksLater, LockPlan::releases, LockPlan::toggles })
            for (const auto octaves : { 0.0f, 4.0f, -4.0f })
                for (const auto shortDelay : { false, true })
                {
                    const auto key = static_cast<KeySource> (seed % 3);
                    cases.push_back ({ numChannels, plan, octaves, shortDelay, key, seed++ });
                }

    return cases;
}
} // namespace

TEST (DelayEngineEquivalence, BlockLoopsMatchThePerSamplePathThroughEveryCombination)
{
    for (const auto& c : everyCombination())
    {
        const auto mismatch = runCase (c);
        ASSERT_FALSE (mismatch.found) << mismatch.where;
    }
}

// reset() is the engine's way back to silence without a new preparation: whatever the lines, the
// locked loop and the loop echo held, silence in gives silence out.
TEST (DelayEngineEquivalence, ResetLeavesNothingToHearFromBefore)
{
    auto engine = std::make_unique<DelayEngine>();
    DelaySettings settings;
    settings.feedback = 0.9f;
    settings.jitterOn = true;
    settings.lockSaturation = 0.5f;
    engine->prepare (48000.0, settings);

    std::minstd_rand rng (5);
    int64_t clock = 0;
    std::array<std::vector<float>, 2> block{ std::vector<float> (4096), std::vector<float> (4096) };
    float* channels[2]{ block[0].data(), block[1].data() };

    for (int b = 0; b < 40; ++b)
    {
        settings.lockOn = b >= 20;
        fillSignal (block[0], rng, clock);
        fillSignal (block[1], rng, clock);
        engine->setTargets (settings);
        engine->process (channels, 2, 4096);
    }

    engine->reset();
    settings.lockOn = false;

    for (int b = 0; b < 60; ++b)
    {
        std::fill (block[0].begin(), block[0].end(), 0.0f);
        std::fill (block[1].begin(), block[1].end(), 0.0f);
        engine->setTargets (settings);
        engine->process (channels, 2, 4096);

        for (const auto& channel : block)
            for (const auto sample : channel)
                ASSERT_EQ (sample, 0.0f) << "block " << b << " after the reset";
    }
}
