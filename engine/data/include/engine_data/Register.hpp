/*
 * Turns C++ members into table entries that load and save themselves as JSON.
 * TypeRegistry::Component, Asset and Record fill a TypeInfo, add it to the registry and return a
 * Builder, whose calls append type-erased fields and operations to that entry. Field picks a Codec
 * from the member's type at compile time; lists and records call the codecs of their parts in
 * turn. Bad content ends in LoadContext::Fail, which throws with the file, object and field held
 * in the context, while a mistake in registration throws std::logic_error. A base type has to be
 * registered before a type that calls Base for it.
 */
#pragma once
// Type registration and field codecs. Include from .cpp files only: it pulls
// in the full JSON header.
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "engine_core/GameObject.hpp"
#include "engine_data/Assets.hpp"
#include "engine_data/SceneEvent.hpp"
#include "engine_data/Types.hpp"
#include "engine_math/Color.hpp"
#include "engine_math/Math.hpp"

namespace engine {

// Where loading stands, for error messages. Fail reports whatever these strings hold at that
// moment, so a codec that goes down into a part sets field first and puts it back afterwards.
struct LoadContext {
    std::string file;
    std::string object;
    std::string field;
    // Resolves an object id of the file being loaded; null when refs are not allowed.
    std::function<GameObject*(const std::string& id)> resolveObject;
    // Nothing after a Fail runs, so the codecs check first and carry on without an else.
    [[noreturn]] void Fail(const std::string& problem) const { throw ContentError(file, object, field, problem); }
};

// With objectId left empty, references are saved as null.
struct SaveContext {
    // Gives the id under which an object is saved; empty means "not saveable".
    std::function<std::string(const GameObject*)> objectId;
};

// Declared but not defined: a member type that no specialization matches, such as a raw pointer,
// fails to compile when it is registered. Enable lets a group of types share one specialization; a
// full one such as Codec<Vec3> wins over those.
template <class T, class Enable = void>
struct Codec;

namespace detail {
// These traits keep vectors, references and shared pointers out of the record codec. It matches
// class types in general, so without them the compiler would find two equally good codecs and
// stop.
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type {};
template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
inline const char* JsonTypeName(const Json& j) { return j.type_name(); }

// A whole number that fits T: a value outside T's range is an error, never
// narrowed (2^40 bullets must not become 0).
template <class T>
T LoadInteger(const Json& j, LoadContext& ctx) {
    using Limits = std::numeric_limits<T>;
    // Throws through Fail, so the casts below run only on values already found to fit.
    auto outOfRange = [&](const std::string& text) {
        ctx.Fail("integer " + text + " out of range " + std::to_string(+Limits::min()) + ".." + std::to_string(+Limits::max()));
    };
    // Unsigned has to be asked first: nlohmann's is_number_integer is true for unsigned values
    // too, and a number above 2^63-1 read as int64_t would turn negative. A 300 in the text is
    // held as unsigned; for uint8_t it is over 255 and refused.
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(Limits::max())) outOfRange(std::to_string(u));
        return static_cast<T>(u);
    }
    if (j.is_number_integer()) {
        const auto i = j.get<std::int64_t>();
        // Both sides are widened to 64 bits, so the comparison itself can't narrow. For an
        // unsigned T the sign is tested before the cast to uint64_t, which would turn -1 into
        // 2^64-1.
        if constexpr (std::is_signed_v<T>) {
            if (i < static_cast<std::int64_t>(Limits::min()) || i > static_cast<std::int64_t>(Limits::max()))
                outOfRange(std::to_string(i));
        } else {
            if (i < 0 || static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(Limits::max())) outOfRange(std::to_string(i));
        }
        return static_cast<T>(i);
    }
    if (j.is_number_float()) {
        // 4.0 reads as 4; 4.5, NaN and values past the range don't.
        const double d = j.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d) ctx.Fail("expected an integer, got " + j.dump());
        // The upper bound is 2^digits, which a double holds exactly, rather than max(): for
        // int64_t max() would round up to 2^63 and let that value through. For a 32-bit int,
        // digits is 31, so 2147483647.0 passes and 2147483648.0 is refused.
        if (d < static_cast<double>(Limits::min()) || d >= std::ldexp(1.0, Limits::digits)) outOfRange(j.dump());
        return static_cast<T>(d);
    }
    ctx.Fail(std::string("expected an integer, got ") + j.type_name());
}

