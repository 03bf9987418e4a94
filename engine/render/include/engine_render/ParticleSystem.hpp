#pragma once
// Particles drawn as camera-facing quads: muzzle flash, blood, smoke,
// explosion, fire. Simulated in scaled time (bullet time slows them too).
#include <cstdint>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_math/Color.hpp"
#include "engine_math/Random.hpp"

namespace engine {

enum class ParticlePreset { Custom = 0, MuzzleFlash = 1, Blood = 2, Smoke = 3, Explosion = 4, Fire = 5 };

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
};

class ParticleSystem final : public Component {
public:
    ParticlePreset preset = ParticlePreset::Custom;  // applied on Awake when not Custom
    float duration = 1.0f;        // seconds of emission per cycle
    bool looping = false;
    bool playOnAwake = true;
    float emissionRate = 10.0f;   // particles per second while emitting
    int burstCount = 0;           // particles emitted at once when a cycle starts
    float lifetime = 1.0f;        // seconds
    float startSpeed = 1.0f;      // units per second
    float startSize = 0.2f;       // units
    float endSize = 0.2f;         // size at the end of life
    Color startColor = Color::White;
    Color endColor = Color::White.WithAlpha(0);  // colour over lifetime
    float gravity = 0.0f;         // multiples of 9.81 downwards (negative rises)
    float spreadAngle = 25.0f;    // cone half angle in degrees around the forward axis
    float drag = 0.0f;            // velocity fraction lost per second
    Vec3 inheritedVelocity{0.0f};  // units/s added to every particle at emission (effects on moving things)
    bool additive = false;        // glowing (flash, fire) instead of alpha blended
    int maxParticles = 200;
    std::uint32_t seed = 1;

    void ApplyPreset(ParticlePreset p);
    void Play();      // starts a new cycle (or resumes after Pause)
    void Pause();     // freezes particles and emission
    void Stop(bool clear = false);  // stops emitting; live particles finish unless clear
    bool IsPlaying() const { return _playing && !_paused; }
    bool IsPaused() const { return _paused; }
    // Playing, or particles still alive.
    bool IsAlive() const { return IsPlaying() || !_particles.empty(); }
    void Emit(int count);
    void Simulate(float dt);
    const std::vector<Particle>& Particles() const { return _particles; }
    Color ColorAt(const Particle& p) const;
    float SizeAt(const Particle& p) const;

    void Awake() override;
    void Update() override;
    const char* TypeName() const override { return "ParticleSystem"; }

private:
    std::vector<Particle> _particles;
    Random _random;
    float _cycleTime = 0;
    float _emitAccumulator = 0;
    bool _playing = false;
    bool _paused = false;
    bool _seeded = false;
};

}  // namespace engine
