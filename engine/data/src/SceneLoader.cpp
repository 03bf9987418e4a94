/*
 * Builds live game objects from JSON scenes and templates, and copies an object tree by writing it
 * to JSON and building it again. A load has two passes: CreateObject makes the objects and
 * components while filling the id tables, then LoadPending reads the component fields, so a field
 * can name an object that comes later in the file. The state of one load sits in a Build, whose
 * scopes and JSON must live until the second pass ends. LoadSceneFile, Instantiate and Clone run
 * both passes inside Guarded. Bad content ends a load by throwing ContentError.
 */
#include <map>

#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_data/Register.hpp"
#include "engine_platform/Log.h"

namespace engine {

namespace {

// Ids are local to a file and to each template instance.
struct Scope {
    std::string file;
    std::map<std::string, GameObject*> ids;
    std::map<std::string, Ref<GameObject>>* external = nullptr;  // clone: refs out of the copied tree
    // The scope's own ids win over the external ones; an id found in neither table gives null.
    GameObject* Resolve(const std::string& id) const {
        if (auto it = ids.find(id); it != ids.end()) return it->second;
        if (external)
            if (auto it = external->find(id); it != external->end()) return it->second.Get();
        return nullptr;
    }
};

// A component waiting for its fields. Component, JSON and scope are bare pointers, so their
// targets must outlive LoadPending. The name is copied when queued: a template's component keeps
// the template's name in messages even if the instance is renamed afterwards.
struct Pending {
    Component* component;
    const TypeInfo* type;
    const Json* json;
    const Scope* scope;
    std::string objectName;
};

// Scopes are held by unique_ptr so that their addresses stay put when the vector grows, as Pending
// points at them. keepAlive holds a share of each template's JSON for the same reason: pending
// items point into it.
struct Build {
    std::vector<std::unique_ptr<Scope>> scopes;
    std::vector<Pending> pending;
    std::vector<std::shared_ptr<const Json>> keepAlive;
    int depth = 0;
    int objects = 0;  // made by this load, templates included
};

// A missing key leaves its value alone. That lets an instance run this a second time over what its
// template set and change just the keys it gives.
void ApplyPlacement(GameObject* go, const Json& j, const Scope& scope) {
    LoadContext ctx;
    ctx.file = scope.file;
    ctx.object = go->Name();
    Transform* t = go->transform();
    if (auto it = j.find("position"); it != j.end()) {
        Vec3 p;
        // Set before the read, here and below, so that a failure names the right key.
        ctx.field = "position";
        Codec<Vec3>::Load(p, *it, ctx);
        t->SetLocalPosition(p);
    }
    if (auto it = j.find("rotation"); it != j.end()) {
        Quat q;
        ctx.field = "rotation";
        Codec<Quat>::Load(q, *it, ctx);
        t->SetLocalRotation(q);
    }
    if (auto it = j.find("scale"); it != j.end()) {
        Vec3 s;
        ctx.field = "scale";
        // A scale may be a single number, handed to Vec3's one-argument constructor, or a full
        // vector.
        if (it->is_number()) {
            float f = detail::LoadReal<float>(*it, ctx);
            s = Vec3(f);
        } else {
            Codec<Vec3>::Load(s, *it, ctx);
        }
        t->SetLocalScale(s);
    }
    if (auto it = j.find("tag"); it != j.end()) {
        ctx.field = "tag";
        Codec<std::string>::Load(go->tag, *it, ctx);
    }
    if (auto it = j.find("layer"); it != j.end()) {
        ctx.field = "layer";
        int layer = 0;
        Codec<int>::Load(layer, *it, ctx);
        if (layer < 0 || layer > 31) ctx.Fail("layer must be 0..31");
        go->layer = layer;
    }
    if (auto it = j.find("name"); it != j.end() && it->is_string()) go->SetName(it->get<std::string>());
}

GameObject* CreateObject(const Json& j, Transform* parent, Scope& scope, Build& build);

// Gives an empty text for a missing or non-text name, so error messages can use it before the
// object exists.
std::string NameOf(const Json& j) {
    auto it = j.find("name");
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void AddComponents(GameObject* go, const Json& list, const Scope& scope, Build& build) {
    if (!list.is_array()) throw ContentError(scope.file, go->Name(), "components", "expected a list");
    // The field's name is only made for a message: five hundred objects are read at every start.
    auto field = [](std::size_t i) { return "components[" + std::to_string(i) + "]"; };
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& cj = list[i];
        // For an entry that isn't an object this is just end(); the test below checks is_object
        // first and so doesn't read through it.
        auto typeIt = cj.is_object() ? cj.find("type") : cj.end();
        if (!cj.is_object() || typeIt == cj.end() || !typeIt->is_string())
            throw ContentError(scope.file, go->Name(), field(i), "a component needs a \"type\"");
        const std::string& typeName = typeIt->get_ref<const std::string&>();
        // The object already has its transform, which ApplyPlacement fills from the object's own
        // keys.
        if (typeName == "Transform") continue;
        const TypeInfo* type = TypeRegistry::Get().Find(typeName);
        if (!type || type->kind != TypeKind::Component || !type->createComponent)
            throw ContentError(scope.file, go->Name(), field(i) + ".type", "unknown component type \"" + typeName + "\"");
        Component* c = go->AddComponentRaw(type->createComponent());
        if (auto e = cj.find("enabled"); e != cj.end() && e->is_boolean()) c->SetEnabled(e->get<bool>());
        // The fields wait, because the ids they name may not be known yet. The entry is stored by
        // address, so the list must stay alive and unchanged until LoadPending is done.
        build.pending.push_back({c, type, &cj, &scope, go->Name()});
    }
}

// Applies an instance's overrides of template components: {"TypeName": {fields}}.
void AddOverrides(GameObject* go, const Json& overrides, const Scope& scope, Build& build) {
    if (!overrides.is_object()) throw ContentError(scope.file, go->Name(), "overrides", "expected an object");
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        // An unknown type name leaves target null and so ends in the same error as a component the
        // template lacks.
        const TypeInfo* type = TypeRegistry::Get().Find(it.key());
        Component* target = nullptr;
        if (type)
            for (const auto& c : go->Components())
                if (std::type_index(typeid(*c)) == type->type) {
                    // The first match wins: with two components of this type, just the first gets
                    // the overrides. The test is on the exact class, so a derived one doesn't
                    // match.
                    target = c.get();
                    break;
                }
        if (!target)
            throw ContentError(scope.file, go->Name(), "overrides." + it.key(), "the template has no such component");
        // The template's own fields are already queued, so LoadPending reads the override after
        // them and it wins. The scope is the instance's: ids in overrides are looked up in the
        // file that places the template, not in the template.
        build.pending.push_back({target, type, &it.value(), &scope, go->Name()});
    }
}

// Makes one object and, by recursion, its children or the template it stands for. A throw leaves
// the counts as they are, since the whole build is then dropped.
GameObject* CreateObject(const Json& j, Transform* parent, Scope& scope, Build& build) {
    if (!j.is_object()) throw ContentError(scope.file, "", "objects", "an object must be a JSON object");
    // Children and templates both add a level, and an instance takes two: its own entry and the
    // template's root. A template that holds itself therefore stops at level 65 instead of
    // recursing without end. The object count grows the same way: an instance of a three-object
    // template adds four.
    if (++build.depth > 64) throw ContentError(scope.file, NameOf(j), "template", "objects nest too deep (a template cycle?)");
    // Templates that repeat each other multiply: stop long before memory runs out.
    if (++build.objects > Assets::kMaxObjectsPerLoad)
        throw ContentError(scope.file, NameOf(j), j.contains("template") ? "template" : "children",
                           "more than " + std::to_string(Assets::kMaxObjectsPerLoad) + " objects in one load");
    GameObject* go = nullptr;
    if (auto t = j.find("template"); t != j.end()) {
        if (!t->is_string()) throw ContentError(scope.file, NameOf(j), "template", "expected a template path");
        std::string path = t->get<std::string>();
        if (!Assets::IsSafePath(path)) throw ContentError(scope.file, NameOf(j), "template", "unsafe path \"" + path + "\"");
        auto tmpl = Assets::LoadTemplate(path);
        if (!tmpl) throw ContentError(scope.file, NameOf(j), "template", "template not found: " + path);
        build.keepAlive.push_back(tmpl->root);
        // A fresh scope for each instance lets two copies of one template use the same ids without
        // a clash.
        auto inner = std::make_unique<Scope>();
        inner->file = path + ".json";
        Scope* innerScope = inner.get();
        build.scopes.push_back(std::move(inner));
        // The template's root is made straight under parent, so an instance puts no extra object
        // around it.
        go = CreateObject(*tmpl->root, parent, *innerScope, build);
        if (auto o = j.find("overrides"); o != j.end()) AddOverrides(go, *o, scope, build);
    } else {
        std::string name = NameOf(j);
        // The default name is for a missing key; a name given as an empty text stays empty.
        go = GameObject::Create(name.empty() && !j.contains("name") ? std::string("GameObject") : name, parent);
    }
    ApplyPlacement(go, j, scope);
    // The id goes into the scope of the file that holds this entry. A template's root may carry
    // another id in its own scope, and both then lead to the same object.
    if (auto it = j.find("id"); it != j.end()) {
        if (!it->is_string()) throw ContentError(scope.file, go->Name(), "id", "expected a text");
        std::string id = it->get<std::string>();
        if (scope.ids.count(id)) throw ContentError(scope.file, go->Name(), "id", "duplicate id \"" + id + "\"");
        scope.ids[id] = go;
    }
    // On an instance, these come on top of the components the template brought.
    if (auto it = j.find("components"); it != j.end()) AddComponents(go, *it, scope, build);
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) throw ContentError(scope.file, go->Name(), "children", "expected a list");
        for (const auto& child : *it) CreateObject(child, go->transform(), scope, build);
    }
    // The template's own value was set in the inner call, so the instance's replaces it.
    if (auto it = j.find("active"); it != j.end()) {
        if (!it->is_boolean()) throw ContentError(scope.file, go->Name(), "active", "expected a bool");
        go->SetActive(it->get<bool>());
    }
    --build.depth;
    return go;
}

