/*
 * Gives each physics test a fresh world and short ways to place colliders in it. The constructor
 * installs Physics before a test makes its first object. It also resets the static settings, which
 * would otherwise carry over from one test to the next.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_physics/Physics.hpp"

namespace physics_test {

using namespace engine;

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        Physics::Install(world);
        Physics::queriesHitTriggers = false;
        Physics::gravity = Vec3(0, -9.81f, 0);
        for (int a = 0; a < 32; ++a)
            for (int b = 0; b < 32; ++b) Physics::IgnoreLayerCollision(a, b, false);
    }

    template <class C = BoxCollider>
    C* Make(const std::string& name, Vec3 pos, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        // pos is in world space, even under a parent that has been moved.
        go->transform()->SetPosition(pos);
        return go->AddComponent<C>();
    }
    BoxCollider* Box(const std::string& name, Vec3 pos, Vec3 size = Vec3(1)) {
        auto* b = Make<BoxCollider>(name, pos);
        b->size = size;
        return b;
    }

    World world;
};

}  // namespace physics_test
