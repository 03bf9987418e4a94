// Pointer scripts (--script): refused with a message, never a crash.
#include "FuzzSupport.hpp"
#include "Script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::Scratch() / "script.json";
    fuzz::WriteFile(file, fuzz::Text(data, size));
    std::string error;
    auto script = longshot::LoadScript(file.string(), error);
    if (!script && error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
}