// A finite number that fits T.
template <class T>
T LoadReal(const Json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail(std::string("expected a number, got ") + j.type_name());
    const double d = j.get<double>();
    // Checked before the cast, since converting a double beyond float's range is undefined. 1e39
    // is a valid double but over float's maximum of about 3.4e38, so it fails here.
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<T>::max()))
        ctx.Fail("number " + j.dump() + " out of range");
    return static_cast<T>(d);
}
}  // namespace detail

template <>
struct Codec<bool> {
    static const char* Name() { return "bool"; }
    static void Load(bool& v, const Json& j, LoadContext& ctx) {
        // Only a JSON boolean counts: 0, 1 and the text "true" are refused.
        if (!j.is_boolean()) ctx.Fail(std::string("expected a bool, got ") + j.type_name());
        v = j.get<bool>();
    }
    static void Save(const bool& v, Json& j, SaveContext&) { j = v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static const char* Name() { return "int"; }
    static void Load(T& v, const Json& j, LoadContext& ctx) { v = detail::LoadInteger<T>(j, ctx); }
    static void Save(const T& v, Json& j, SaveContext&) { j = v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static const char* Name() { return "float"; }
    static void Load(T& v, const Json& j, LoadContext& ctx) {
        v = detail::LoadReal<T>(j, ctx);
    }
    static void Save(const T& v, Json& j, SaveContext&) { j = v; }
};

// Enumerations are stored as their number, not their name, so renumbering the enumerators changes
// what saved content means. Floats are refused here, though LoadInteger alone would take 4.0, and
// the value must fit int whatever the underlying type is.
template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static const char* Name() { return "enum"; }
    static void Load(T& v, const Json& j, LoadContext& ctx) {
        if (!j.is_number_integer()) ctx.Fail(std::string("expected an enumeration integer, got ") + j.type_name());
        v = static_cast<T>(detail::LoadInteger<int>(j, ctx));
    }
    static void Save(const T& v, Json& j, SaveContext&) { j = static_cast<int>(v); }
};

template <>
struct Codec<std::string> {
    static const char* Name() { return "text"; }
    static void Load(std::string& v, const Json& j, LoadContext& ctx) {
        if (!j.is_string()) ctx.Fail(std::string("expected a text, got ") + j.type_name());
        v = j.get<std::string>();
    }
    static void Save(const std::string& v, Json& j, SaveContext&) { j = v; }
};

namespace detail {
// Writes N floats in a row starting at `out`, so a type that passes the address of x must keep its
// components in order and next to each other. Floats before a bad one are already written when
// this throws; Builder::Field loads into a copy, so the object's member doesn't see them.
template <int N>
void LoadFloats(float* out, const Json& j, LoadContext& ctx) {
    if (!j.is_array() || j.size() != N) ctx.Fail("expected an array of " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) ctx.Fail("expected numbers in the array");
        out[i] = LoadReal<float>(j[i], ctx);
    }
}
}  // namespace detail

