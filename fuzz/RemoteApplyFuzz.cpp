// Typed remote values applied into the remote-marked fields of every
// registered configuration: a value is applied whole or refused, and a refused
// value leaves the field as it was. First byte picks the field and the form.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSupport.hpp"
#include "ToolTypes.hpp"
#include "engine_data/Register.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "modules_remote_settings/RemoteValue.hpp"

namespace {
struct Target {
    const engine::TypeInfo* type;
    const engine::FieldInfo* field;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<Target> targets = [] {
        engine::Log::SetEnabled(false);
        longshot_tools::RegisterContentTypes();
        engine::Paths::SetContentRoots({LS_CONTENT_DIR});
        std::vector<Target> out;
        for (const engine::TypeInfo* t : engine::TypeRegistry::Get().All())
            if (t->kind == engine::TypeKind::Asset && t->createAsset)
                for (const engine::FieldInfo& f : t->fields)
                    if (f.FindMark(modules::kRemoteMark)) out.push_back({t, &f});
        std::sort(out.begin(), out.end(), [](const Target& a, const Target& b) {
            return a.type->name + "." + a.field->name < b.type->name + "." + b.field->name;
        });
        return out;
    }();
    if (size == 0 || targets.empty()) return 0;
    const Target& target = targets[(data[0] >> 2) % targets.size()];
    const std::string text(fuzz::Text(data + 1, size - 1));
    modules::RemoteValue value;
    switch (data[0] & 3) {
        case 0: value = text; break;
        case 1: value = static_cast<std::int64_t>(std::strtoll(text.c_str(), nullptr, 10)); break;
        case 2: value = std::strtod(text.c_str(), nullptr); break;
        default: value = !text.empty() && (text[0] & 1); break;
    }
    value = modules::ConvertRemoteValue(modules::ValueTypeOf(*target.field), value);
    auto object = target.type->createAsset();
    const nlohmann::json before = engine::GetField(*target.type, *target.field, object.get());
    if (modules::CheckRemoteValue(*target.type, *target.field, object.get(), value)) {
        // Refused: nothing may have changed.
        if (engine::GetField(*target.type, *target.field, object.get()) != before) std::abort();
    } else {
        // Checked fine, so applying it must succeed.
        if (modules::ApplyRemoteValue(*target.type, *target.field, object.get(), value)) std::abort();
    }
    (void)modules::CurrentRemoteValue(*target.type, *target.field, object.get());
    return 0;
}
