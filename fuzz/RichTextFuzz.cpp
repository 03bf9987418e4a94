// Rich-text markup: split into styled runs whose texts add up to no more than
// the input.
#include "FuzzSupport.hpp"
#include "engine_ui/Graphics.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::TextRun base;
    base.size = 30;
    const auto text = fuzz::Text(data, size);
    std::size_t total = 0;
    for (const auto& run : engine::ParseRichText(text, base)) {
        total += run.text.size();
        if (!(run.size > 0)) __builtin_trap();
    }
    if (total > size) __builtin_trap();
    return 0;
}