template <>
struct Codec<Vec2> {
    static const char* Name() { return "vec2"; }
    static void Load(Vec2& v, const Json& j, LoadContext& ctx) { detail::LoadFloats<2>(&v.x, j, ctx); }
    static void Save(const Vec2& v, Json& j, SaveContext&) { j = Json::array({v.x, v.y}); }
};
template <>
struct Codec<Vec3> {
    static const char* Name() { return "vec3"; }
    static void Load(Vec3& v, const Json& j, LoadContext& ctx) { detail::LoadFloats<3>(&v.x, j, ctx); }
    static void Save(const Vec3& v, Json& j, SaveContext&) { j = Json::array({v.x, v.y, v.z}); }
};
template <>
struct Codec<Vec4> {
    static const char* Name() { return "vec4"; }
    static void Load(Vec4& v, const Json& j, LoadContext& ctx) { detail::LoadFloats<4>(&v.x, j, ctx); }
    static void Save(const Vec4& v, Json& j, SaveContext&) { j = Json::array({v.x, v.y, v.z, v.w}); }
};
// Rotations are authored as Euler degrees [pitch, yaw, roll].
template <>
struct Codec<Quat> {
    static const char* Name() { return "rotation"; }
    static void Load(Quat& v, const Json& j, LoadContext& ctx) {
        Vec3 e;
        detail::LoadFloats<3>(&e.x, j, ctx);
        v = Math::Euler(e);
    }
    static void Save(const Quat& v, Json& j, SaveContext&) {
        // Several sets of angles describe the same rotation, so the numbers saved may differ from
        // those authored and still turn the same way.
        Vec3 e = Math::EulerAngles(v);
        j = Json::array({e.x, e.y, e.z});
    }
};
// Colours: "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1.
template <>
struct Codec<Color> {
    static const char* Name() { return "color"; }
    static void Load(Color& v, const Json& j, LoadContext& ctx);
    // Saved as four numbers whichever form was authored: a "#RRGGBB" colour is written back as [r,
    // g, b, a].
    static void Save(const Color& v, Json& j, SaveContext&) { j = Json::array({v.r, v.g, v.b, v.a}); }
};

template <class T>
struct Codec<std::vector<T>> {
    static std::string NameStr() { return std::string("list<") + Codec<T>::Name() + ">"; }
    static const char* Name() { return "list"; }
    static void Load(std::vector<T>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) ctx.Fail(std::string("expected a list, got ") + j.type_name());
        // Built aside and moved in at the end, so a bad item leaves the old list whole. Loading
        // replaces the list; it doesn't merge with the items already there.
        std::vector<T> out;
        out.reserve(j.size());
        std::string field = ctx.field;
        for (std::size_t i = 0; i < j.size(); ++i) {
            // Errors name the item: the third one of `waves` is reported as waves[2], and inside a
            // list of lists as waves[2][0]. The index goes onto the saved name because ctx.field
            // still carries the previous item's index.
            ctx.field.assign(field).append("[").append(std::to_string(i)).append("]");
            // A fresh value for each item, so keys missing from a record take its defaults and not
            // the previous item's values.
            T item{};
            Codec<T>::Load(item, j[i], ctx);
            out.push_back(std::move(item));
        }
        // Without this, later errors in the caller would carry the last item's index.
        ctx.field = field;
        v = std::move(out);
    }
    static void Save(const std::vector<T>& v, Json& j, SaveContext& ctx) {
        j = Json::array();
        for (const auto& item : v) {
            Json e;
            Codec<T>::Save(item, e, ctx);
            j.push_back(std::move(e));
        }
    }
};

// References to objects of the same file, by their "id".
template <class T>
struct Codec<Ref<T>> {
    static const char* Name() { return "reference"; }
    static void Load(Ref<T>& v, const Json& j, LoadContext& ctx) {
        // null clears the reference, and works even where ids are not allowed.
        if (j.is_null()) {
            v = Ref<T>();
            return;
        }
        if (!j.is_string()) ctx.Fail(std::string("expected an object id, got ") + j.type_name());
        if (!ctx.resolveObject) ctx.Fail("references are not allowed here");
        std::string id = j.get<std::string>();
        // The target, and below its component, is looked up at once and not later, so both must
        // exist before the fields that refer to them are loaded.
        GameObject* go = ctx.resolveObject(id);
        if (!go) ctx.Fail("no object with id \"" + id + "\"");
        if constexpr (std::is_same_v<T, GameObject>) {
            v = Ref<T>(go);
        } else {
            T* c = go->GetComponent<T>();
            if (!c) ctx.Fail("object \"" + id + "\" has no component of the referenced type");
            v = Ref<T>(c);
        }
    }
    // A target that can't be named is saved as null instead of failing: an empty reference, no
    // objectId function, or an object it gives no id for. A component is saved as the id of its
    // object, and loading finds it again by type.
    static void Save(const Ref<T>& v, Json& j, SaveContext& ctx) {
        T* p = v.Get();
        if (!p || !ctx.objectId) {
            j = nullptr;
            return;
        }
        const GameObject* go;
        if constexpr (std::is_same_v<T, GameObject>)
            go = p;
        else
            go = p->gameObject();
        std::string id = ctx.objectId(go);
        if (id.empty())
            j = nullptr;
        else
            j = id;
    }
};

