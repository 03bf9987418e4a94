// Cached component casts give exactly what dynamic_cast gives: the same pointer (the
// right sub-object under multiple inheritance) or none, cold and warm.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_core/ComponentCast.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"

using namespace engine;

namespace {

struct Iface {
    virtual ~Iface() = default;
    int iface = 1;
};
struct Other {
    virtual ~Other() = default;
    int other = 2;
};
struct LeftI : Iface {};
struct RightI : Iface {};
struct VBase {
    virtual ~VBase() = default;
    int v = 3;
};
struct VLeft : virtual VBase {};
struct VRight : virtual VBase {};

class Plain : public Component {};
class Base : public Component {
public:
    int base = 4;
};
class Derived : public Base {};
class MoreDerived final : public Derived {};
class WithIface final : public Base, public Iface {};       // interface after the base: a non-zero offset
class IfaceFirst final : public Iface, public Component {};  // the Component part is not at the start
class TwoIfaces final : public Component, public Other, public Iface {};
class Ambiguous final : public Component, public LeftI, public RightI {};  // two Iface parts: no cast
class Hidden final : public Component, private Iface {};                   // not a public base: no cast
class Diamond final : public Component, public VLeft, public VRight {};     // one shared virtual base

using Make = std::function<Component*(GameObject*)>;
template <class C>
Make MakeOf() {
    return [](GameObject* go) -> Component* { return go->AddComponent<C>(); };
}

// Every wanted type, as (name, cached cast, dynamic_cast), each giving a void* to compare.
struct Wanted {
    std::string name;
    std::function<const void*(Component*)> cached, reference;
};
template <class T>
Wanted W(std::string name) {
    return {std::move(name), [](Component* c) -> const void* { return ComponentCast<T>(c); },
            [](Component* c) -> const void* { return dynamic_cast<T*>(c); }};
}

TEST(ComponentCast, MatchesDynamicCastForEveryTypePairColdAndWarm) {
    World world;
    const std::vector<std::pair<std::string, Make>> made = {
        {"Plain", MakeOf<Plain>()},           {"Base", MakeOf<Base>()},           {"Derived", MakeOf<Derived>()},
        {"MoreDerived", MakeOf<MoreDerived>()}, {"WithIface", MakeOf<WithIface>()}, {"IfaceFirst", MakeOf<IfaceFirst>()},
        {"TwoIfaces", MakeOf<TwoIfaces>()},   {"Ambiguous", MakeOf<Ambiguous>()}, {"Hidden", MakeOf<Hidden>()},
        {"Diamond", MakeOf<Diamond>()},
    };
    const std::vector<Wanted> wanted = {
        W<Component>("Component"), W<Object>("Object"),   W<Plain>("Plain"),     W<Base>("Base"),
        W<Derived>("Derived"),     W<MoreDerived>("MoreDerived"), W<WithIface>("WithIface"), W<Iface>("Iface"),
        W<Other>("Other"),         W<LeftI>("LeftI"),     W<VBase>("VBase"),     W<VLeft>("VLeft"),
        W<const Base>("const Base"), W<Transform>("Transform"),
    };
    std::vector<Component*> all;
    for (int copy = 0; copy < 2; ++copy) {  // two of each: the second meets the first's answers
        auto* go = GameObject::Create("holder" + std::to_string(copy));
        all.push_back(go->transform());
        for (const auto& [name, make] : made) all.push_back(make(go));
    }
    int successes = 0;
    for (int round = 0; round < 3; ++round)
        for (Component* c : all)
            for (const Wanted& w : wanted) {
                const void* expected = w.reference(c);
                EXPECT_EQ(w.cached(c), expected) << w.name << " of " << typeid(*c).name() << ", round " << round;
                if (expected) ++successes;
            }
    EXPECT_GT(successes, 0);
    EXPECT_EQ(ComponentCast<Base>(static_cast<Component*>(nullptr)), nullptr);
    // The casts that need a pointer adjustment really do adjust (and to the right part).
    auto* holder = GameObject::Create("adjust");
    auto* wi = holder->AddComponent<WithIface>();
    auto* ti = holder->AddComponent<TwoIfaces>();
    auto* fi = holder->AddComponent<IfaceFirst>();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ComponentCast<Iface>(static_cast<Component*>(wi)), static_cast<Iface*>(wi));
        EXPECT_EQ(ComponentCast<Other>(static_cast<Component*>(ti)), static_cast<Other*>(ti));
        EXPECT_EQ(ComponentCast<Iface>(static_cast<Component*>(ti)), static_cast<Iface*>(ti));
        EXPECT_EQ(ComponentCast<IfaceFirst>(static_cast<Component*>(fi)), fi);
        EXPECT_EQ(ComponentCast<Iface>(static_cast<Component*>(fi)), static_cast<Iface*>(fi));
    }
}

TEST(ComponentCast, LookupsReturnWhatDynamicCastFinds) {
    World world;
    auto* root = GameObject::Create("root");
    root->AddComponent<Plain>();
    auto* child = GameObject::Create("child", root->transform());
    auto* d = child->AddComponent<Derived>();
    auto* w = child->AddComponent<WithIface>();
    auto* grandchild = GameObject::Create("grandchild", child->transform());
    auto* t = grandchild->AddComponent<TwoIfaces>();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(child->GetComponent<Base>(), static_cast<Base*>(d));  // the first that is one
        EXPECT_EQ(child->GetComponent<Iface>(), static_cast<Iface*>(w));
        EXPECT_EQ(child->GetComponent<MoreDerived>(), nullptr);
        EXPECT_EQ(root->GetComponentInChildren<Iface>(), static_cast<Iface*>(w));
        EXPECT_EQ(root->GetComponentsInChildren<Iface>(), (std::vector<Iface*>{w, t}));
        EXPECT_EQ(grandchild->GetComponentInParent<Base>(), static_cast<Base*>(d));
        EXPECT_EQ(grandchild->GetComponentInParent<Other>(), static_cast<Other*>(t));
        EXPECT_EQ(world.FindObjectsOfType<Base>(), (std::vector<Base*>{d, w}));
        EXPECT_EQ(world.FindObjectOfType<Other>(), static_cast<Other*>(t));
    }
}

// While a component is taken apart its vtable is its base's: a cast to the derived type
// then fails, as dynamic_cast does, even right after the same type was cast whole.
const void* g_duringBaseDestructor = reinterpret_cast<const void*>(1);
const void* g_duringBaseDestructorReference = reinterpret_cast<const void*>(1);
class Probe : public Component {
public:
    ~Probe() override;
};
class Probed final : public Probe {};
Probe::~Probe() {
    g_duringBaseDestructor = ComponentCast<Probed>(static_cast<Component*>(this));
    g_duringBaseDestructorReference = dynamic_cast<Probed*>(static_cast<Component*>(this));
}

TEST(ComponentCast, PartlyDestroyedComponentCastsAsItsStage) {
    {
        World world;
        auto* go = GameObject::Create("probe");
        auto* p = go->AddComponent<Probed>();
        EXPECT_EQ(ComponentCast<Probed>(static_cast<Component*>(p)), p);
        EXPECT_EQ(ComponentCast<Probed>(static_cast<Component*>(p)), p);
        DestroyImmediate(go);
    }
    EXPECT_EQ(g_duringBaseDestructorReference, nullptr);
    EXPECT_EQ(g_duringBaseDestructor, nullptr);
}

}  // namespace
