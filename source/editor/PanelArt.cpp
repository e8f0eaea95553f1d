/*
 * Builds the artwork set from its sources: the two photographs are loaded in parallel, then the
 * logo is built and the wordmark's outline is carved with the panel texture. embedded keeps one
 * finished set, while buildEmbedded makes a new one on each call.
 */
#include "editor/PanelArt.h"

#include <array>
#include <utility>

#include "controls/knobframes/KnobFrameBank.h"
#include "controls/knobframes/ParallelFor.h"
#include "editor/PanelBackground.h"
#include "editor/Wordmark.h"

namespace
{
// The two large photographs decode side by side on the knob banks' workers; the text
// sources are read here, on the calling thread.
LogoSources decodedEmbeddedSources()
{
    using kelvo::theme::Graphic;
    auto sources = LogoSources::embeddedWithoutPhotos();
    const std::array<std::pair<Graphic, juce::Image*>, 2> photos{
        { { Graphic::panelTexture, &sources.panelTexture }, { Graphic::logoCarvedAmber, &sources.emblem } }
    };
    // Each index writes to its own member of sources. The lambda refers to locals, so parallelFor
    // has to finish every job before it returns.
    varevid::knob::parallelFor ((int) photos.size(), varevid::knob::defaultRenderThreads(),
                                [&] (int i, int) {
                                    *photos[(size_t) i].second =
                                        kelvo::theme::loadImage (photos[(size_t) i].first);
                                });
    return sources;
}
} // namespace

std::shared_ptr<const PanelArt> PanelArt::build (const LogoSources& sources)
{
    auto art = std::make_shared<PanelArt>();
    art->panelTexture = sources.panelTexture;
    art->logo = buildLogoArt (sources);
    renderCarvedLayer (art->carvedWordmark, wordmark::placedOutline(), sources.panelTexture,
                       PanelBackground::panelBounds.toFloat(), true);
    return art;
}

std::shared_ptr<const PanelArt> PanelArt::embedded()
{
    // Initialising a local static runs once, and threads that arrive meanwhile wait for it.
    static const auto art = buildEmbedded();
    return art;
}

std::shared_ptr<const PanelArt> PanelArt::buildEmbedded()
{
    return build (decodedEmbeddedSources());
}
