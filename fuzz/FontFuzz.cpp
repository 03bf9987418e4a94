// Font files: checked, then loaded, measured and rasterised, or refused.
#include <cstdlib>
#include <iostream>
#include <vector>

#include "FuzzSupport.hpp"
#include "engine_platform/Log.h"
#include "engine_ui/Graphics.hpp"

// Feeds the input to the font loader as one font file; a refusal ends the run, and a font that
// loads must survive advance, kerning and glyph requests at two sizes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The comma expression yields true, so logging is switched off once, on the first input.
    static const bool quiet = (engine::Log::SetEnabled(false), true);
    (void)quiet;
    if (std::getenv("LS_FUZZ_VERBOSE")) {
        engine::FontCheck check = engine::Font::Check(data, size);
        std::cerr << (check.ok ? "ok" : "refused: " + check.problem) << (check.kernUsable ? "" : ", kern unused")
                  << (check.gposUsable ? "" : ", GPOS unused") << "\n";
    }
    engine::Font font;
    if (!font.LoadData(std::vector<unsigned char>(data, data + size), {}, "fuzz")) return 0;
    // Runs from ASCII to 0x10FFFF, the last Unicode code point, to include characters few fonts
    // map.
    const char32_t text[] = {U'A', U'V', U'g', U'\u00e9', U'\u20ac', U'\U0001F600', 0x10FFFF};
    for (float px : {12.0f, 64.0f})
        for (char32_t c : text) {
            (void)font.Advance(c, px, false);
            (void)font.Kerning(U'A', c, px, true);
            (void)font.GetGlyph(c, px, false);
        }
    (void)font.LineHeight(20, false);
    return 0;
}
