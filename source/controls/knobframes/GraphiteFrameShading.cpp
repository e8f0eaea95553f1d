/*
 * Works out how bright the grip band's samples are for one turn of the flutes. Each sample brings
 * its angle-independent factors ready made, so a turn only shifts its phase, tilts its normal,
 * lights it and darkens the valleys. Results keep the order of the input, because frameShade looks
 * them up by a sample's grip index.
 */
#include "controls/knobframes/GraphiteFrameShading.h"

namespace varevid::knob::graphite
{
using namespace lighting;

// Two samples at a time, the last one twice when their count is odd.
std::vector<double> fluteBrightness (const std::vector<FluteSample>& grips, FluteTurn turn)
{
    using Pair = DoublePair;
    std::vector<double> result (grips.size());
    const auto all = [] (double v) { return Pair::all (v); };

    for (size_t i = 0; i < grips.size(); i += 2)
    {
        const auto& a = grips[i];
        // With 5 samples, i = 4 gives min (5, 4) = 4, which stays in range; an empty list never
        // enters the loop, so size() - 1 cannot wrap.
        const auto& b = grips[std::min (i + 1, grips.size() - 1)];
        const auto pair = [&a, &b] (auto field) { return Pair::of (field (a), field (b)); };

        const auto sin24 = pair ([] (const FluteSample& s) { return s.sin24; });
        const auto cos24 = pair ([] (const FluteSample& s) { return s.cos24; });
        // The angle-difference identities give the sample's phase less the turn's without a sine
        // or cosine call per sample.
        const auto sinM = sin24 * all (turn.cos24) - cos24 * all (turn.sin24);
        const auto cosM = cos24 * all (turn.cos24) + sin24 * all (turn.sin24);

        auto nx = pair ([] (const FluteSample& s) { return s.normal.x; }) +
                  sinM * pair ([] (const FluteSample& s) { return s.bumpX; });
        auto ny = pair ([] (const FluteSample& s) { return s.normal.y; }) +
                  sinM * pair ([] (const FluteSample& s) { return s.bumpY; });
        auto nz = pair ([] (const FluteSample& s) { return s.normal.z; });
        // The bump changes the normal's length; the floor keeps the division finite.
        const auto scale = all (1.0) / sqrt (atLeast (nx * nx + ny * ny + nz * nz, all (1.0e-12)));
        nx = nx * scale;
        ny = ny * scale;
        nz = nz * scale;

        // The key light and the highlight have no x component.
        const auto diffuse = clamp01 (ny * all (keyLight.y) + nz * all (keyLight.z));
        const auto specular = pow40 (clamp01 (ny * all (halfVector.y) + nz * all (halfVector.z)));
        const auto fill = clamp01 (nx * all (fillLight.x) + ny * all (fillLight.y) + nz * all (fillLight.z));

        const auto vis = pair ([] (const FluteSample& s) { return s.vis; });
        const auto fillShade = pair ([] (const FluteSample& s) { return s.fillShade; });
        auto v = (all (specularWeight) * specular + all (diffuseWeight) * diffuse) * vis +
                 (all (fillWeight) * fill + all (ambient)) * fillShade;

        // Runs from 0 at cosM = 1 to 1 at cosM = -1. The eighth power keeps the dark line narrow:
        // cosM = 0 gives 0.5, and so about 0.004 of valleyDepth.
        const auto valley = (all (1.0) - cosM) / all (2.0);
        const auto valley2 = valley * valley, valley4 = valley2 * valley2;
        v = v - pair ([] (const FluteSample& s) { return s.valleyDepth; }) * (valley4 * valley4);
        v = v + pair ([] (const FluteSample& s) { return s.grain; });
        for (size_t t = 0; t < 4; ++t)
            v = v + Pair::of (a.surfaceTerms[t], b.surfaceTerms[t]);

        result[i] = v.first();
        // A repeated last sample has no second slot to fill.
        if (i + 1 < grips.size())
            result[i + 1] = v.second();
    }

    return result;
}

} // namespace varevid::knob::graphite
