#include "controls/knobframes/KnobShadow.h"

#include "controls/knobframes/GraphiteGeometry.h"
#include "controls/knobframes/GraphiteSamples.h"
#include "controls/knobframes/KnobShadingMath.h"
#include "controls/knobframes/ParallelFor.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace varevid::knob::graphite
{
namespace
{
    /** How dark the slices' shadow is where it is full (0.29 erfc (p) reaches 0.58 deep under the
        knob), and the contact ring's depth and width beyond the skirt. */
    constexpr double discShadowDepth = 0.29;
    constexpr double contactRingDepth = 0.55;
    constexpr double contactRingWidth = 0.038;

    /** The slices' shadow softens with height: an edge width of softnessPerHeight z + baseSoftness. */
    constexpr double softnessPerHeight = 0.145;
    constexpr double baseSoftness = 0.024;

    /** The shadow alpha at (x, y), where the least of (distance - radius) / softness over the discs
        is p: the disc shadow darkened by the contact ring. */
    double shadowOfDiscs (double p, double x, double y) noexcept
    {
        // Past 1.05 the ring's exp underflows to exactly 0 (its argument is below -745).
        const auto rho = std::sqrt (x * x + y * y);
        const auto beyondSkirt = std::max (rho - 1.0, 0.0);
        const auto contact =
            beyondSkirt > 1.05 ? 0.0 : contactRingDepth * gaussian (beyondSkirt, contactRingWidth);
        return 1.0 - (1.0 - discShadowDepth * erfc (p)) * (1.0 - contact);
    }

    /** The shadow alpha at (x, y). The minimum does not depend on the order the discs are tried in,
        so the search starts with the disc that gave it at the previous point (nearest), which lets
        the bound skip most of the others; that disc's index is left in nearest. */
    double shadowAlpha (const std::vector<ShadowDisc>& discs, double x, double y, size_t& nearest) noexcept
    {
        // erfc saturates at exactly 2 at or below this, so the minimum needs no more precision.
        constexpr double fullShadow = -6.0;

        auto p = std::numeric_limits<double>::infinity();
        const auto xx = x * x;
        const auto first = std::min (nearest, discs.size() - 1);

        const auto tryDisc = [&] (size_t index)
        {
            const auto& disc = discs[index];
            const auto dy = y - disc.centreY;
            const auto squaredDistance = xx + dy * dy;

            // The disc lowers the minimum only if the distance to its centre is below reach. Tested on
            // squares with room for rounding, this skips most discs without a square root; the ones
            // left are worked out exactly.
            const auto reach = p * disc.softness + disc.radius;
            if (reach < -1.0e-9 || squaredDistance > reach * reach * (1.0 + 1.0e-6) + 1.0e-9)
                return;

            const auto value = (std::sqrt (squaredDistance) - disc.radius) / disc.softness;
            if (value < p)
            {
                p = value;
                nearest = index;
            }
        };

        tryDisc (first);
        for (size_t index = 0; index < discs.size() && p > fullShadow; ++index)
            if (index != first)
                tryDisc (index);

        return shadowOfDiscs (p, x, y);
    }

    constexpr size_t maxShadowDiscs = 5 * (std::tuple_size_v<Profile> - 1);

    /** The discs that can give the least (distance - radius) / softness somewhere in the box
        x0..x1, y0..y1, in order of a lower bound of that value in the box. A disc that nowhere in
        the box comes below the most another disc reaches in it never gives the minimum, so leaving
        it out changes no sample's minimum. The slack is far more than the rounding of the bounds
        and of the samples' values (under 1e-13). */
    struct NearestDiscs
    {
        struct Entry
        {
            double lowerBound;
            const ShadowDisc* disc;
        };
        std::array<Entry, maxShadowDiscs> entries{};
        size_t count = 0;
        double upper = std::numeric_limits<double>::infinity(); // no sample's minimum is above it
        double nearestRho = 0.0, farthestRho = 0.0;             // of the box from the knob's axis

        NearestDiscs (const std::vector<ShadowDisc>& all, double x0, double x1, double y0, double y1)
        {
            constexpr double slack = 1.0e-9;
            // The centres lie on x = 0.
            const auto nearX = std::max ({ x0, -x1, 0.0 });
            const auto farX = std::max (std::abs (x0), std::abs (x1));
            const auto value = [] (const ShadowDisc& disc, double dx, double dy)
            { return (std::sqrt (dx * dx + dy * dy) - disc.radius) / disc.softness; };

            for (const auto& disc : all)
                upper = std::min (
                    upper, value (disc, farX,
                                  std::max (std::abs (y0 - disc.centreY), std::abs (y1 - disc.centreY))));

            for (const auto& disc : all)
            {
                const auto lower =
                    value (disc, nearX, std::max ({ y0 - disc.centreY, disc.centreY - y1, 0.0 }));
                if (lower - slack <= upper + slack)
                    entries[count++] = { lower - slack, &disc };
            }

            std::sort (entries.begin(), entries.begin() + (std::ptrdiff_t) count,
                       [] (const Entry& a, const Entry& b) { return a.lowerBound < b.lowerBound; });

            nearestRho = std::sqrt (nearX * nearX + square (std::max ({ y0, -y1, 0.0 })));
            farthestRho = std::sqrt (farX * farX + square (std::max (std::abs (y0), std::abs (y1))));
        }

        /** An alpha that gives every sample of the box the pixels its own alpha would, if there is
            one: under the knob, where the disc shadow is full (erfc is exactly 2 at or below -6)
            and the contact ring is at its peak, every sample has the same alpha; far out, where
            it stays below 0.0019, every pixel comes out 0, as from an alpha of 0. */
        std::optional<double> uniformAlpha() const noexcept
        {
            constexpr double slack = 1.0e-9;
            if (upper + slack <= -6.0 && farthestRho <= 1.0 - slack)
                return shadowOfDiscs (-6.0, 0.0, 0.0);

            // alpha = 1 - (1 - s) (1 - c) <= s + c, the disc shadow s and the ring c both falling
            // away from the knob; the bounds' error is far below the margin to half a step of
            // the byte, 1 / 510.
            const auto discShadow = discShadowDepth * erfc (entries[0].lowerBound);
            const auto ring =
                contactRingDepth * gaussian (std::max (nearestRho - 1.0, 0.0), contactRingWidth);
            if (discShadow + ring < 0.0019)
                return 0.0;

            return std::nullopt;
        }

        /** The shadow alpha at a point of the box. The discs are tried in the order of their bounds,
            up to the first whose bound the minimum so far does not exceed. */
        double shadowAlpha (double x, double y) const noexcept
        {
            auto p = std::numeric_limits<double>::infinity();
            const auto xx = x * x;
            for (size_t k = 0; k < count && entries[k].lowerBound < p; ++k)
            {
                const auto& disc = *entries[k].disc;
                const auto dy = y - disc.centreY;
                const auto squaredDistance = xx + dy * dy;

                // The disc lowers the minimum only if the distance to its centre is below reach;
                // tested on squares with room for rounding, most are ruled out without a square root.
                const auto reach = p * disc.softness + disc.radius;
                if (reach < -1.0e-9 || squaredDistance > reach * reach * (1.0 + 1.0e-6) + 1.0e-9)
                    continue;

                p = std::min (p, (std::sqrt (squaredDistance) - disc.radius) / disc.softness);
            }
            return shadowOfDiscs (p, x, y);
        }
    };
} // namespace

std::vector<ShadowDisc> makeShadowDiscs (KnobProfile profile)
{
    const auto& p = profilePoints (profile);
    std::vector<ShadowDisc> discs;

    for (size_t i = 1; i < p.size(); ++i)
    {
        for (int j = 0; j <= 4; ++j)
        {
            const auto q = j / 4.0;
            const auto z = (1.0 - q) * p[i - 1].z + q * p[i].z;
            const auto r = (1.0 - q) * p[i - 1].r + q * p[i].r;
            const auto h = softnessPerHeight * z + baseSoftness;
            // Projected along the key light, (0, 0.9, 0.7), a slice at height z falls z 0.9 / 0.7 lower.
            const ShadowDisc disc{ -z * 0.9 / 0.7, r, h, 1.0 / h };

            // Neighbouring segments share their end slice; the minimum does not need it twice.
            const auto same = [&] (const ShadowDisc& o)
            { return o.centreY == disc.centreY && o.radius == disc.radius && o.softness == disc.softness; };
            if (std::none_of (discs.begin(), discs.end(), same))
                discs.push_back (disc);
        }
    }

    return discs;
}

double shadowAlpha (const std::vector<ShadowDisc>& discs, double x, double y) noexcept
{
    size_t nearest = 0;
    return shadowAlpha (discs, x, y, nearest);
}

} // namespace varevid::knob::graphite

