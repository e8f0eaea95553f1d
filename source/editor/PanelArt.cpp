#include "editor/PanelArt.h"

#include "editor/PanelBackground.h"
#include "editor/Wordmark.h"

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
    static const auto art =
        build (LogoSources::embedded (kelvo::theme::loadImage (kelvo::theme::Graphic::panelTexture)));
    return art;
}
