#pragma once
// Small helpers shared by the UI tests: a world with input, tweens and the UI
// system, and builders for canvases and rectangles.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_input/Input.hpp"
#include "engine_tween/Tween.hpp"
#include "engine_ui/Ui.hpp"

namespace uitest {

using namespace engine;

struct UiFixture : ::testing::Test {
    World world;
    UiFixture() {
        Time::Reset();
        Input::Install(world);
        Tweens::Install(world);
        Ui::Install(world);
        Ui::SetPointerSource(nullptr);
        Canvas::SetScreenSize(1080, 1920);
    }
    ~UiFixture() override { Ui::SetPointerSource(nullptr); }

    Canvas* MakeCanvas(int sortOrder = 0, const char* name = "Canvas") {
        GameObject* go = GameObject::Create(name);
        Canvas* c = go->AddComponent<Canvas>();
        c->sortOrder = sortOrder;
        return c;
    }
    // A rectangle with fixed size at the given anchor/pivot.
    UiRect* MakeRect(Component* parent, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size, const char* name = "Rect") {
        GameObject* go = GameObject::Create(name, parent->transform());
        UiRect* r = go->AddComponent<UiRect>();
        r->anchorMin = r->anchorMax = anchor;
        r->pivot = pivot;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return r;
    }
    UiImage* MakeImage(Component* parent, Vec2 centre, Vec2 size, const char* name = "Image") {
        UiRect* r = MakeRect(parent, {0, 0}, {0.5f, 0.5f}, centre, size, name);
        return r->gameObject()->AddComponent<UiImage>();
    }

    // Pointer helpers: each runs one frame.
    void Down(Vec2 p) {
        Input::InjectPointerDown(p);
        world.Frame(1.0f / 60);
    }
    void Move(Vec2 p) {
        Input::InjectPointerMove(p);
        world.Frame(1.0f / 60);
    }
    void Up(Vec2 p) {
        Input::InjectPointerUp(p);
        world.Frame(1.0f / 60);
    }
    void Tap(Vec2 p) {
        Down(p);
        Up(p);
    }
};

// Area of a quad drawn as the triangles (0,1,2) and (0,2,3).
inline float QuadArea(const UiQuad& q) {
    auto tri = [](Vec2 a, Vec2 b, Vec2 c) { return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f; };
    return tri(q.corners[0], q.corners[1], q.corners[2]) + tri(q.corners[0], q.corners[2], q.corners[3]);
}

inline Rect Bounds(const UiQuad& q) {
    Vec2 lo = q.corners[0], hi = q.corners[0];
    for (const Vec2& c : q.corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

}  // namespace uitest
