#include "GraphicsKit/Brand/BrandDesign.h"

namespace GraphicsKit {

namespace {

struct DesignEntry {
    std::string_view name;
    std::string_view summary;
};

// In the order of allBrandDesigns.
constexpr DesignEntry designs[] = {
    {"editorial", "a printed journal: warm paper with drifting light, a thick-and-thin masthead rule, letter-spaced capitals, a large serif title rising line by line, one vermilion (accent) square and ribbon; fades between scenes"},
    {"signal", "a broadcast control room: near black with registration crosses and an acid (accent) slab ruled like an instrument with the background logo, a level meter and a running timecode, condensed capitals scanned on by an acid bar, headings in an outlined acid box; quick lateral slides; stripes between scenes"},
    {"nocturne", "a calm night sky in a fine rounded frame: lavender light (the accent) and stars, fine orbit rings round the background logo with slowly travelling planets, letter-spaced headings over a short rule; slow fade and rise; fades between scenes"},
    {"bloom", "peach paper with an oversized coral (accent) disc and a lilac (secondary) blob that breathe, a cream (main colour) field with very round corners, lilac heading stickers and numbered pills; gentle scale and rise; circles open between scenes"},
    {"aurora", "drifting fields of light (the gradient's stops and the accent) on deep night, frosted glass, centred luminous titles; blurs between scenes"},
    {"brutal", "neo-brutalism: flat main-colour blocks with thick text-colour outlines and hard shadows, stickers on dotted paper; pops in with overshoot; stripes between scenes"},
    {"swiss", "International Typographic Style: column grid, one accent square, very large tight titles rising out of their slots; columns fall between scenes"},
    {"terminal", "a code editor window: titles typed after a prompt with a blinking cursor, headings as comments, lists as passing checks; a soft wipe between scenes"},
    {"blueprint", "a technical drawing: blueprint grid and border, the background logo drawn as a part, dimension lines under titles; a soft wipe between scenes"},
    {"riso", "two-ink risograph: secondary and accent overprint on toothy paper, halftones, a misregistered copy that slides into register; halftone dots between scenes"},
    {"noir", "a film title sequence: spotlight, grain and a gold (accent) frame, centred serif titles whose letters close up; a letterbox closes and opens between scenes"},
    {"synthwave", "an 80s sunset: striped sun, neon grid (the transition edge colour) scrolling, chrome capitals that flicker on; neon-edged stripes between scenes"},
    {"clarity", "a calm product page: white cards with soft shadows floating beside a large tight title, an accent chip; fades between scenes"},
    {"chalk", "a classroom board: slate, wooden frame and tray, doodles, titles written on in worn chalk, yellow (accent) ticks; a soft wipe between scenes"},
    {"bramel", "a desert at dusk: a low sun (accent), dunes and the background logo as a saguaro on the brand gradient, capitals on solid boxes (primary) that open from the left, a slanted panel with an accent edge; cuts between scenes"},
    {"fernhale", "Fernhale's look: the brand gradient with faceted light and the background logo, capitals on solid boxes (primary) that open from the left, a slanted panel with an accent edge; cuts between scenes"},
};

} // namespace

std::string_view toString(BrandDesign design) { return designs[static_cast<int>(design)].name; }

std::optional<BrandDesign> parseBrandDesign(std::string_view name) {
    for (auto design : allBrandDesigns)
        if (toString(design) == name)
            return design;
    return std::nullopt;
}

std::string_view summary(BrandDesign design) { return designs[static_cast<int>(design)].summary; }

} // namespace GraphicsKit
