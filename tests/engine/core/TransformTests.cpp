/*
 * Checks Transform's geometry and the stamps that tell a reader something has moved. Geometry is
 * compared with hand-worked positions or with products of the local values along the parent chain.
 * Stamps are compared with ones read earlier, across moves, reads and changes of parent. Since
 * world values are cached, several tests read them between changes on purpose: a change that fails
 * to reach a descendant would leave an old value or an old stamp behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"

using namespace engine;

namespace {

// Compares component by component. Callers pass a looser eps for angles in degrees, where rounding
// errors are larger than in unit vectors.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct TransformTest : ::testing::Test {
    World world;
};

// Forward is +Z without rotation, so a yaw of 90 turns it to +X, and a positive pitch gives it a
// negative y. Angles read back are wrapped: -10 comes back as 350 and 370 as 10.
TEST_F(TransformTest, YawTurnsForwardToTheRightAndPitchLooksDown) {
    auto* t = GameObject::Create("t")->transform();
    t->SetEulerAngles({0, 90, 0});
    ExpectNear(t->Forward(), {1, 0, 0});
    t->SetEulerAngles({30, 0, 0});
    EXPECT_LT(t->Forward().y, 0);
    t->SetEulerAngles({-10, 370, 0});
    ExpectNear(t->EulerAngles(), {350, 10, 0}, 1e-3f);
}

TEST_F(TransformTest, ChildFollowsParentAndKeepsWorldPlaceOnReparent) {
    auto* parent = GameObject::Create("p")->transform();
    auto* child = GameObject::Create("c")->transform();
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    // With false the child keeps its local values and not its world place. The parent's yaw of 90
    // turns local +Z into world +X, so a local (0, 0, 2) ends up at 10 + 2 = 12 on x.
    child->SetParent(parent, false);
    child->SetLocalPosition({0, 0, 2});
    ExpectNear(child->Position(), {12, 0, 0});
    std::uint64_t stamp = child->ChangeStamp();
    parent->SetPosition({0, 0, 0});
    EXPECT_NE(child->ChangeStamp(), stamp) << "moving a parent moves the child";
    ExpectNear(child->Position(), {2, 0, 0});
    // With true the world place is kept and the local values are rewritten: position (2, 0, 0) and
    // yaw 90 now belong to the child itself.
    child->SetParent(nullptr, true);
    ExpectNear(child->Position(), {2, 0, 0});
    ExpectNear(child->EulerAngles(), {0, 90, 0}, 1e-3f);
}

TEST_F(TransformTest, PointConversionsRoundTripWithScale) {
    auto* t = GameObject::Create("t")->transform();
    t->SetPosition({1, 2, 3});
    t->SetEulerAngles({0, 45, 0});
    t->SetLocalScale({2, 2, 2});
    Vec3 p{0.5f, -1, 4};
    ExpectNear(t->InverseTransformPoint(t->TransformPoint(p)), p);
    // Scale comes first, then rotation, then position: (0, 0, 1) grows to length 2, and a yaw of
    // 45 splits it into 2 * sin 45 = sqrt(2) on x and the same on z.
    ExpectNear(t->TransformPoint({0, 0, 1}), Vec3(1, 2, 3) + Vec3(std::sqrt(2.0f), 0, std::sqrt(2.0f)));
}

TEST_F(TransformTest, ChangeStampsNeverRepeatAcrossReparenting) {
    // Physics follows moved colliders by their stamp: a stamp seen once must never
    // come back, or a move would go unnoticed.
    auto* busy = GameObject::Create("busy")->transform();
    auto* quiet = GameObject::Create("quiet")->transform();
    auto* child = GameObject::Create("child", busy)->transform();
    // Puts busy's history well ahead of quiet's. If a stamp were built from per-parent move
    // counts, the child would fall back to low values under quiet and could climb through old ones
    // in the 40 moves below.
    for (int i = 0; i < 20; ++i) busy->SetPosition({float(i), 0, 0});
    std::set<std::uint64_t> seen{child->ChangeStamp()};
    child->SetParent(quiet);
    for (int i = 0; i < 40; ++i) {
        // insert reports false in second when the stamp is already in the set.
        EXPECT_TRUE(seen.insert(child->ChangeStamp()).second) << "stamp repeated after " << i << " moves";
        quiet->SetPosition({0, float(i), 0});
    }
}

TEST_F(TransformTest, KeptWorldRotationAndScaleFollowEveryChangeAboveThem) {
    // World rotation and scale are kept after the first read: each change above a
    // transform must reach it, and the value is the same product worked out afresh.
    auto* a = GameObject::Create("a")->transform();
    auto* b = GameObject::Create("b", a)->transform();
    auto* c = GameObject::Create("c", b)->transform();
    auto* other = GameObject::Create("other")->transform();
    // Different angles on three axes, so that multiplying rotations in the wrong order gives a
    // visibly different result.
    c->SetLocalEulerAngles({10, 20, 30});
    c->SetLocalScale({1, 2, 3});
    // Works the world values out twice. r and s are gathered from the child upwards and compared
    // with a tolerance; want and wantScale are multiplied parent first and compared exactly. Float
    // products grouped differently can differ in the last bits, so exact equality holds just for
    // the grouping the transform itself uses.
    auto expect = [&](const char* after) {
        Quat r = c->LocalRotation();
        Vec3 s = c->LocalScale();
        for (Transform* p = c->Parent(); p; p = p->Parent()) {
            r = p->LocalRotation() * r;  // the same order as parent-first products
            s = p->LocalScale() * s;
        }
        // Rebuilt parent first, as the transform does.
        Quat want = c->LocalRotation();
        Vec3 wantScale = c->LocalScale();
        std::vector<Transform*> chain;
        // Inserting at the front turns the upward walk into root-first order, so chain[0] is the
        // root.
        for (Transform* p = c->Parent(); p; p = p->Parent()) chain.insert(chain.begin(), p);
        // Without a parent the local values already are the world values; this is the case once c
        // has left the hierarchy.
        if (!chain.empty()) {
            Quat acc = chain[0]->LocalRotation();
            Vec3 accScale = chain[0]->LocalScale();
            for (std::size_t i = 1; i < chain.size(); ++i) {
                acc = acc * chain[i]->LocalRotation();
                accScale = accScale * chain[i]->LocalScale();
            }
            want = acc * c->LocalRotation();
            wantScale = accScale * c->LocalScale();
        }
        EXPECT_EQ(c->Rotation(), want) << after;
        EXPECT_EQ(c->LossyScale(), wantScale) << after;
        ExpectNear(c->Forward(), r * Vec3(0, 0, 1), 1e-5f);
        ExpectNear(c->LossyScale(), s, 1e-5f);
    };
    // Also makes c fill its cached values, so the calls after each change can catch one that was
    // not refreshed.
    expect("at first");
    a->SetEulerAngles({0, 90, 0});
    expect("after the root turned");
    b->SetLocalRotation(Math::Euler(45, 0, 0));
    expect("after the middle turned");
    a->SetLocalScale({2, 2, 2});
    expect("after the root grew");
    // b keeps its local values, so c's world values change through the new parent alone.
    b->SetParent(other, false);
    expect("after a new parent");
    other->SetRotation(Math::Euler(0, 0, 90));
    other->SetLocalScale({0.5f, 1, 1});
    expect("after the new parent turned and shrank");
    // Keeping the world place rewrites c's local values; the lambda reads them afresh, so it needs
    // no special case here.
    c->SetParent(nullptr, true);
    expect("after leaving the hierarchy");
    c->SetRotation(Math::Euler(5, 6, 7));
    expect("after its own world rotation was set");
}

// A rig is set parent first, bone by bone, and read afterwards: marking a transform
// whose subtree is already marked and unread since may stop there. Whatever the order of
// moves and reads, a reader sees a new stamp exactly when something above or at the
// transform moved since it last looked, and the cached world values are never stale.
TEST_F(TransformTest, StampsAndWorldValuesStayTrueWhenMovesAndReadsInterleave) {
    auto* hips = GameObject::Create("hips")->transform();
    auto* spine = GameObject::Create("spine", hips)->transform();
    auto* arm = GameObject::Create("arm", spine)->transform();
    auto* hand = GameObject::Create("hand", arm)->transform();
    spine->SetLocalPosition({0, 1, 0});
    arm->SetLocalPosition({1, 0, 0});
    hand->SetLocalPosition({0.5f, 0, 0});
    // These first reads matter: a stamp must be seen before a later move is required to change it.
    std::uint64_t seenHand = hand->ChangeStamp(), seenArm = arm->ChangeStamp();
    struct Step {
        const char* what;
        std::function<void()> apply;
        // Whether the hand and the arm must show a new stamp after the step. Moving the hand alone
        // must leave the arm's stamp as it was.
        bool handMoves, armMoves;
    };
    // The lambdas capture by reference and run later, in list order, each starting from the pose
    // the one before left.
    const std::vector<Step> steps = {
        {"a whole rig pass, parent first", [&] {
             hips->SetLocalPositionAndRotation({0, 0, 1}, Math::Euler({0, 90, 0}));
             spine->SetLocalPositionAndRotation({0, 1, 0}, Math::Euler({0, 0, 10}));
             arm->SetLocalPositionAndRotation({1, 0, 0}, Math::Euler({0, 0, 0}));
             hand->SetLocalPositionAndRotation({0.5f, 0, 0}, Math::Euler({0, 0, 0}));
         }, true, true},
        {"nothing", [] {}, false, false},
        {"the hand alone", [&] { hand->SetLocalPosition({0.6f, 0, 0}); }, true, false},
        {"the hips twice, unread between", [&] {
             // The second move meets a subtree that is already marked and not read since. Stopping
             // early there is allowed, but readers must still see a new stamp and the final
             // position.
             hips->SetPosition({2, 0, 0});
             hips->SetPosition({3, 0, 0});
         }, true, true},
        {"the spine after its world value was read", [&] {
             (void)spine->Position();
             spine->SetLocalEulerAngles({0, 0, 20});
         }, true, true},
        {"the hips, then the stamps are read, then the hips again", [&] {
             hips->SetLocalScale({2, 2, 2});
             // Replaces the stamps seen before the step, so the check after it is about the second
             // hips move alone. Had the reads not cleared the earlier marking, that move would go
             // unnoticed.
             seenHand = hand->ChangeStamp();
             seenArm = arm->ChangeStamp();
             hips->SetPosition({4, 0, 0});
         }, true, true},
    };
    for (const Step& st : steps) {
        st.apply();
        // Compared with the expected bool in both directions, so a stamp that changes without a
        // move fails as well as one that stays put after a move.
        EXPECT_EQ(hand->ChangeStamp() != seenHand, st.handMoves) << st.what;
        EXPECT_EQ(arm->ChangeStamp() != seenArm, st.armMoves) << st.what;
        seenHand = hand->ChangeStamp();
        seenArm = arm->ChangeStamp();
        // The cached world place is the product of the locals, as worked out afresh.
        Mat4 m = Math::TRS(hips->LocalPosition(), hips->LocalRotation(), hips->LocalScale());
        // Multiplied root first; after the loop m is the hand's world matrix, and m[3] holds its
        // position.
        for (Transform* t : {spine, arm, hand}) m = m * Math::TRS(t->LocalPosition(), t->LocalRotation(), t->LocalScale());
        ExpectNear(hand->Position(), Vec3(m[3]));
    }
}

// ChangeStamp reacts to moves above the transform as well, LocalChangeStamp to the transform's
// own. After a parent's move the two differ; after the child's own change they are equal again.
TEST_F(TransformTest, LocalStampsChangeOnlyWithTheTransformsOwnPlaceInItsParent) {
    auto* parent = GameObject::Create("p")->transform();
    auto* child = GameObject::Create("c", parent)->transform();
    auto* other = GameObject::Create("o")->transform();
    std::uint64_t local = child->LocalChangeStamp();
    parent->SetPosition({1, 2, 3});
    parent->SetEulerAngles({0, 30, 0});
    parent->SetLocalScale({2, 2, 2});
    EXPECT_EQ(child->LocalChangeStamp(), local) << "a parent's move is not the child's own";
    EXPECT_NE(child->ChangeStamp(), local);
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"local position", [&] { child->SetLocalPosition({0, 1, 0}); }},
        {"local rotation", [&] { child->SetLocalEulerAngles({10, 0, 0}); }},
        {"local scale", [&] { child->SetLocalScale({1, 3, 1}); }},
        {"world position", [&] { child->SetPosition({5, 5, 5}); }},
        {"world rotation", [&] { child->SetEulerAngles({0, 0, 45}); }},
        {"both at once", [&] { child->SetLocalPositionAndRotation({0, 0, 1}, Quat(1, 0, 0, 0)); }},
        {"a new parent", [&] { child->SetParent(other); }},
    };
    // The list includes world setters and a new parent, since both rewrite the local place. local
    // moves on with each round, so a change is measured against the one just before it and the
    // stamp has to keep growing.
    for (const Change& c : changes) {
        c.apply();
        EXPECT_GT(child->LocalChangeStamp(), local) << c.what;
        EXPECT_EQ(child->LocalChangeStamp(), child->ChangeStamp()) << c.what;
        local = child->LocalChangeStamp();
    }
}

TEST_F(TransformTest, FindByPathAndCyclesRefused) {
    auto* a = GameObject::Create("a")->transform();
    auto* b = GameObject::Create("b", a)->transform();
    auto* c = GameObject::Create("c", b)->transform();
    // The path is relative to a and does not name it; a missing last part gives null, not the
    // nearest match.
    EXPECT_EQ(a->Find("b/c"), c);
    EXPECT_EQ(a->Find("b/x"), nullptr);
    // c is below a, so accepting this would close a loop, and a walk up through Parent() would
    // never reach null. The call is ignored and a stays a root.
    a->SetParent(c);
    EXPECT_EQ(a->Parent(), nullptr);
}

}  // namespace
