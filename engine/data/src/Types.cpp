/*
 * Keeps a process-wide registry of type descriptions and uses them to move field values between
 * objects and JSON. LoadFields and SaveFields walk a TypeInfo's fields and leave each value to
 * that field's own load and save, while TrySetField and GetField do the same for a single field.
 * The context's field path is kept up to date on the way down, so a failure names the exact spot.
 * Bound calls in a SceneEvent look their component type up in the registry, so that type has to be
 * registered before the event is loaded.
 */
#include <algorithm>

#include "engine_data/Register.hpp"

namespace engine {

namespace {
// Empty object and field parts are left out, but a missing file is still shown. File "a.json",
// object "x" and field "speed" give: a.json: object "x": field "speed": problem.
std::string Describe(const std::string& file, const std::string& object, const std::string& field, const std::string& problem) {
    std::string out = file.empty() ? std::string("<no file>") : file;
    if (!object.empty()) out += ": object \"" + object + "\"";
    if (!field.empty()) out += ": field \"" + field + "\"";
    return out + ": " + problem;
}
}  // namespace

// The base class is initialised first, so Describe reads the four strings before the member
// initialisers move them away.
ContentError::ContentError(std::string file, std::string object, std::string field, std::string problem)
    : std::runtime_error(Describe(file, object, field, problem)),
      _file(std::move(file)),
      _object(std::move(object)),
      _field(std::move(field)),
      _problem(std::move(problem)) {}

// The pointer refers into marks, so it lasts only as long as that list is left unchanged. A key
// that is not there gives null.
const FieldMark* FieldInfo::FindMark(const std::string& key) const {
    for (const auto& m : marks)
        if (m.key == key) return &m;
    return nullptr;
}

const FieldInfo* TypeInfo::FindField(const std::string& field) const {
    // Last one wins, so a derived type may redefine a base field.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (it->name == field) return &*it;
    return nullptr;
}

// Searches from the back like FindField, so an operation added later under the same name hides the
// earlier one.
const OperationInfo* TypeInfo::FindOperation(const std::string& name) const {
    for (auto it = operations.rbegin(); it != operations.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

// Registers a type, or overwrites the first entry that shares its name or its type. Overwriting
// assigns into the existing TypeInfo, so pointers handed out earlier stay valid and see the new
// content.
TypeInfo& TypeRegistry::Add(TypeInfo info) {
    // The indexes say whether a type of that name or type is there at all (three hundred
    // types register at every start: a walk comparing each one's type was a string compare
    // per pair); only a replacement looks for the first such entry.
    if (_byName.count(info.name) || _byType.count(info.type))
        for (auto& t : _types)
            if (t->name == info.name || t->type == info.type) {
                *t = std::move(info);
                // Without this the old name or type would still lead to the entry, and the new one
                // would not be found.
                Index();  // a replacement may change a name or a type: rare, index again
                return *t;
            }
    _types.push_back(std::make_unique<TypeInfo>(std::move(info)));
    const TypeInfo* added = _types.back().get();
    _byName.emplace(added->name, added);  // an earlier type of the same name or type stays first
    _byType.emplace(added->type, added);
    return *_types.back();
}

// emplace does not overwrite, so when two entries share a name or type the earlier one in _types
// is the one found, the same rule Add follows.
void TypeRegistry::Index() {
    _byName.clear();
    _byType.clear();
    for (const auto& t : _types) {
        _byName.emplace(t->name, t.get());
        _byType.emplace(t->type, t.get());
    }
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = _byName.find(name);
    return it == _byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = _byType.find(type);
    return it == _byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (const auto& t : _types) out.push_back(t.get());
    return out;
}

// Only keys present in the JSON are loaded; fields it does not mention keep the value the object
// already has. The key "type", keys starting with an underscore and the caller's skip key are
// passed over. The code relies on ctx.Fail not returning, as f is used right after the check for
// an unknown field.
void LoadFields(const TypeInfo& type, void* object, const Json& json, LoadContext& ctx, std::string_view skip) {
    if (!json.is_object()) ctx.Fail(std::string("expected an object of type ") + type.name);
    // Nested objects extend the path: an outer field "body" and a key "mass" give "body.mass". The
    // outer path is put back at the end so the caller can go on using it.
    std::string outerField = ctx.field;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type" || (!key.empty() && key[0] == '_') || (!skip.empty() && key == skip)) continue;
        const FieldInfo* f = type.FindField(key);
        // Spelled into the context's own text: no new string per field.
        if (outerField.empty())
            ctx.field.assign(key);
        else
            ctx.field.assign(outerField).append(".").append(key);
        if (!f) ctx.Fail("unknown field of " + type.name);
        f->load(object, it.value(), ctx);
        // Validation looks at the object, not the JSON, so the value has to be loaded first.
        if (f->validate)
            if (auto problem = f->validate(object)) ctx.Fail(*problem);
    }
    ctx.field = outerField;
    // Runs once all fields are in place, so it can rely on several of them together. A failed load
    // does not get here.
    if (type.afterLoad) type.afterLoad(object);
}

// Anything in out that is not an object is replaced by an empty one, while other keys of an
// existing object are kept. Fields are written in order, so of two with the same name the derived
// type's later one remains, matching FindField.
void SaveFields(const TypeInfo& type, const void* object, Json& out, SaveContext& ctx) {
    if (!out.is_object()) out = Json::object();
    for (const FieldInfo& f : type.fields) {
        Json v;
        f.save(object, v, ctx);
        out[f.name] = std::move(v);
    }
}

// Returns nothing on success, or the problem as text. Errors thrown by the field's load are turned
// into that text and do not reach the caller.
std::optional<std::string> TrySetField(const TypeInfo& type, const FieldInfo& field, void* object, const Json& value) {
    // Save the old value so a failed rule can put it back.
    SaveContext save;
    Json old;
    field.save(object, old, save);
    LoadContext ctx;
    ctx.object = type.name;
    ctx.field = field.name;
    try {
        field.load(object, value, ctx);
    } catch (const ContentError& e) {
        return e.Problem();
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    if (field.validate)
        if (auto problem = field.validate(object)) {
            // An error while putting the old value back is swallowed, so the caller still gets the
            // rule's message.
            try {
                field.load(object, old, ctx);
            } catch (...) {
            }
            return problem;
        }
    return std::nullopt;
}

Json GetField(const TypeInfo&, const FieldInfo& field, const void* object) {
    SaveContext ctx;
    Json out;
    field.save(object, out, ctx);
    return out;
}

void Codec<Color>::Load(Color& v, const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
        auto c = Color::FromHex(j.get<std::string>());
        if (!c) ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        v = *c;
        return;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha starts at 1, so a three-number array is opaque: [1, 0.5, 0] becomes (1, 0.5, 0,
        // 1).
        float f[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) ctx.Fail("expected numbers in the colour");
            f[i] = detail::LoadReal<float>(j[i], ctx);
        }
        v = Color{f[0], f[1], f[2], f[3]};
        return;
    }
    ctx.Fail("expected a colour \"#RRGGBB\" or [r, g, b, a]");
}

// Calls are gathered in a local list and moved into v only once every entry has passed, so a
// failure leaves the event's earlier calls in place. Null clears the event.
void Codec<SceneEvent>::Load(SceneEvent& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v.calls.clear();
        return;
    }
    if (!j.is_array()) ctx.Fail(std::string("expected a list of bound calls, got ") + j.type_name());
    const std::string field = ctx.field;
    std::vector<SceneEvent::Call> calls;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& e = j[i];
        // Paths carry the index: the second entry's operation in field "onClick" is reported as
        // "onClick[1].call".
        const std::string at = field + "[" + std::to_string(i) + "]";
        ctx.field = at;
        if (!e.is_object()) ctx.Fail("expected {\"target\", \"component\", \"call\"}");
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "target" && it.key() != "component" && it.key() != "call" && it.key()[0] != '_') {
                ctx.field = at + "." + it.key();
                ctx.Fail("unknown key of a bound call");
            }
        // Sets the path before checking, so a missing, non-text or empty value is reported under
        // its own key.
        auto text = [&](const char* key) {
            ctx.field = at + "." + key;
            auto it = e.find(key);
            if (it == e.end() || !it->is_string() || it->get<std::string>().empty()) ctx.Fail("missing text");
            return it->get<std::string>();
        };
        std::string id = text("target");
        std::string typeName = text("component");
        std::string op = text("call");
        ctx.field = at + ".component";
        const TypeInfo* type = TypeRegistry::Get().Find(typeName);
        if (!type || type->kind != TypeKind::Component) ctx.Fail("unknown component type \"" + typeName + "\"");
        ctx.field = at + ".call";
        const OperationInfo* operation = type->FindOperation(op);
        if (!operation) ctx.Fail(typeName + " has no operation \"" + op + "\"");
        ctx.field = at + ".target";
        if (!ctx.resolveObject) ctx.Fail("references are not allowed here");
        GameObject* go = ctx.resolveObject(id);
        if (!go) ctx.Fail("no object with id \"" + id + "\"");
        Component* target = nullptr;
        // The first matching component in the object's list is bound; further ones of the same
        // type cannot be reached this way.
        for (const auto& c : go->Components())
            if (type->isInstance && type->isInstance(c.get())) {
                target = c.get();
                break;
            }
        if (!target) ctx.Fail("object \"" + id + "\" has no " + typeName);
        // The operation's callable is stored beside its name: the name is what Save writes back.
        calls.push_back({Ref<Component>(target), typeName, op, operation->call});
    }
    ctx.field = field;
    v.calls = std::move(calls);
}

void Codec<SceneEvent>::Save(const SceneEvent& v, Json& j, SaveContext& ctx) {
    j = Json::array();
    for (const auto& c : v.calls) {
        Component* t = c.target.Get();
        // Calls whose target is gone, or whose object has no id, are dropped, so the saved list
        // can be shorter than v.calls. With no objectId in the context the result is an empty
        // array.
        if (!t || !ctx.objectId) continue;
        std::string id = ctx.objectId(t->gameObject());
        if (id.empty()) continue;
        j.push_back(Json{{"target", id}, {"component", c.component}, {"call", c.operation}});
    }
}

// Null and an empty path stand for each other in Load and Save, so an unset reference survives a
// round trip. The path is checked before v is touched.
void Codec<TemplateRef>::Load(TemplateRef& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v.path.clear();
        return;
    }
    if (!j.is_string()) ctx.Fail("expected a template path");
    std::string path = j.get<std::string>();
    if (!Assets::IsSafePath(path)) ctx.Fail("unsafe template path \"" + path + "\"");
    v.path = path;
}

void Codec<TemplateRef>::Save(const TemplateRef& v, Json& j, SaveContext&) {
    if (v.path.empty())
        j = nullptr;
    else
        j = v.path;
}

}  // namespace engine
