/*
 * Drives particle systems through play, pause, stop and expiry, and checks motion, colour and
 * size. Most tests take a plain ten-particle burst from MakeSystem, change a few fields and step
 * it with Simulate; one runs whole World frames to bring in the time scale. Each test makes its
 * World before any object.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_render/ParticleSystem.hpp"

using namespace engine;

namespace {
ParticleSystem* MakeSystem(bool playOnAwake = false) {
    auto* go = GameObject::Create("fx");
    // Fields are set while the object is inactive because activation is what starts a playOnAwake
    // system; set later, they would miss that start.
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = playOnAwake;
    ps->emissionRate = 0;
    ps->burstCount = 10;
    ps->lifetime = 1.0f;
    ps->duration = 0.5f;
    ps->startSpeed = 0;
    go->SetActive(true);
    return ps;
}
}  // namespace

TEST(ParticleTest, BurstLivesForItsLifetimeThenTheSystemEnds) {
    World world;
    auto* ps = MakeSystem();
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(ps->Particles().size(), 10u);
    // Emission ends at 0.5 s but the particles live up to 1 s, so at 0.6 s the system has stopped
    // playing with its burst intact. The next step reaches 1.1 s and outlives them.
    ps->Simulate(0.6f);  // past the duration: emission over
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(ps->Particles().size(), 10u);
    ps->Simulate(0.5f);  // every particle lives at most `lifetime`
    EXPECT_TRUE(ps->Particles().empty());
    EXPECT_FALSE(ps->IsAlive());
}

TEST(ParticleTest, PauseFreezesAndPlayResumes) {
    World world;
    auto* ps = MakeSystem();
    // The default speed of 0 would leave the particles in place, and the position checks could not
    // tell paused from running.
    ps->startSpeed = 2;
    ps->Play();
    ps->Simulate(0.1f);
    Vec3 p = ps->Particles()[0].position;
    ps->Pause();
    EXPECT_FALSE(ps->IsPlaying());
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->Particles()[0].position, p);
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(ps->Particles().size(), 10u) << "resuming does not burst again";
    ps->Simulate(0.1f);
    EXPECT_NE(ps->Particles()[0].position, p);
}

TEST(ParticleTest, StopEndsEmissionAndClearRemovesParticles) {
    World world;
    auto* ps = MakeSystem();
    ps->burstCount = 0;
    ps->emissionRate = 100;
    ps->looping = true;
    ps->Play();
    // 100 per second for 0.1 s makes 10 particles. None is older than 0.2 s after the next step,
    // so a steady count means that nothing was added or expired.
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->Particles().size(), 10u);
    ps->Stop();
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->Particles().size(), 10u) << "no new particles after Stop";
    ps->Stop(true);
    EXPECT_TRUE(ps->Particles().empty());
}

TEST(ParticleTest, RunsInScaledTimeAndGravityPullsDown) {
    World world;
    auto* ps = MakeSystem();
    ps->gravity = 1;
    // Long enough that particle 0 is still there to be read after the frames below.
    ps->lifetime = 10;
    ps->Play();
    Time::timeScale = 0;
    world.RunFrames(10);
    EXPECT_EQ(ps->Particles()[0].age, 0.0f) << "frozen at time scale 0";
    Time::timeScale = 0.5f;
    world.RunFrames(60, 1.0f / 60.0f);
    // The scale is global, so it is put back before the checks for the sake of later tests.
    Time::timeScale = 1;
    EXPECT_NEAR(ps->Particles()[0].age, 0.5f, 0.02f);
    EXPECT_LT(ps->Particles()[0].position.y, -0.5f);  // about -9.81 * 0.5^2 / 2
}

TEST(ParticleTest, ColourAndSizeFollowLifetime) {
    World world;
    auto* ps = MakeSystem();
    ps->startColor = Color::Red;
    ps->endColor = Color::Blue.WithAlpha(0);
    ps->startSize = 1;
    ps->endSize = 3;
    // A hand-made particle halfway through its life, 1 of 2 seconds, so each value should be the
    // midpoint: size 1 to 3 gives 2.
    Particle p;
    p.lifetime = 2;
    p.age = 1;
    Color c = ps->ColorAt(p);
    EXPECT_NEAR(c.r, 0.5f, 1e-5f);
    EXPECT_NEAR(c.b, 0.5f, 1e-5f);
    EXPECT_NEAR(c.a, 0.5f, 1e-5f);
    EXPECT_NEAR(ps->SizeAt(p), 2.0f, 1e-5f);
}

TEST(ParticleTest, PresetsConfigureAndPlayOnAwake) {
    World world;
    for (auto preset : {ParticlePreset::MuzzleFlash, ParticlePreset::Blood, ParticlePreset::Smoke,
                        ParticlePreset::Explosion, ParticlePreset::Fire}) {
        auto* go = GameObject::Create("fx");
        go->SetActive(false);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->preset = preset;
        go->SetActive(true);
        // playOnAwake was left alone, so this relies on its default as well as on the preset.
        EXPECT_TRUE(ps->IsPlaying()) << static_cast<int>(preset);
        std::size_t most = 0;
        for (int i = 0; i < 20; ++i) {
            ps->Simulate(0.01f);
            // The peak is kept because short-lived particles may be gone again by the last step.
            most = std::max(most, ps->Particles().size());
        }
        EXPECT_GT(most, 0u) << static_cast<int>(preset);
    }
}

TEST(ParticleTest, InheritedVelocityCarriesParticlesWithTheirMovingSource) {
    World world;
    auto* ps = MakeSystem();
    ps->inheritedVelocity = {0, 0, 30};
    ps->Play();
    ps->Simulate(0.1f);
    // 30 units per second for 0.1 s is 3; MakeSystem's start speed of 0 adds nothing.
    for (const Particle& p : ps->Particles()) EXPECT_NEAR(p.position.z, 3.0f, 1e-4f) << "no speed of their own, all of the source's";
}
