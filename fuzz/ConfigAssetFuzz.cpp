// Configuration assets of every registered asset type through their field
// tables and rules. First byte picks the type; the rest is the file.
#include <algorithm>
#include <exception>
#include <vector>

#include "FuzzSupport.hpp"
#include "ToolTypes.hpp"
#include <nlohmann/json.hpp>

#include "engine_data/Assets.hpp"
#include "engine_data/Types.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<const engine::TypeInfo*> assets = [] {
        engine::Log::SetEnabled(false);
        longshot_tools::RegisterContentTypes();
        engine::Paths::SetContentRoots({fuzz::Scratch() / "content", LS_CONTENT_DIR});
        std::vector<const engine::TypeInfo*> out;
        for (const engine::TypeInfo* t : engine::TypeRegistry::Get().All())
            if (t->kind == engine::TypeKind::Asset && t->createAsset) out.push_back(t);
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
        return out;
    }();
    if (size == 0 || assets.empty()) return 0;
    const engine::TypeInfo* type = assets[data[0] % assets.size()];
    fuzz::WriteFile(fuzz::Scratch() / "content/Fuzz/Config.json", fuzz::Text(data + 1, size - 1));
    engine::Assets::Evict("Fuzz/Config");
    try {
        // The type the file names, as the game looks it up; else the first byte's choice.
        auto json = engine::Assets::LoadJson("Fuzz/Config");
        if (json && json->is_object() && json->contains("type") && (*json)["type"].is_string())
            if (const engine::TypeInfo* named = engine::TypeRegistry::Get().Find((*json)["type"].get<std::string>());
                named && named->kind == engine::TypeKind::Asset && named->createAsset)
                type = named;
        engine::Assets::LoadConfigRaw("Fuzz/Config", type->type);
    } catch (const std::exception& e) {
        fuzz::Refused(e);
    }
    engine::Assets::Evict("Fuzz/Config");
    return 0;
}