// Lists of references (lists of enemies, points, ...).
template <class T>
struct Codec<std::vector<Ref<T>>> {
    static const char* Name() { return "list<reference>"; }
    // More specialized than the plain list codec, so the compiler prefers it for Ref items. Here
    // ctx.field is not extended: an error names the list but not the position in it.
    static void Load(std::vector<Ref<T>>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) ctx.Fail(std::string("expected a list, got ") + j.type_name());
        std::vector<Ref<T>> out;
        for (const auto& e : j) {
            Ref<T> r;
            Codec<Ref<T>>::Load(r, e, ctx);
            out.push_back(r);
        }
        v = std::move(out);
    }
    static void Save(const std::vector<Ref<T>>& v, Json& j, SaveContext& ctx) {
        j = Json::array();
        for (const auto& r : v) {
            Json e;
            Codec<Ref<T>>::Save(r, e, ctx);
            j.push_back(e);
        }
    }
};

// Configuration assets by path ("Configs/LevelConfig"), shared through the asset cache.
template <class T>
struct Codec<std::shared_ptr<T>> {
    static const char* Name() { return "asset"; }
    static void Load(std::shared_ptr<T>& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) ctx.Fail(std::string("expected an asset path, got ") + j.type_name());
        // The cache keeps one object for a path and type, so members that name the same path share
        // it, and a change made through one shows in the others.
        auto a = Assets::LoadConfig<T>(j.get<std::string>());
        if (!a) ctx.Fail("asset not found: " + j.get<std::string>());
        v = a;
    }
    static void Save(const std::shared_ptr<T>& v, Json& j, SaveContext&) {
        // The path is found by the asset's address. One that didn't come from the cache, or has
        // been evicted since, has no path and is saved as null.
        std::string path = v ? Assets::PathOf(v.get()) : std::string();
        if (path.empty())
            j = nullptr;
        else
            j = path;
    }
};

// Scene events: a list of {"target": object id, "component": type, "call": operation}.
template <>
struct Codec<SceneEvent> {
    static const char* Name() { return "scene event"; }
    static void Load(SceneEvent& v, const Json& j, LoadContext& ctx);
    static void Save(const SceneEvent& v, Json& j, SaveContext& ctx);
};

template <>
struct Codec<TemplateRef> {
    static const char* Name() { return "template"; }
    static void Load(TemplateRef& v, const Json& j, LoadContext& ctx);
    static void Save(const TemplateRef& v, Json& j, SaveContext&);
};

// Records: any other class type registered with TypeRegistry::Record.
template <class T>
struct Codec<T, std::enable_if_t<std::is_class_v<T> && !detail::IsVector<T>::value && !detail::IsRef<T>::value &&
                                 !detail::IsSharedPtr<T>::value && !std::is_same_v<T, std::string>>> {
    static const char* Name() { return "record"; }
    // Looked up when a value is loaded or saved, not when the field is registered, so a record may
    // be registered after the types that hold it.
    static const TypeInfo& Info(const std::string& field) {
        const TypeInfo* t = TypeRegistry::Get().Find<T>();
        if (!t) throw std::logic_error("type of field " + field + " is not registered");
        return *t;
    }
    static void Load(T& v, const Json& j, LoadContext& ctx) {
        if (!j.is_object()) ctx.Fail(std::string("expected an object, got ") + j.type_name());
        // Starts from the current value, so keys missing from the JSON keep what v held. It also
        // makes the load all or nothing, as v is assigned only once LoadFields has returned.
        T tmp = v;
        LoadFields(Info(ctx.field), &tmp, j, ctx);
        v = std::move(tmp);
    }
    static void Save(const T& v, Json& j, SaveContext& ctx) {
        j = Json::object();
        SaveFields(Info(""), &v, j, ctx);
    }
};

