/*
 * Runs a particle emitter on the CPU: Update passes the frame time to Simulate, which emits
 * through Emit, moves the live particles and removes the expired ones. Play, Pause and Stop mostly
 * switch flags that Simulate reads, so nothing moves until it is called. Particles are born at the
 * transform's position and do not follow it afterwards. ColorAt and SizeAt work out a particle's
 * look from its age and the emitter's current fields.
 */
#include "engine_render/ParticleSystem.hpp"

#include <algorithm>
#include <cmath>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"

namespace engine {

// Custom leaves the tuning fields alone; the other presets overwrite them, so adjustments must
// come after this call. Seed and inherited velocity are untouched.
void ParticleSystem::ApplyPreset(ParticlePreset p) {
    preset = p;
    switch (p) {
    case ParticlePreset::Custom: return;
    case ParticlePreset::MuzzleFlash:
        duration = 0.05f; looping = false; emissionRate = 0; burstCount = 12;
        lifetime = 0.08f; startSpeed = 3; startSize = 0.25f; endSize = 0.05f;
        startColor = {1, 0.85f, 0.4f, 1}; endColor = {1, 0.4f, 0.1f, 0};
        gravity = 0; spreadAngle = 15; drag = 0; additive = true; maxParticles = 32;
        break;
    case ParticlePreset::Blood:
        duration = 0.1f; looping = false; emissionRate = 0; burstCount = 30;
        lifetime = 0.6f; startSpeed = 3; startSize = 0.08f; endSize = 0.04f;
        startColor = {0.6f, 0.02f, 0.02f, 1}; endColor = {0.35f, 0.0f, 0.0f, 0};
        gravity = 1; spreadAngle = 40; drag = 0.5f; additive = false; maxParticles = 64;
        break;
    case ParticlePreset::Smoke:
        duration = 3; looping = true; emissionRate = 12; burstCount = 0;
        lifetime = 3; startSpeed = 0.6f; startSize = 0.5f; endSize = 2.0f;
        startColor = {0.35f, 0.35f, 0.35f, 0.6f}; endColor = {0.5f, 0.5f, 0.5f, 0};
        // Negative gravity makes it rise: -9.81 * -0.05 is about +0.49 units per second squared.
        gravity = -0.05f; spreadAngle = 20; drag = 0.3f; additive = false; maxParticles = 80;
        break;
    case ParticlePreset::Explosion:
        duration = 0.2f; looping = false; emissionRate = 0; burstCount = 60;
        lifetime = 1.0f; startSpeed = 8; startSize = 0.8f; endSize = 2.5f;
        startColor = {1, 0.7f, 0.2f, 1}; endColor = {0.25f, 0.2f, 0.2f, 0};
        // A half-angle of 180 degrees covers the whole sphere.
        gravity = 0.2f; spreadAngle = 180; drag = 2.5f; additive = false; maxParticles = 120;
        break;
    case ParticlePreset::Fire:
        duration = 2; looping = true; emissionRate = 30; burstCount = 0;
        lifetime = 0.8f; startSpeed = 1.2f; startSize = 0.4f; endSize = 0.1f;
        startColor = {1, 0.6f, 0.1f, 0.9f}; endColor = {0.8f, 0.1f, 0.0f, 0};
        gravity = -0.15f; spreadAngle = 12; drag = 0.2f; additive = true; maxParticles = 60;
        break;
    }
}

void ParticleSystem::Awake() {
    // Runs before Play so that the first burst already uses the preset's values.
    if (preset != ParticlePreset::Custom) ApplyPreset(preset);
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    if (!_seeded) {
        _random.Seed(seed);
        _seeded = true;
    }
    // Resuming keeps the cycle time and the accumulator, and fires no new burst.
    if (_paused) {
        _paused = false;
        return;
    }
    _playing = true;
    _cycleTime = 0;
    _emitAccumulator = 0;
    if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Pause() {
    // A finished emitter can still be paused while its last particles live.
    if (_playing || !_particles.empty()) _paused = true;
}

void ParticleSystem::Stop(bool clear) {
    _playing = false;
    _paused = false;
    // Without clear, live particles keep moving and age out in Simulate.
    if (clear) _particles.clear();
}

void ParticleSystem::Emit(int count) {
    if (!_seeded) {
        _random.Seed(seed);
        _seeded = true;
    }
    Transform* t = gameObject() ? transform() : nullptr;
    Vec3 origin = t ? t->Position() : Vec3(0);
    Quat rot = t ? t->Rotation() : Quat(1, 0, 0, 0);
    float spread = Math::Clamp(spreadAngle, 0.0f, 180.0f) * Math::Deg2Rad;
    // Particles over the cap are dropped, not queued for later.
    for (int i = 0; i < count && static_cast<int>(_particles.size()) < maxParticles; ++i) {
        // A direction in the cone around +Z, uniform over the cap.
        float cosMax = std::cos(spread);
        // Equal steps in z cover equal areas of a sphere; a spread of 40 degrees draws z from
        // about 0.77 to 1.
        float z = _random.Range(cosMax, 1.0f);
        float phi = _random.Range(0.0f, 2.0f * Math::PI);
        float r = std::sqrt(std::max(0.0f, 1 - z * z));
        Vec3 dir = rot * Vec3(r * std::cos(phi), r * std::sin(phi), z);
        Particle p;
        p.position = origin;
        p.velocity = dir * startSpeed * _random.Range(0.7f, 1.0f) + inheritedVelocity;
        p.lifetime = lifetime * _random.Range(0.8f, 1.0f);
        p.size = startSize;
        _particles.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (_paused || dt <= 0) return;
    if (_playing) {
        _cycleTime += dt;
        float emitTime = dt;
        if (_cycleTime >= duration) {
            if (looping) {
                // The overshoot carries into the next cycle (duration 2, time 2.01 leaves 0.01);
                // the floor avoids a division by zero.
                _cycleTime = std::fmod(_cycleTime, std::max(duration, 1e-3f));
                if (burstCount > 0) Emit(burstCount);
            } else {
                // Only the time before the end emits: duration 0.1, time 0.12 and dt 0.03 leave
                // 0.01.
                emitTime = std::max(0.0f, dt - (_cycleTime - duration));
                _playing = false;
            }
        }
        // Fractions carry over between steps: 12 a second at 60 steps a second adds 0.2, so a
        // particle appears about every fifth step.
        _emitAccumulator += emissionRate * emitTime;
        int n = static_cast<int>(_emitAccumulator);
        _emitAccumulator -= static_cast<float>(n);
        if (n > 0) Emit(n);
    }
    const Vec3 g(0, -9.81f * gravity, 0);
    // Clamped so that a large drag * dt stops a particle instead of reversing it.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (auto& p : _particles) {
        p.age += dt;
        p.velocity = (p.velocity + g * dt) * keep;
        p.position += p.velocity * dt;
    }
    _particles.erase(std::remove_if(_particles.begin(), _particles.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     _particles.end());
}

Color ParticleSystem::ColorAt(const Particle& p) const {
    // A lifetime of zero gives the end colour and avoids dividing by zero.
    return Color::Lerp(startColor, endColor, p.lifetime > 0 ? p.age / p.lifetime : 1.0f);
}

float ParticleSystem::SizeAt(const Particle& p) const {
    return Math::Lerp(startSize, endSize, p.lifetime > 0 ? p.age / p.lifetime : 1.0f);
}

void ParticleSystem::Update() { Simulate(Time::deltaTime); }

}  // namespace engine
