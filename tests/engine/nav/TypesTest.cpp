/*
 * Loads NavMeshAgent fields from JSON through the type registry: registration first, then a lookup
 * by name, then LoadFields writes into the live component.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Register.hpp"
#include "engine_nav/Nav.hpp"

using namespace engine;

TEST(NavTypes, AgentFieldsLoadFromContentByName) {
    RegisterNavTypes();
    RegisterNavTypes();  // twice is harmless
    World world;
    const TypeInfo* type = TypeRegistry::Get().Find("NavMeshAgent");
    // The lookup result is dereferenced below, so a missing type has to end the test here.
    ASSERT_NE(type, nullptr);
    auto* agent = GameObject::Create("a")->AddComponent<NavMeshAgent>();
    LoadContext ctx{"Levels/Test.json", "a", "", nullptr};
    LoadFields(*type, agent, Json::parse(R"({"speed": 4.5, "angularSpeed": 720, "stoppingDistance": 0.5,
        "updateRotation": false, "baseOffset": 0.1})"), ctx);
    EXPECT_FLOAT_EQ(agent->speed, 4.5f);
    EXPECT_FLOAT_EQ(agent->angularSpeed, 720.0f);
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.5f);
    EXPECT_FALSE(agent->updateRotation);
    EXPECT_FLOAT_EQ(agent->baseOffset, 0.1f);
    // A value of the wrong JSON type is reported by exception rather than converted or skipped.
    EXPECT_THROW(LoadFields(*type, agent, Json::parse(R"({"speed": "fast"})"), ctx), ContentError);
}