namespace varevid::knob
{
using namespace graphite;

double knobShadowAlphaAt (KnobProfile profile, double x, double y)
{
    static const std::array<std::vector<ShadowDisc>, 2> discs{ makeShadowDiscs (KnobProfile::tallKnob),
                                                               makeShadowDiscs (KnobProfile::lowDome) };
    return shadowAlpha (discs[profile == KnobProfile::lowDome ? 1 : 0], x, y);
}

juce::Image renderKnobShadowImage (KnobProfile profile, int numThreads)
{
    constexpr int size = 384;
    constexpr int samplesPerSide = 2 * size;
    constexpr double viewExtent = 2.25;
    constexpr int blockSide = 8; // samples; a band of blocks makes four rows of pixels

    // The shadow is a function of the screen position alone, and mirror-symmetric about the
    // vertical axis; only the profile enters it.
    const auto discs = makeShadowDiscs (profile);
    jassert (discs.size() <= maxShadowDiscs);
    const auto coordinate = [] (int index) { return gridCoordinate (index, size, viewExtent); };

    // A band's samples are averaged into pixels as soon as they are known, so each thread keeps only
    // its current band's: a few kilobytes that stay in cache, where the whole image's samples would be
    // megabytes of fresh pages.
    std::vector<std::vector<double>> bands ((size_t) std::max (numThreads, 1),
                                            std::vector<double> ((size_t) blockSide * samplesPerSide));

    // Not cleared when made: every pixel is written below.
    juce::Image image (juce::Image::ARGB, size, size, false, juce::SoftwareImageType());
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    parallelFor (samplesPerSide / blockSide, numThreads,
                 [&] (int band, int worker)
                 {
                     const auto firstRow = band * blockSide, endRow = firstRow + blockSide;
                     const auto top = -coordinate (firstRow), bottom = -coordinate (endRow - 1);
                     auto* const alpha = bands[(size_t) worker].data();
                     const auto at = [alpha, firstRow] (int row, int column) -> double&
                     { return alpha[(size_t) (row - firstRow) * samplesPerSide + (size_t) column]; };

                     for (int firstColumn = 0; firstColumn < size; firstColumn += blockSide)
                     {
                         const auto endColumn = firstColumn + blockSide;
                         const NearestDiscs nearest (discs, coordinate (firstColumn),
                                                     coordinate (endColumn - 1), bottom, top);
                         const auto uniform = nearest.uniformAlpha();
                         for (int row = firstRow; row < endRow; ++row)
                             for (int column = firstColumn; column < endColumn; ++column)
                                 at (row, samplesPerSide - 1 - column) = at (row, column) =
                                     uniform ? *uniform
                                             : nearest.shadowAlpha (coordinate (column), -coordinate (row));
                     }

                     for (int py = firstRow / 2; py < endRow / 2; ++py)
                     {
                         for (int px = 0; px < size; ++px)
                         {
                             const auto mean = (at (2 * py, 2 * px) + at (2 * py, 2 * px + 1) +
                                                at (2 * py + 1, 2 * px) + at (2 * py + 1, 2 * px + 1)) /
                                               4.0;
                             pixelAt (bitmap, px, py)
                                 ->set (juce::Colours::black.withAlpha ((float) mean).getPixelARGB());
                         }
                     }
                 });

    return image;
}
} // namespace varevid::knob
