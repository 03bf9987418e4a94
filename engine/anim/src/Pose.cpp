/*
 * Supplies bone names, pose blending and a library of procedural animation clips. A clip is a
 * function that writes joint rotations and offsets into a pose for a time t, built from a few sine
 * and easing helpers instead of stored keyframes. The library is created on first use with the
 * built-in clips, and Register can add to it or replace entries by name. A mutex guards the map
 * during each lookup or change.
 */
#include "engine_anim/Pose.hpp"

#include <map>
#include <mutex>

namespace engine {

namespace {
// The order must match the values of HumanBone, because both lookups below convert between index
// and enum by cast. The rig code also uses these texts as object names, so changing one affects
// which transforms get bound.
constexpr const char* kBoneNames[kHumanBoneCount] = {
    "hips",       "spine",      "chest",  "neck",       "head",       "upperArm.L", "lowerArm.L", "hand.L", "upperArm.R",
    "lowerArm.R", "hand.R",     "upperLeg.L", "lowerLeg.L", "foot.L", "upperLeg.R", "lowerLeg.R", "foot.R",
};
}  // namespace

const char* BoneName(HumanBone bone) {
    int i = static_cast<int>(bone);
    // Out-of-range values give an empty text, so callers always get a valid pointer.
    return i >= 0 && i < kHumanBoneCount ? kBoneNames[i] : "";
}

std::optional<HumanBone> BoneFromName(const std::string& name) {
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (name == kBoneNames[i]) return static_cast<HumanBone>(i);
    return std::nullopt;
}

// Mixes bone by bone, with spherical interpolation for rotations and linear for offsets. The early
// returns hand back an exact copy at or beyond either end, which also keeps t strictly between 0
// and 1 for the unclamped lerp.
Pose Pose::Blend(const Pose& a, const Pose& b, float t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    Pose out;
    for (int i = 0; i < kHumanBoneCount; ++i) {
        out.bones[i].rotation = Math::Slerp(a.bones[i].rotation, b.bones[i].rotation, t);
        out.bones[i].offset = Math::LerpUnclamped(a.bones[i].offset, b.bones[i].offset, t);
    }
    return out;
}

// ---------------------------------------------------------------- built-in clips
//
// Angles in degrees, Euler (pitch, yaw, roll). Limbs hang along -Y in the bind
// pose, so a negative pitch swings a leg or arm forward and a positive pitch
// on a lower leg bends the knee; a positive pitch on the spine leans forward.

namespace {

using B = HumanBone;
constexpr float kTau = 6.2831853f;

// Replaces the whole rotation and leaves the offset alone. A second call for the same bone
// overrides the first, so the order of calls within a clip matters.
void Rot(Pose& p, B b, float x, float y = 0, float z = 0) { p[b].rotation = Math::Euler(x, y, z); }
// Here t counts full cycles while phase is in radians: S(0.25) is 1, and a phase of pi shifts by
// half a cycle.
float S(float t, float phase = 0) { return std::sin(kTau * t + phase); }
float C(float t, float phase = 0) { return std::cos(kTau * t + phase); }
// Eases from 0 at a to 1 at b with a flat slope at both ends, and holds those values outside.
// Smooth(0, 0.25, 0.125) gives 0.5. The two edges must differ, or the division has a zero divisor.
float Smooth(float a, float b, float t) {
    t = Math::Clamp01((t - a) / (b - a));
    return t * t * (3 - 2 * t);
}

// Legs and arms of a walk-like cycle: stride (deg), knee bend (deg), arm swing (deg), bob (units).
void Gait(Pose& p, float t, float stride, float knee, float arm, float elbow, float bob) {
    // The right side runs half a cycle behind, so r is the negative of l. In walk at t = 0.25 the
    // left thigh is at -25 (forward) and the left arm at +18 (back), while the right side mirrors
    // this, giving the usual opposite arm and leg.
    float l = S(t), r = S(t, Math::PI);
    Rot(p, B::UpperLegL, -stride * l);
    Rot(p, B::UpperLegR, -stride * r);
    // The cosine is positive while this thigh swings forward, so the knee folds then and stays
    // near straight on the way back. The extra 5 degrees keep it from locking.
    Rot(p, B::LowerLegL, knee * std::max(0.0f, C(t)) + 5);
    Rot(p, B::LowerLegR, knee * std::max(0.0f, C(t, Math::PI)) + 5);
    Rot(p, B::UpperArmL, arm * l, 0, -6);
    Rot(p, B::UpperArmR, arm * r, 0, 6);
    Rot(p, B::LowerArmL, -elbow);
    Rot(p, B::LowerArmR, -elbow);
    // Taking the absolute value makes two dips per cycle, one for each step.
    p[B::Hips].offset = Vec3(0, -bob * std::abs(C(t)), 0);
}

// Sets both arms completely, so a clip that adjusts an arm must do so after this call.
void Rifle(Pose& p) {
    Rot(p, B::UpperArmR, -75, -15, 0);
    Rot(p, B::LowerArmR, -35);
    Rot(p, B::UpperArmL, -85, 25, 0);
    Rot(p, B::LowerArmL, -20);
}

std::vector<AnimationClip> BuiltIns() {
    std::vector<AnimationClip> c;
    c.push_back({"idle", 2.5f, true, [](float t, Pose& p) {
                     Rot(p, B::Spine, 2 * S(t));
                     Rot(p, B::Chest, 1.5f * S(t, 0.5f));
                     Rot(p, B::Head, -1 * S(t, 1.0f));
                     Rot(p, B::UpperArmL, 2 * S(t), 0, -5);
                     Rot(p, B::UpperArmR, 2 * S(t), 0, 5);
                     Rot(p, B::LowerArmL, -8);
                     Rot(p, B::LowerArmR, -8);
                 }});
    c.push_back({"walk", 1.0f, true, [](float t, Pose& p) {
                     Gait(p, t, 25, 40, 18, 15, 0.03f);
                     Rot(p, B::Spine, 3);
                 }});
    c.push_back({"run", 0.7f, true, [](float t, Pose& p) {
                     Gait(p, t, 45, 85, 40, 75, 0.06f);
                     Rot(p, B::Spine, 12);
                     Rot(p, B::Head, -8);
                 }});
    c.push_back({"cover", 2.0f, true, [](float t, Pose& p) {
                     p[B::Hips].offset = Vec3(0, -0.42f, 0);
                     Rot(p, B::UpperLegL, -85, -10, 0);
                     Rot(p, B::UpperLegR, -70, 10, 0);
                     Rot(p, B::LowerLegL, 120);
                     Rot(p, B::LowerLegR, 110);
                     Rot(p, B::FootL, -30);
                     Rot(p, B::FootR, -35);
                     Rot(p, B::Spine, 22 + 1.5f * S(t));
                     Rot(p, B::Head, -15);
                     Rifle(p);
                 }});
    c.push_back({"aim", 1.5f, true, [](float t, Pose& p) {
                     Rifle(p);
                     Rot(p, B::Spine, 4 + 0.5f * S(t), 10, 0);
                     // Turns the head back by the 10 degrees the spine turned, so the face stays
                     // on the target line.
                     Rot(p, B::Head, 0, -10, 0);
                     Rot(p, B::UpperLegL, -8);
                     Rot(p, B::UpperLegR, 6);
                 }});
    c.push_back({"crawl", 1.4f, true, [](float t, Pose& p) {
                     p[B::Hips].offset = Vec3(0, -0.72f, 0);
                     // Pitching the hips tips the whole body, since the other bones hang below
                     // them. The head pitches back to look ahead.
                     Rot(p, B::Hips, 78);
                     Rot(p, B::Head, -60);
                     Rot(p, B::UpperArmL, -150 + 25 * S(t));
                     Rot(p, B::UpperArmR, -150 + 25 * S(t, Math::PI));
                     Rot(p, B::LowerArmL, -40);
                     Rot(p, B::LowerArmR, -40);
                     // Clamping the sine at zero lets each leg rest for half the cycle while the
                     // other one moves.
                     Rot(p, B::UpperLegL, -25 * std::max(0.0f, S(t, Math::PI)), 0, -8);
                     Rot(p, B::UpperLegR, -25 * std::max(0.0f, S(t)), 0, 8);
                     Rot(p, B::LowerLegL, 30 * std::max(0.0f, S(t, Math::PI)));
                     Rot(p, B::LowerLegR, 30 * std::max(0.0f, S(t)));
                 }});
    c.push_back({"climb", 1.0f, true, [](float t, Pose& p) {
                     Rot(p, B::UpperArmL, -160 + 25 * S(t));
                     Rot(p, B::UpperArmR, -160 + 25 * S(t, Math::PI));
                     Rot(p, B::LowerArmL, -30 - 20 * std::max(0.0f, S(t)));
                     Rot(p, B::LowerArmR, -30 - 20 * std::max(0.0f, S(t, Math::PI)));
                     // The thigh rests at -55 and lifts to -85 in its half of the cycle.
                     Rot(p, B::UpperLegL, -55 - 30 * std::max(0.0f, S(t, Math::PI)));
                     Rot(p, B::UpperLegR, -55 - 30 * std::max(0.0f, S(t)));
                     Rot(p, B::LowerLegL, 80);
                     Rot(p, B::LowerLegR, 80);
                     Rot(p, B::Head, -20);
                 }});
    c.push_back({"jump", 0.8f, false, [](float t, Pose& p) {
                     // crouch, push off, tuck, land
                     float crouch = 1 - Smooth(0.0f, 0.25f, t) + Smooth(0.75f, 1.0f, t) * 0.5f;
                     float tuck = Smooth(0.25f, 0.45f, t) * (1 - Smooth(0.6f, 0.8f, t));
                     p[B::Hips].offset = Vec3(0, -0.2f * crouch, 0);
                     // Crouch and tuck add up. At t = 0 crouch is 1 and the hip angle -40; at 0.5
                     // only tuck is left, giving -70; at 1 crouch is back at 0.5, giving -20, so
                     // the clip ends in a half crouch.
                     float hip = -40 * crouch - 70 * tuck;
                     Rot(p, B::UpperLegL, hip);
                     Rot(p, B::UpperLegR, hip + 10);
                     Rot(p, B::LowerLegL, 70 * crouch + 100 * tuck);
                     Rot(p, B::LowerLegR, 70 * crouch + 100 * tuck);
                     // The rising and falling curves multiply into a plateau: arms fully up from
                     // 0.35 to 0.7 and down again at 1.
                     Rot(p, B::UpperArmL, -120 * Smooth(0.15f, 0.35f, t) * (1 - Smooth(0.7f, 1.0f, t)));
                     Rot(p, B::UpperArmR, -120 * Smooth(0.15f, 0.35f, t) * (1 - Smooth(0.7f, 1.0f, t)));
                     Rot(p, B::Spine, 20 * crouch);
                 }});
    c.push_back({"slide", 1.0f, true, [](float t, Pose& p) {
                     p[B::Hips].offset = Vec3(0, -0.55f, 0);
                     Rot(p, B::Spine, -28 + S(t));
                     Rot(p, B::UpperLegL, -80);
                     Rot(p, B::LowerLegL, 5);
                     Rot(p, B::UpperLegR, -40);
                     Rot(p, B::LowerLegR, 90);
                     Rot(p, B::UpperArmL, 35, 0, -40);
                     Rot(p, B::UpperArmR, -60, 0, 20);
                     Rot(p, B::Head, -15);
                 }});
    c.push_back({"dance", 1.0f, true, [](float t, Pose& p) {
                     p[B::Hips].offset = Vec3(0.06f * S(t), -0.05f * std::abs(S(t)), 0);
                     Rot(p, B::Hips, 0, 15 * S(t), 0);
                     Rot(p, B::Spine, 0, 0, 8 * S(t));
                     Rot(p, B::UpperArmL, -150 + 20 * S(t, 0.5f), 0, -20);
                     // A phase of 3.6 is close to 0.5 plus pi, so this arm moves almost opposite
                     // to the left one.
                     Rot(p, B::UpperArmR, -150 + 20 * S(t, 3.6f), 0, 20);
                     Rot(p, B::LowerArmL, -40 * std::abs(S(t)));
                     Rot(p, B::LowerArmR, -40 * std::abs(C(t)));
                     Rot(p, B::UpperLegL, -20 * std::max(0.0f, S(t)));
                     Rot(p, B::UpperLegR, -20 * std::max(0.0f, S(t, Math::PI)));
                     Rot(p, B::LowerLegL, 35 * std::max(0.0f, S(t)));
                     Rot(p, B::LowerLegR, 35 * std::max(0.0f, S(t, Math::PI)));
                     Rot(p, B::Head, 6 * S(2 * t), 0, 0);
                 }});
    c.push_back({"dance2", 0.8f, true, [](float t, Pose& p) {
                     p[B::Hips].offset = Vec3(0, -0.12f * std::abs(S(t)), 0);
                     Rot(p, B::Spine, 10 * std::abs(S(t)));
                     // Opposite signs make the arms alternate: at t = 0.25 the left is at -20 and
                     // the right at -140.
                     Rot(p, B::UpperArmL, -80 + 60 * S(t), 0, -40);
                     Rot(p, B::UpperArmR, -80 - 60 * S(t), 0, 40);
                     Rot(p, B::LowerArmL, -90);
                     Rot(p, B::LowerArmR, -90);
                     Rot(p, B::UpperLegL, -30 * std::abs(S(t)), 0, -10);
                     Rot(p, B::UpperLegR, -30 * std::abs(S(t)), 0, 10);
                     Rot(p, B::LowerLegL, 50 * std::abs(S(t)));
                     Rot(p, B::LowerLegR, 50 * std::abs(S(t)));
                 }});
    c.push_back({"swim", 1.2f, true, [](float t, Pose& p) {
                     p[B::Hips].offset = Vec3(0, -0.9f, 0);
                     Rot(p, B::Hips, 70);
                     Rot(p, B::Head, -55);
                     // Rescales the sine to 0..1, so the arm sweeps between 0 and -180 degrees.
                     Rot(p, B::UpperArmL, -180 * (0.5f + 0.5f * S(t)), 0, -10);
                     Rot(p, B::UpperArmR, -180 * (0.5f + 0.5f * S(t, Math::PI)), 0, 10);
                     Rot(p, B::UpperLegL, 15 * S(2 * t));
                     Rot(p, B::UpperLegR, 15 * S(2 * t, Math::PI));
                     // The offset equals the amplitude, which keeps the knee between 0 and 20 and
                     // never bends it backwards.
                     Rot(p, B::LowerLegL, 10 + 10 * S(2 * t));
                     Rot(p, B::LowerLegR, 10 + 10 * S(2 * t, Math::PI));
                 }});
    c.push_back({"fear", 0.5f, true, [](float t, Pose& p) {
                     // Four small shakes per cycle make the tremble.
                     p[B::Hips].offset = Vec3(0.01f * S(4 * t), -0.35f, 0);
                     Rot(p, B::UpperLegL, -70);
                     Rot(p, B::UpperLegR, -70);
                     Rot(p, B::LowerLegL, 100);
                     Rot(p, B::LowerLegR, 100);
                     Rot(p, B::Spine, 35 + 2 * S(4 * t));
                     Rot(p, B::Head, 30);
                     Rot(p, B::UpperArmL, -150, 0, -30);
                     Rot(p, B::UpperArmR, -150, 0, 30);
                     Rot(p, B::LowerArmL, -110 + 3 * S(4 * t));
                     Rot(p, B::LowerArmR, -110 - 3 * S(4 * t));
                 }});
    auto die = [](float t, Pose& p) {
        // The fall is finished at t = 0.8 and the body lies still for the remainder.
        float f = Smooth(0.0f, 0.8f, t);
        p[B::Hips].offset = Vec3(0, -0.8f * f, -0.3f * f);
        Rot(p, B::Hips, -85 * f);
        // The factor f * (1 - f) * 4 is 0 at both ends and 1 halfway, so the leg buckles during
        // the fall and ends straight.
        Rot(p, B::UpperLegL, -30 * f * (1 - f) * 4);
        Rot(p, B::LowerLegL, 60 * f * (1 - f) * 4);
        Rot(p, B::UpperArmL, -60 * f, 0, -50 * f);
        Rot(p, B::UpperArmR, -30 * f, 0, 70 * f);
        Rot(p, B::Head, -20 * f);
    };
    c.push_back({"die", 1.2f, false, die});
    c.push_back({"fall", 1.2f, false, die});
    auto shoot = [](float t, Pose& p) {
        // Kick is 0 at t = 0, about 0.64 at 0.05 and nearly 0 at 1, so the clip starts and ends
        // close to the plain rifle pose.
        float kick = std::exp(-8 * t) * (1 - std::exp(-60 * t));  // sharp rise, quick settle
        Rifle(p);
        // Repeats the base angles from Rifle and adds the kick, so a change to the upper arms
        // there must be made here too.
        p[B::UpperArmR].rotation = Math::Euler(-75 - 14 * kick, -15, 0);
        p[B::UpperArmL].rotation = Math::Euler(-85 - 12 * kick, 25, 0);
        Rot(p, B::Chest, -6 * kick);
        Rot(p, B::Head, -3 * kick);
        p[B::Chest].offset = Vec3(0, 0, -0.03f * kick);
    };
    c.push_back({"shoot", 0.35f, false, shoot});
    c.push_back({"recoil", 0.35f, false, shoot});
    return c;
}

struct Library {
    std::mutex mutex;
    std::map<std::string, AnimationClip> clips;
    Library() {
        // The name is read as the key before the assignment moves the clip's contents away.
        for (auto& clip : BuiltIns()) clips[clip.name] = std::move(clip);
    }
};
// A local static is built on first use, and C++ makes that thread-safe, so clips can be looked up
// even from other static initialisers.
Library& Lib() {
    static Library lib;
    return lib;
}

}  // namespace

// The lock covers the lookup, not later use of the pointer. Map nodes stay in place when other
// clips are added, but registering the same name again overwrites the clip behind the pointer.
const AnimationClip* AnimationLibrary::Find(const std::string& name) {
    Library& l = Lib();
    std::lock_guard lock(l.mutex);
    auto it = l.clips.find(name);
    return it == l.clips.end() ? nullptr : &it->second;
}

void AnimationLibrary::Register(AnimationClip clip) {
    // Written as a negated test so that NaN, like zero and negative lengths, becomes 1.
    if (!(clip.length > 0)) clip.length = 1.0f;
    Library& l = Lib();
    std::lock_guard lock(l.mutex);
    l.clips[clip.name] = std::move(clip);
}

// Returns copies in sorted order, as the map keeps its keys.
std::vector<std::string> AnimationLibrary::Names() {
    Library& l = Lib();
    std::lock_guard lock(l.mutex);
    std::vector<std::string> out;
    for (const auto& [name, clip] : l.clips) out.push_back(name);
    return out;
}

}  // namespace engine