// Fills one TypeInfo through chained calls. It holds a plain pointer to the registry's entry,
// which sits behind a unique_ptr and so keeps its address while more types are added. Base appends
// where it is called, so it has to come before Field for the base fields to lead the table.
template <class T>
class TypeRegistry::Builder {
public:
    explicit Builder(TypeInfo& info) : _info(&info) {}

    // Copies the base type's fields (registered earlier) into this one.
    template <class B>
    Builder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        const TypeInfo* b = TypeRegistry::Get().Find<B>();
        if (!b) throw std::logic_error(_info->name + ": base type registered after it");
        for (const FieldInfo& f : b->fields) {
            // Brings the name, codec name and marks along. Marks added later to this type don't
            // reach the base's own table.
            FieldInfo copy = f;
            auto load = f.load;
            auto save = f.save;
            auto validate = f.validate;
            // Base fields take a B*; convert from T* first.
            copy.load = [load](void* o, const Json& j, LoadContext& c) { load(static_cast<B*>(static_cast<T*>(o)), j, c); };
            // The pointer must be the address of a T. Going through T* lets the compiler shift it
            // when B doesn't start at the same address; a cast straight from void* to B* would
            // then read the wrong bytes.
            copy.save = [save](const void* o, Json& j, SaveContext& c) {
                save(static_cast<const B*>(static_cast<const T*>(o)), j, c);
            };
            // Wrapped only when the base has a rule, so an empty `validate` still means that there
            // is none.
            if (validate)
                copy.validate = [validate](const void* o) { return validate(static_cast<const B*>(static_cast<const T*>(o))); };
            _info->fields.push_back(std::move(copy));
        }
        // Operations are copied as they are: they take a Component* and find their type with
        // dynamic_cast, which succeeds for derived objects too.
        for (const OperationInfo& op : b->operations) _info->operations.push_back(op);
        // A hook already set on this type is kept; the base's is taken over only when there is
        // none.
        if (!_info->afterLoad && b->afterLoad) {
            auto after = b->afterLoad;
            _info->afterLoad = [after](void* o) { after(static_cast<B*>(static_cast<T*>(o))); };
        }
        return *this;
    }

    template <class M>
    Builder& Field(const std::string& name, M T::*member) {
        CheckName(name);
        FieldInfo f;
        f.name = name;
        f.typeName = Codec<M>::Name();
        f.load = [member](void* o, const Json& j, LoadContext& ctx) {
            // Loading into a copy is what keeps the member unchanged when the codec throws. The
            // copy starts from the present value, so a record field may be given in part.
            M tmp = static_cast<T*>(o)->*member;
            Codec<M>::Load(tmp, j, ctx);
            static_cast<T*>(o)->*member = std::move(tmp);
        };
        f.save = [member](const void* o, Json& j, SaveContext& ctx) { Codec<M>::Save(static_cast<const T*>(o)->*member, j, ctx); };
        _info->fields.push_back(std::move(f));
        return *this;
    }

    // An operation scene events may call by name.
    template <class R>
    Builder& Operation(const std::string& name, R (T::*fn)()) {
        OperationInfo op;
        op.name = name;
        // The operation's result, if it has one, is dropped.
        op.call = [fn](engine::Component* c) {
            if (auto* t = dynamic_cast<T*>(c)) (t->*fn)();
        };
        _info->operations.push_back(std::move(op));
        return *this;
    }

    // Fully custom field (computed properties, legacy layouts).
    Builder& Custom(const std::string& name, std::function<void(T&, const Json&, LoadContext&)> load,
                    std::function<void(const T&, Json&, SaveContext&)> save) {
        CheckName(name);
        FieldInfo f;
        f.name = name;
        f.typeName = "custom";
        // Unlike Field, this hands over the object itself with no copy to fall back on: `load`
        // must check the value before it changes anything, to keep the promise made in FieldInfo.
        f.load = [load](void* o, const Json& j, LoadContext& ctx) { load(*static_cast<T*>(o), j, ctx); };
        f.save = [save](const void* o, Json& j, SaveContext& ctx) { save(*static_cast<const T*>(o), j, ctx); };
        _info->fields.push_back(std::move(f));
        return *this;
    }

    // Marks the last field added.
    Builder& Mark(const std::string& key, const std::string& value = "", bool flag = false) {
        // A field must have been added before, as back() on an empty list is undefined. Straight
        // after Base it marks the last inherited field, in this type's table alone.
        _info->fields.back().marks.push_back({key, value, flag});
        return *this;
    }

    // A rule for the last field added; a value that breaks it counts as not parsing.
    Builder& Validate(std::function<std::optional<std::string>(const T&)> rule) {
        // The rule gets the whole object, so it can compare the field with other members. A second
        // call for the same field replaces the first rule.
        _info->fields.back().validate = [rule](const void* o) { return rule(*static_cast<const T*>(o)); };
        return *this;
    }

    Builder& AfterLoad(std::function<void(T&)> fn) {
        // Replaces a hook taken over by Base, so `fn` has to do the base's work itself where that
        // is still wanted.
        _info->afterLoad = [fn](void* o) { fn(*static_cast<T*>(o)); };
        return *this;
    }

