#pragma once
// Standard humanoid bones, poses over them and procedural clips.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine_math/Math.hpp"

namespace engine {

enum class HumanBone : int {
    Hips, Spine, Chest, Neck, Head,
    UpperArmL, LowerArmL, HandL,
    UpperArmR, LowerArmR, HandR,
    UpperLegL, LowerLegL, FootL,
    UpperLegR, LowerLegR, FootR,
    Count
};
constexpr int kHumanBoneCount = static_cast<int>(HumanBone::Count);

// The transform names of the bones: "hips", "spine", "chest", "neck", "head",
// "upperArm.L", "lowerArm.L", "hand.L", ... "foot.R".
const char* BoneName(HumanBone bone);
std::optional<HumanBone> BoneFromName(const std::string& name);

// A bone's change from its bind pose: rotation after the bind rotation, offset
// added to the bind position (parent space).
struct BonePose {
    Quat rotation{1, 0, 0, 0};
    Vec3 offset{0.0f};
};

struct Pose {
    std::array<BonePose, kHumanBoneCount> bones{};
    BonePose& operator[](HumanBone b) { return bones[static_cast<int>(b)]; }
    const BonePose& operator[](HumanBone b) const { return bones[static_cast<int>(b)]; }
    // Slerp of rotations and lerp of offsets; t = 0 gives a, 1 gives b.
    static Pose Blend(const Pose& a, const Pose& b, float t);
};

// A clip: a pose as a function of normalized time (0..1 over `length` seconds).
struct AnimationClip {
    std::string name;
    float length = 1.0f;  // seconds, > 0
    bool loop = true;
    std::function<void(float normalizedTime, Pose& out)> sample;
};

// Clips by name. Built in: idle, walk, run, cover, aim, crawl, climb, jump,
// slide, dance, dance2, swim, fear, die, fall, shoot, recoil.
struct AnimationLibrary {
    static const AnimationClip* Find(const std::string& name);
    // Adds or replaces a clip (game code may add its own).
    static void Register(AnimationClip clip);
    static std::vector<std::string> Names();
};

}  // namespace engine
