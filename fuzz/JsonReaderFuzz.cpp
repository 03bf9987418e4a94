// The fast JSON reader against nlohmann's parse on the same bytes: whatever the fast
// reader takes, nlohmann takes too and builds the same value (same number kinds, same
// digits, same duplicate-key winner). The fast reader may refuse anything; its caller
// then falls back to nlohmann, so a refusal is never wrong, only slower.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine_data/JsonReader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json fast;
    if (!engine::ReadJsonFast(text, fast, 64)) return 0;
    const nlohmann::json slow = nlohmann::json::parse(text, nullptr, false);
    if (slow.is_discarded()) {
        std::cerr << "the fast reader took what nlohmann refuses\n";
        std::abort();
    }
    // dump() tells 1 from 1.0 and -0.0 from 0, which == does not.
    if (fast.dump() != slow.dump()) {
        std::cerr << "the fast reader built another value:\n" << fast.dump() << "\n" << slow.dump() << "\n";
        std::abort();
    }
    // What the engine's own entry point returns is the same value too.
    if (engine::ReadJson(text).dump() != slow.dump()) std::abort();
    return 0;
}
