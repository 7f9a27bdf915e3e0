// The catalogue of templates and transitions, and every template's sample drawn on pixels.
#include "../Canvas/CanvasTestSupport.h"
#include "GraphicsKit/BuiltIn/BuiltInCatalog.h"
#include "RendererTestSupport.h"

#include <gtest/gtest.h>

using namespace GraphicsKit;

TEST(BuiltInCatalog, LookupsAndLists) {
    EXPECT_FALSE(BuiltInCatalog::template_("Panel"));
    EXPECT_FALSE(BuiltInCatalog::template_(""));
    EXPECT_FALSE(BuiltInCatalog::template_("lower third"));
    ASSERT_TRUE(BuiltInCatalog::template_("lower-third"));
    EXPECT_FALSE(BuiltInCatalog::template_("lower-third")->scene);
    EXPECT_EQ(BuiltInCatalog::template_("panel")->label, "Chapter panel");
    const auto* brandPanel = BuiltInCatalog::transition("panel");
    ASSERT_TRUE(brandPanel);
    EXPECT_EQ(brandPanel->label, "Brand panel");
    EXPECT_EQ(brandPanel->seconds, 1.0);
    EXPECT_EQ(brandPanel->group, DodedaZid::TransitionKind::Group::cover);
    EXPECT_EQ(BuiltInCatalog::transition("cut")->seconds, 0);
    const auto* thumbnail = BuiltInCatalog::template_("thumbnail");
    EXPECT_TRUE(thumbnail->fields.empty());
    EXPECT_FALSE(thumbnail->overlay);
    EXPECT_FALSE(DodedaZid::parseTransitionKindGroup("Quiet"));

    std::vector<std::string> ids;
    for (const auto& entry : BuiltInCatalog::templates())
        ids.push_back(entry.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"panel", "title", "end", "lower-third", "list", "logos", "thumbnail"}));
    ids.clear();
    for (const auto& entry : BuiltInCatalog::transitions())
        ids.push_back(entry.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"cut", "fade", "dip", "panel"}));
    EXPECT_EQ(BuiltInCatalog::transitions()[3], *brandPanel);
    EXPECT_EQ(BuiltInCatalog::backgrounds(), (std::vector<std::string>{"brand", "color", "image"}));
    EXPECT_EQ(BuiltInCatalog::nativeOnly(), (std::set<std::string>{"thumbnail"}));

    // Samples and help as people and agents read them.
    EXPECT_EQ(BuiltInCatalog::template_("panel")->sample.heading, "01 \u00b7 Create");
    EXPECT_EQ(BuiltInCatalog::template_("end")->sample.lines, (std::vector<std::string>{"You\u2019re ready", "to create"}));
    EXPECT_EQ(BuiltInCatalog::template_("end")->sample.url, "example.com");
    EXPECT_EQ(BuiltInCatalog::template_("list")->sample.items->size(), 3u);
    const auto& logos = BuiltInCatalog::template_("logos")->sample;
    EXPECT_EQ((*(*logos.rows)[0].items)[0].color, "#E34F26");
    EXPECT_EQ(logos.title, "Just HTML & CSS");
    EXPECT_EQ(BuiltInCatalog::template_("thumbnail")->help.substr(0, 49), "Opens the video with the tutorial's thumbnail com");
    EXPECT_NE(BuiltInCatalog::template_("logos")->help.find("24 \u00d7 24"), std::string::npos);
    for (const auto& entry : BuiltInCatalog::templates()) {
        EXPECT_EQ(entry.sample.template_, entry.id);
        EXPECT_FALSE(entry.help.empty());
    }
}

// Each template's sample over a flat frame: something of the graphic shows halfway, the
// frame is the same when drawn again, and the canvas is left as it was.
TEST(BuiltInCatalog, EveryTemplateSampleDraws) {
    BuiltInRenderer renderer(RendererTests::plainKit(), BrandImages{});
    const BrandColor ground(12, 200, 90, 1);
    for (const auto& entry : BuiltInCatalog::templates()) {
        const Graphic& sample = entry.sample;
        const auto draw = [&](double t) {
            CoreGraphicsCanvas canvas(480, 270);
            canvas.reset(ground);
            renderer.drawGraphic(sample, t, std::nullopt, canvas);
            EXPECT_TRUE(canvas.stack.empty());
            EXPECT_EQ(canvas.globalAlpha(), 1);
            return CanvasTests::decoded(canvas);
        };
        if (BuiltInCatalog::nativeOnly().contains(entry.id)) {
            EXPECT_THROW(draw(1), GraphicsError) << entry.id;
            continue;
        }
        const auto blank = draw(-1);
        const auto half = draw(entry.seconds / 2);
        const int changed = CanvasTests::differences(blank, half, 8);
        EXPECT_GT(changed, 480 * 270 / 100) << entry.id;
        EXPECT_EQ(CanvasTests::differences(half, draw(entry.seconds / 2), 0), 0) << entry.id;
        // The text colour of the kit is on the frame (the heading, a line or a name).
        const CanvasTests::Pixel ink{16, 16, 16, 255};
        bool found = false;
        for (int y = 0; y < 270 && !found; ++y)
            for (int x = 0; x < 480 && !found; ++x)
                found = CanvasTests::near(CanvasTests::pixelAt(half, x, y), ink, 24);
        EXPECT_TRUE(found) << entry.id;
    }
}
