#pragma once
// Field tables: each component, configuration asset and record type registers
// its fields once (name, codec, default from the constructor, marks). The table
// loads, saves and clones objects, and lets modules walk marked fields (for
// example the remote-setting mark).
//
// Registration lives in one .cpp per library (it needs the full JSON header):
//
//   #include "engine_data/Register.hpp"
//   void RegisterPhysicsTypes() {
//       auto& r = engine::TypeRegistry::Get();
//       r.Component<BoxCollider>("BoxCollider").Base<Collider>()
//           .Field("size", &BoxCollider::size)
//           .Field("center", &BoxCollider::center);
//   }
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Component;
class GameObject;
struct LoadContext;
struct SaveContext;

using Json = nlohmann::json;

// Bad content: the message names the file, the object and the field.
class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string object, std::string field, std::string problem);
    const std::string& File() const { return _file; }
    const std::string& ObjectName() const { return _object; }
    const std::string& FieldName() const { return _field; }
    const std::string& Problem() const { return _problem; }

private:
    std::string _file, _object, _field, _problem;
};

struct FieldMark {
    std::string key;    // e.g. "remote"
    std::string value;  // e.g. the remote key "levelsData"
    bool flag = false;  // e.g. use-as-default
};

struct FieldInfo {
    std::string name;
    std::string typeName;  // codec's name, for messages ("int", "list<LevelData>", ...)
    // Both throw ContentError (or std::exception) on bad input; Load leaves the
    // field unchanged when it throws.
    std::function<void(void* object, const Json& value, LoadContext& ctx)> load;
    std::function<void(const void* object, Json& out, SaveContext& ctx)> save;
    // Optional rule the value must satisfy; returns a problem text or nothing.
    std::function<std::optional<std::string>(const void* object)> validate;
    std::vector<FieldMark> marks;

    const FieldMark* FindMark(const std::string& key) const;
};

enum class TypeKind { Component, Asset, Record };

// A named operation without arguments that scene events may call.
struct OperationInfo {
    std::string name;
    std::function<void(Component*)> call;  // does nothing on a component of another type
};

struct TypeInfo {
    std::string name;
    TypeKind kind = TypeKind::Record;
    std::type_index type = typeid(void);
    std::vector<FieldInfo> fields;  // base fields first
    std::function<std::unique_ptr<Component>()> createComponent;   // components
    std::function<std::shared_ptr<void>()> createAsset;            // assets and records
    std::function<void(void*)> afterLoad;                          // optional: after fields load
    std::vector<OperationInfo> operations;                         // base operations first
    std::function<bool(const Component*)> isInstance;              // components: of this type or derived

    const FieldInfo* FindField(const std::string& field) const;
    const OperationInfo* FindOperation(const std::string& name) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Get();

    template <class T> class Builder;
    template <class T> Builder<T> Component(const std::string& name);
    template <class T> Builder<T> Asset(const std::string& name);
    template <class T> Builder<T> Record(const std::string& name);

    const TypeInfo* Find(const std::string& name) const;
    const TypeInfo* Find(std::type_index type) const;
    template <class T> const TypeInfo* Find() const { return Find(std::type_index(typeid(T))); }
    std::vector<const TypeInfo*> All() const;

    TypeInfo& Add(TypeInfo info);  // replaces a type of the same name

private:
    void Index();
    std::vector<std::unique_ptr<TypeInfo>> _types;
    // Looked up for every component and record read: the first of each name and type.
    std::unordered_map<std::string, const TypeInfo*> _byName;
    std::unordered_map<std::type_index, const TypeInfo*> _byType;
};

// Whole objects to and from JSON through their tables.
// LoadFields: every key of `json` that names a field is loaded; unknown keys
// are an error (they are typos in content). Keys starting with '_' are comments;
// `skip` names one more key the caller handles itself.
void LoadFields(const TypeInfo& type, void* object, const Json& json, LoadContext& ctx, std::string_view skip = {});
void SaveFields(const TypeInfo& type, const void* object, Json& out, SaveContext& ctx);
// One field from JSON, all or nothing: on failure the field keeps its value
// and the problem text is returned.
std::optional<std::string> TrySetField(const TypeInfo& type, const FieldInfo& field, void* object, const Json& value);
Json GetField(const TypeInfo& type, const FieldInfo& field, const void* object);

}  // namespace engine
