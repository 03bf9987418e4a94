// Pictures: decoded within the size limits or refused.
#include <exception>

#include "FuzzSupport.hpp"
#include "engine_data/Assets.hpp"
#include "engine_data/Types.hpp"

// Decodes the input as a picture; a ContentError is an accepted refusal, while other exceptions
// escape.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto image = engine::Assets::DecodeImage(fuzz::Text(data, size), "Fuzz.png");
        // Widened before multiplying so the product can't overflow int; 2 x 3 needs 24 elements.
        if (static_cast<long long>(image->width) * image->height * 4 != static_cast<long long>(image->pixels.size()))
            __builtin_trap();
    } catch (const engine::ContentError&) {
    }
    return 0;
}
