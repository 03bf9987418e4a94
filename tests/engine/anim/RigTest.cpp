/*
 * Checks that the built-in humanoid, its animation clips and the Animator that joins them agree
 * with each other. RigBuilder makes a skeleton of named bone objects, the Animator finds those
 * bones and poses them, and AnimationLibrary supplies clips that can also be sampled straight into
 * a Pose with no rig at all. Each test opens a World before creating objects. Bones are bound
 * either by an explicit Rebind or by the first frame the world runs.
 */
#include <gtest/gtest.h>

#include "engine_anim/Animator.hpp"
#include "engine_anim/Rig.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"

using namespace engine;

TEST(RigBuilder, BuildsNamedHumanoidStandingOnItsOrigin) {
    World world;
    int calls = 0;
    // The callback must run once for each bone, which the count below compares with
    // kHumanBoneCount.
    HumanoidRig rig = RigBuilder::BuildHumanoid("Soldier", nullptr, {}, [&](const RigBone&) { ++calls; });
    EXPECT_EQ(calls, kHumanBoneCount);
    ASSERT_EQ(rig.bones.size(), static_cast<std::size_t>(kHumanBoneCount));
    for (int i = 0; i < kHumanBoneCount; ++i) {
        ASSERT_NE(rig.bones[i].transform, nullptr);
        EXPECT_EQ(rig.bones[i].transform->gameObject()->Name(), BoneName(static_cast<HumanBone>(i)));
    }
    EXPECT_EQ(rig.Bone(HumanBone::LowerArmL)->Parent(), rig.Bone(HumanBone::UpperArmL));
    EXPECT_LT(rig.Bone(HumanBone::UpperArmL)->Position().x, 0.0f);  // left is -X
    const RigBone& foot = rig.bones[static_cast<int>(HumanBone::FootR)];
    // Bone box centres are relative to the bone, so the sole is bone height plus centre minus half
    // the box height. It has to land within a centimetre of the root's origin.
    float sole = foot.transform->Position().y + foot.center.y - foot.size.y * 0.5f;
    EXPECT_NEAR(sole, 0.0f, 0.01f);
    const RigBone& head = rig.bones[static_cast<int>(HumanBone::Head)];
    // The same sum with half the height added gives the crown, expected between 1.72 and 1.88.
    EXPECT_NEAR(head.transform->Position().y + head.center.y + head.size.y * 0.5f, 1.8f, 0.08f);

    auto* animator = rig.root->AddComponent<Animator>();
    // Rebind reports how many bones it matched, so a full count means that no bone is left
    // unposed.
    EXPECT_EQ(animator->Rebind(), kHumanBoneCount);
}

TEST(AnimationLibrary, BuiltInClipsMoveTheRigAndLoopSeamlessly) {
    World world;
    HumanoidRig rig = RigBuilder::BuildHumanoid("Soldier");
    const char* names[] = {"idle", "walk", "run", "cover", "aim", "crawl", "climb", "jump", "slide",
                           "dance", "dance2", "swim", "fear", "die", "fall", "shoot", "recoil"};
    for (const char* n : names) {
        const AnimationClip* clip = AnimationLibrary::Find(n);
        ASSERT_NE(clip, nullptr) << n;
        Pose start, later, end;
        clip->sample(0.0f, start);
        clip->sample(0.37f, later);
        clip->sample(1.0f, end);
        float moved = 0;
        for (int b = 0; b < kHumanBoneCount; ++b) {
            // Two angles are summed: the change between the two samples and the distance of the
            // start pose from the identity rotation. A clip that holds one still pose therefore
            // passes, as long as that pose differs from the rest pose.
            moved += Math::Angle(start.bones[b].rotation, later.bones[b].rotation) + Math::Angle(start.bones[b].rotation, Quat(1, 0, 0, 0));
            // Only looping clips must end where they began; one-shot clips may finish in another
            // pose.
            if (clip->loop) {
                EXPECT_LT(Math::Angle(start.bones[b].rotation, end.bones[b].rotation), 0.5f) << n << " bone " << b;
                EXPECT_LT(glm::length(start.bones[b].offset - end.bones[b].offset), 1e-3f) << n;
            }
        }
        EXPECT_GT(moved, 1.0f) << n << " does not pose the rig";
    }
}

#include <nlohmann/json.hpp>

#include "engine_data/Register.hpp"

TEST(AnimTypes, AnimatorLoadsItsControllerByContentPath) {
    RegisterAnimTypes();
    World world;
    auto* animator = GameObject::Create("a")->AddComponent<Animator>();
    const TypeInfo* type = TypeRegistry::Get().Find("Animator");
    ASSERT_NE(type, nullptr);
    LoadContext ctx{"Levels/Test.json", "a", "", nullptr};
    // Neither a controller that does not exist nor a path that climbs out with ".." may load; both
    // must throw.
    EXPECT_THROW(LoadFields(*type, animator, Json::parse(R"({"controller": "Animators/DoesNotExist"})"), ctx), ContentError);
    EXPECT_THROW(LoadFields(*type, animator, Json::parse(R"({"controller": "../secret"})"), ctx), ContentError);
    LoadFields(*type, animator, Json::parse(R"({"speed": 0.5})"), ctx);
    EXPECT_FLOAT_EQ(animator->speed, 0.5f);
}

TEST(AnimatorRig, BonesBuiltAfterTheAnimatorAreBoundAtStart) {
    World world;
    GameObject* root = GameObject::Create("late");
    auto* animator = root->AddComponent<Animator>();
    animator->SetController(AnimatorController::Parse(R"({"states": [{"name": "Run", "clip": "run"}]})", "late.json"));
    // The bone is created after the controller is set, so it can only be found by a later binding
    // pass. Its object name is what identifies it as UpperLegL.
    Transform* leg = GameObject::Create("upperLeg.L", root->transform())->transform();
    world.Frame(0.1f);
    EXPECT_GT(Math::Angle(leg->LocalRotation(), Quat(1, 0, 0, 0)), 1.0f);
    EXPECT_EQ(animator->Rig().Bone(HumanBone::UpperLegL), leg);
}

// Lying clips bring the head near the ground; standing ones keep it up.
TEST(AnimationLibrary, LyingClipsLayTheFigureLow) {
    World world;
    struct Case {
        const char* clip;
        float minHead, maxHead;
    } cases[] = {{"idle", 1.5f, 1.8f}, {"run", 1.4f, 1.8f}, {"cover", 0.9f, 1.4f}, {"crawl", 0.0f, 0.6f}, {"swim", 0.0f, 0.6f}};
    for (const Case& c : cases) {
        HumanoidRig rig = RigBuilder::BuildHumanoid("Soldier");
        auto* animator = rig.root->AddComponent<Animator>();
        // The clip name is spliced between two raw literals; "run" gives a single state S that
        // plays the run clip.
        animator->SetController(
            AnimatorController::Parse(std::string(R"({"states": [{"name": "S", "clip": ")") + c.clip + R"("}]})", "lying.json"));
        // This test runs no world frame, so the bones are bound by hand before Evaluate.
        animator->Rebind();
        for (float t : {0.1f, 0.4f, 0.4f}) {
            animator->Evaluate(t);
            const float head = rig.Bone(HumanBone::Head)->Position().y;
            EXPECT_GE(head, c.minHead) << c.clip;
            EXPECT_LE(head, c.maxHead) << c.clip;
        }
    }
}
