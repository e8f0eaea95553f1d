#include "controls/TimeKnobRenderer.h"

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
} // namespace