private:
    // "type" names the component or asset type in content, so no field may use it.
    void CheckName(const std::string& name) const {
        if (name == "type") throw std::logic_error(_info->name + ": a field can't be called \"type\"");
    }
    TypeInfo* _info;
};

template <class T>
TypeRegistry::Builder<T> TypeRegistry::Component(const std::string& name) {
    static_assert(std::is_base_of_v<engine::Component, T>);
    TypeInfo info;
    info.name = name;
    info.kind = TypeKind::Component;
    info.type = std::type_index(typeid(T));
    // An abstract type can't be created and leaves createComponent empty, but it is still
    // registered, so derived types can take its fields through Base.
    if constexpr (!std::is_abstract_v<T>)
        info.createComponent = [] {
            std::unique_ptr<engine::Component> c(new T());
            // The frame calls are worked out from T here, where the concrete type is still known;
            // the caller gets a plain Component pointer.
            c->SetFrameCalls(engine::Component::FrameCallsOf<T>());
            return c;
        };
    // Also true for derived types, and false for null.
    info.isInstance = [](const engine::Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    // The local `info` has been moved from, so the Builder works on the entry that Add returns.
    return Builder<T>(Add(std::move(info)));
}

template <class T>
TypeRegistry::Builder<T> TypeRegistry::Asset(const std::string& name) {
    TypeInfo info;
    info.name = name;
    info.kind = TypeKind::Asset;
    info.type = std::type_index(typeid(T));
    // A shared_ptr<void> made from make_shared<T> still destroys a T, so a holder needn't know the
    // type.
    if constexpr (!std::is_abstract_v<T>) info.createAsset = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
    return Builder<T>(Add(std::move(info)));
}

template <class T>
TypeRegistry::Builder<T> TypeRegistry::Record(const std::string& name) {
    TypeInfo info;
    info.name = name;
    info.kind = TypeKind::Record;
    info.type = std::type_index(typeid(T));
    // Records fill createAsset as well, so a blank one can be made from the table alone.
    if constexpr (!std::is_abstract_v<T>) info.createAsset = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
    return Builder<T>(Add(std::move(info)));
}

}  // namespace engine