// Must run after the last CreateObject, when the id tables are complete. Items are read in the
// order they were queued, which overrides rely on.
void LoadPending(Build& build) {
    // One context for the whole load, its texts overwritten in place for each component.
    LoadContext ctx;
    const Scope* scope = nullptr;
    // Captures the local pointer by reference, so setting scope in the loop redirects lookups
    // without making a new callback. It starts out null and must be set before LoadFields.
    ctx.resolveObject = [&scope](const std::string& id) { return scope->Resolve(id); };
    for (const Pending& p : build.pending) {
        if (!p.component->IsAlive()) continue;
        ctx.file.assign(p.scope->file);
        ctx.object.assign(p.objectName);
        ctx.field.clear();
        scope = p.scope;
        LoadFields(*p.type, p.component, *p.json, ctx, "enabled");  // set when the component was added
    }
}

// Runs `make` inside a batch; on error removes what was made and rethrows.
template <class F>
GameObject* Guarded(F make) {
    World& w = World::Current();
    std::vector<GameObject*> roots;
    w.BeginBatch();
    std::size_t before = w.ObjectCount();
    try {
        GameObject* root = make(roots);
        w.EndBatch();
        return root;
    } catch (...) {
        // Collected first and destroyed afterwards, because destroying could change the list being
        // walked. The loop below tests each Ref again before using it.
        std::vector<Ref<GameObject>> made;
        const auto& objs = w.Objects();
        for (std::size_t i = before; i < objs.size(); ++i)
            if (!objs[i]->transform()->Parent()) made.emplace_back(objs[i]);
        for (auto& r : made)
            if (r) DestroyImmediate(r.Get());
        w.EndBatch();
        throw;
    }
}

}  // namespace

