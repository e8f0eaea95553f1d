#include "controls/knobframes/TimeKnobRenderer.h"
#include "controls/knobframes/TimeKnobSinglePrecision.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace
{
using namespace varevid::knob;

/** The first frame (by index) whose pixels differ between two banks, or -1. */
int firstDifferingFrame (const FrameBank& a, const FrameBank& b)
{
    for (size_t k = 0; k < a.frames.size(); ++k)
    {
        const juce::Image::BitmapData da (a.frames[k], juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b.frames[k], juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.frames[k].getHeight(); ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y),
                             (size_t) (a.frames[k].getWidth() * da.pixelStride)) != 0)
                return (int) k;
    }
    return -1;
}

// The fast shading decides most pixels in single precision, trusting a bound on its error; any
// pixel where the bound is too tight shows up here as a frame that differs from the double-precision
// shading. Both single-precision routes are checked (where the processor has AVX2, fast takes it and
// fastWithoutAvx2 the SSE2 one). The sizes include the one the editor asks for and an odd one.
TEST (TimeKnobShading, FastShadingGivesExactlyTheDoublePrecisionFrames)
{
    const std::pair<TimeKnobShading, const char*> routes[] = {
        { TimeKnobShading::fast, "fast" }, { TimeKnobShading::fastWithoutAvx2, "fastWithoutAvx2" }
    };
    for (const auto size : { 256, 97 })
    {
        const auto exact = renderTimeKnobBank (size, 2, TimeKnobShading::doublePrecision);
        for (const auto& [shading, name] : routes)
        {
            SCOPED_TRACE (testing::Message() << name << " at " << size);
            const auto fast = renderTimeKnobBank (size, 2, shading);
            ASSERT_EQ (fast.frames.size(), exact.frames.size());
            EXPECT_EQ (firstDifferingFrame (fast, exact), -1);
        }
    }
}

// certainBytes must accept a value only where every mean value within the bound makes the same
// bytes in double precision; the values that matter lie next to a byte's edge, in any channel, so
// those are swept, a little beyond the margin asked for on either side. The bytes only ever grow
// with the value, so the two ends of the bound's range stand for all of it.
TEST (TimeKnobShading, CertainBytesHoldForEveryValueWithinTheBound)
{
#if VAREVID_KNOB_SSE2
    using namespace timeknob;
    const auto bytesOf = [] (double value)
    {
        const auto pixel = pixelOf (4.0 * value, 4);
        uint32_t bytes = 0;
        std::memcpy (&bytes, &pixel, sizeof (bytes));
        return bytes;
    };

    for (const auto bound : { 0.0f, 7.0e-7f, 1.0e-5f })
    {
        SCOPED_TRACE (testing::Message() << "bound " << bound);
        int accepted = 0, wrong = 0;
        for (const auto share : { 0.995, 1.0, 0.94 })
        {
            for (int edge = 1; edge < 256; ++edge)
            {
                // Where t = 255 share a + 0.5 crosses edge, and the margin around it in a.
                const auto atEdge = (edge - 0.5) / (255.0 * share);
                const auto reach = 2.0 * byteMargin (bound) / (255.0 * share);
                for (int step = -100; step <= 100; ++step)
                {
                    const auto value = (float) (atEdge + reach * step / 100.0);
                    uint32_t bytes = 0;
                    if (!certainBytes (value, bound, bytes))
                        continue;
                    ++accepted;
                    for (const auto end : { (double) value - bound, (double) value + bound })
                        if (bytesOf (end) != bytes)
                            ++wrong;
                }
            }
        }
        EXPECT_EQ (wrong, 0);
        EXPECT_GT (accepted, 0);
    }
#else
    GTEST_SKIP() << "single-precision shading needs SSE2";
#endif
}
} // namespace
