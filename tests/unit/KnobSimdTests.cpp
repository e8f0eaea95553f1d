#include "controls/knobframes/TimeKnobLanes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>

namespace
{
using namespace varevid::knob;
using namespace varevid::knob::timeknob;

#if VAREVID_KNOB_AVX2
/** Eight samples' worth of what the time knob's single-precision shading starts from. */
struct LaneInputs
{
    std::array<float, 8> mx, my, mz, visibility, dim, extra;
    std::array<double, 8> u, v;
    float cosF, sinF;
};

struct LaneOutputs
{
    std::array<float, 8> turned{}, mirrored{}, h39{};
    int shortNormals = 0, onPointer = 0;
};

/** Samples in and near the knob, normals of about unit length (a few too short), any visibility. */
LaneInputs randomInputs (std::mt19937& random)
{
    std::uniform_real_distribution<double> unit (-1.0, 1.0), share (0.0, 1.0);
    LaneInputs in{};
    const auto angle = 3.2 * unit (random);
    in.cosF = (float) std::cos (angle);
    in.sinF = (float) std::sin (angle);
    for (size_t i = 0; i < 8; ++i)
    {
        const auto length = 0.85 + 0.2 * share (random);
        const auto nx = 0.5 * unit (random), ny = 0.5 * unit (random);
        const auto nz = std::sqrt (std::max (0.0, 1.0 - nx * nx - ny * ny));
        in.mx[i] = (float) (nx * length);
        in.my[i] = (float) (ny * length);
        in.mz[i] = (float) (nz * length);
        const auto vis = share (random);
        in.visibility[i] = (float) vis;
        in.dim[i] = (float) lighting::fillShade (vis);
        in.extra[i] = (float) (0.03 * unit (random));
        // Some on the pointer line (v 0.785..0.915, |u| < 0.011).
        in.u[i] = i % 3 == 0 ? 0.01 * unit (random) : 0.7 * unit (random);
        in.v[i] = i % 3 == 0 ? 0.85 + 0.08 * unit (random) : 0.7 * unit (random);
    }
    return in;
}

LaneOutputs shadeFourWide (const LaneInputs& in)
{
    using Floats = simd::sse2::Floats;
    using Doubles = simd::sse2::Doubles;
    using Ints = simd::sse2::Ints;

    LaneOutputs out;
    for (size_t first = 0; first < 8; first += 4)
    {
        const auto at = [first] (const std::array<float, 8>& a) { return Floats::load (a.data() + first); };
        const KnobPoints<Doubles> low{ Doubles::load (&in.u[first]), Doubles::load (&in.v[first]) };
        const KnobPoints<Doubles> high{ Doubles::load (&in.u[first + 2]), Doubles::load (&in.v[first + 2]) };
        const auto grain =
            grainOf<Floats> (grainCells<Ints> (low.u, high.u), grainCells<Ints> (low.v, high.v));
        const auto values =
            lit (NormalLanes<Floats>{ at (in.mx), at (in.my), at (in.mz) }, Floats::all (in.cosF),
                 Floats::all (in.sinF), at (in.visibility), at (in.dim), at (in.extra), grain, 2.0e-6f);
        _mm_storeu_ps (&out.turned[first], values.turned.lanes);
        _mm_storeu_ps (&out.mirrored[first], values.mirrored.lanes);
        _mm_storeu_ps (&out.h39[first], values.h39.lanes);
        out.shortNormals |= values.shortNormals << first;
        out.onPointer |= (lanesOnPointer (low) | lanesOnPointer (high) << 2) << first;
    }
    return out;
}

VAREVID_KNOB_AVX2_LOOP LaneOutputs shadeEightWide (const LaneInputs& in)
{
    using Floats = simd::avx2::Floats;
    using Doubles = simd::avx2::Doubles;
    using Ints = simd::avx2::Ints;

    const auto at = [] (const std::array<float, 8>& a) { return Floats::load (a.data()); };
    const KnobPoints<Doubles> low{ Doubles::load (&in.u[0]), Doubles::load (&in.v[0]) };
    const KnobPoints<Doubles> high{ Doubles::load (&in.u[4]), Doubles::load (&in.v[4]) };
    const auto grain = grainOf<Floats> (grainCells<Ints> (low.u, high.u), grainCells<Ints> (low.v, high.v));
    const auto values =
        lit (NormalLanes<Floats>{ at (in.mx), at (in.my), at (in.mz) }, Floats::all (in.cosF),
             Floats::all (in.sinF), at (in.visibility), at (in.dim), at (in.extra), grain, 2.0e-6f);

    LaneOutputs out;
    _mm256_storeu_ps (out.turned.data(), values.turned.lanes);
    _mm256_storeu_ps (out.mirrored.data(), values.mirrored.lanes);
    _mm256_storeu_ps (out.h39.data(), values.h39.lanes);
    out.shortNormals = values.shortNormals;
    out.onPointer = lanesOnPointer (low) | lanesOnPointer (high) << 4;
    return out;
}
#endif
} // namespace

// The shading is written once over the vector wrapper and its error bounds hold lane by lane; that
// only holds if both widths form every lane's float by the same operations in the same order. So
// the same samples shaded four and eight wide must agree to the bit, lighting, grain and bound
// power alike, and in which lanes they find a short normal or the pointer line.
TEST (KnobSimd, BothWidthsShadeEveryLaneToTheSameBits)
{
#if VAREVID_KNOB_AVX2
    if (!avx2ShadingAvailable())
        GTEST_SKIP() << "the processor has no AVX2";

    std::mt19937 random (19);
    int shortSeen = 0, pointerSeen = 0;
    for (int trial = 0; trial < 2000; ++trial)
    {
        const auto in = randomInputs (random);
        const auto four = shadeFourWide (in), eight = shadeEightWide (in);
        SCOPED_TRACE (testing::Message() << "trial " << trial);
        ASSERT_EQ (std::memcmp (four.turned.data(), eight.turned.data(), sizeof (four.turned)), 0);
        ASSERT_EQ (std::memcmp (four.mirrored.data(), eight.mirrored.data(), sizeof (four.mirrored)), 0);
        ASSERT_EQ (std::memcmp (four.h39.data(), eight.h39.data(), sizeof (four.h39)), 0);
        ASSERT_EQ (four.shortNormals, eight.shortNormals);
        ASSERT_EQ (four.onPointer, eight.onPointer);
        shortSeen += four.shortNormals != 0 ? 1 : 0;
        pointerSeen += four.onPointer != 0 ? 1 : 0;
    }
    // The samples reach the rare branches too.
    EXPECT_GT (shortSeen, 0);
    EXPECT_GT (pointerSeen, 0);
#else
    GTEST_SKIP() << "AVX2 shading is not compiled for this processor";
#endif
}