void SceneLoader::LoadSceneFile(const std::string& scenePath) {
    auto json = Assets::LoadJson(scenePath);
    if (!json) throw ContentError(scenePath + ".json", "", "", "scene not found");
    // The key is tested before [] reads it: in nlohmann, [] on a missing key adds it to a mutable
    // value and is undefined on a const one.
    if (!json->is_object() || !json->contains("objects") || !(*json)["objects"].is_array())
        throw ContentError(scenePath + ".json", "", "objects", "a scene needs a list of \"objects\"");
    Guarded([&](std::vector<GameObject*>&) -> GameObject* {
        Build build;
        auto scope = std::make_unique<Scope>();
        scope->file = scenePath + ".json";
        Scope* s = scope.get();
        build.scopes.push_back(std::move(scope));
        // The file's objects share one scope, so an id must be unique in the file and can be named
        // from anywhere in it. The enclosing function holds json, which keeps the pointers in
        // pending valid.
        for (const auto& o : (*json)["objects"]) CreateObject(o, nullptr, *s, build);
        LoadPending(build);
        return nullptr;
    });
}

GameObject* SceneLoader::Instantiate(const Template& tmpl, Transform* parent) {
    return Guarded([&](std::vector<GameObject*>&) {
        Build build;
        // CreateObject keeps the templates it loads itself alive, but not the JSON it is started
        // with, so that is added here.
        build.keepAlive.push_back(tmpl.root);
        auto scope = std::make_unique<Scope>();
        scope->file = tmpl.path + ".json";
        Scope* s = scope.get();
        build.scopes.push_back(std::move(scope));
        GameObject* root = CreateObject(*tmpl.root, parent, *s, build);
        LoadPending(build);
        return root;
    });
}

GameObject* SceneLoader::Instantiate(const std::string& templatePath, Transform* parent) {
    if (!Assets::IsSafePath(templatePath)) throw ContentError(templatePath, "", "", "unsafe template path");
    auto tmpl = Assets::LoadTemplate(templatePath);
    if (!tmpl) throw ContentError(templatePath + ".json", "", "", "template not found");
    return Instantiate(*tmpl, parent);
}

namespace {

// Writes a tree in the shape CreateObject reads, so a key changed on one side must change on the
// other. Number has to cover the whole tree before Save, since IdOf takes an object without a
// number for one outside.
struct Saver {
    std::map<const GameObject*, std::string> inside;
    std::map<std::string, Ref<GameObject>> external;
    std::map<const GameObject*, std::string> externalIds;

    void Number(GameObject* go) {
        // Since C++17 the right side of an assignment is evaluated first, so size() is read before
        // the entry is added: the root gets #0, its first child #1, and that child's children
        // follow before the next sibling.
        inside[go] = "#" + std::to_string(inside.size());
        for (Transform* c : go->transform()->Children()) Number(c->gameObject());
    }
    // Objects outside the tree get $ext0, $ext1 and so on at first mention. Two maps are needed:
    // externalIds gives a repeated object the same id again, and external leads Scope::Resolve
    // from the id back to the object.
    std::string IdOf(const GameObject* go) {
        if (auto it = inside.find(go); it != inside.end()) return it->second;
        if (auto it = externalIds.find(go); it != externalIds.end()) return it->second;
        std::string id = "$ext" + std::to_string(external.size());
        external[id] = Ref<GameObject>(const_cast<GameObject*>(go));
        externalIds[go] = id;
        return id;
    }
    Json Save(GameObject* go) {
        Json j = Json::object();
        j["name"] = go->Name();
        j["id"] = inside[go];
        j["tag"] = go->tag;
        j["layer"] = go->layer;
        j["active"] = go->ActiveSelf();
        SaveContext ctx;
        ctx.objectId = [this](const GameObject* o) { return IdOf(o); };
        Transform* t = go->transform();
        Codec<Vec3>::Save(t->LocalPosition(), j["position"], ctx);
        Codec<Quat>::Save(t->LocalRotation(), j["rotation"], ctx);
        Codec<Vec3>::Save(t->LocalScale(), j["scale"], ctx);
        Json comps = Json::array();
        for (const auto& c : go->Components()) {
            // The transform is already written as position, rotation and scale.
            if (c.get() == t) continue;
            // Looked up by the component's actual class. One that isn't registered is left out
            // with a warning, and the rest of the tree is still written.
            const TypeInfo* type = TypeRegistry::Get().Find(std::type_index(typeid(*c)));
            if (!type) {
                Log::Write(LogLevel::Warning, "Can't copy a component that has no field table on " + go->Name());
                continue;
            }
            Json cj = Json::object();
            cj["type"] = type->name;
            SaveFields(*type, c.get(), cj, ctx);
            // Written just when false: without the key, AddComponents leaves the component in the
            // state it was made in.
            if (!c->Enabled()) cj["enabled"] = false;
            comps.push_back(std::move(cj));
        }
        j["components"] = std::move(comps);
        Json children = Json::array();
        for (Transform* ch : t->Children()) children.push_back(Save(ch->gameObject()));
        j["children"] = std::move(children);
        return j;
    }
};

}  // namespace

Json SceneLoader::Save(GameObject* root) {
    Saver s;
    s.Number(root);
    return s.Save(root);
}

// References within the tree move to the copy, others stay where they were. If a component on A
// points at A's child B, the id #1 resolves to the new B; if it points at C outside the tree,
// $ext0 resolves to C itself.
GameObject* SceneLoader::Clone(GameObject* original, Transform* parent) {
    Saver s;
    s.Number(original);
    // Save writes no template key, so the copy is built from plain objects even when the original
    // came from a template.
    Json j = s.Save(original);
    j["active"] = original->ActiveSelf();
    return Guarded([&](std::vector<GameObject*>&) {
        Build build;
        auto scope = std::make_unique<Scope>();
        scope->file = "copy of " + original->Name();
        // Stores just the address, so s must outlive LoadPending. So must j, as the pending items
        // point into it; both live in Clone, outside the callback.
        scope->external = &s.external;
        Scope* sc = scope.get();
        build.scopes.push_back(std::move(scope));
        GameObject* root = CreateObject(j, parent, *sc, build);
        LoadPending(build);
        return root;
    });
}

// Asked for Level1, the callback looks for Scenes/Level1. A path that is refused or not found
// gives false, while a scene that exists but has bad content throws out of the callback.
void SceneLoader::InstallSceneLoader() {
    World::Current().SetSceneLoader([](const std::string& name) {
        std::string path = "Scenes/" + name;
        if (!Assets::IsSafePath(path) || !Assets::Exists(path)) return false;
        LoadSceneFile(path);
        return true;
    });
}

}  // namespace engine
