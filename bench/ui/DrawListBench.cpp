// Cost of building the UI draw list for a store-sized panel: 200 elements,
// each an image with a rich-text label, plus hit testing over it.
#include <benchmark/benchmark.h>

#include <string>

#include "engine_core/World.hpp"
#include "engine_input/Input.hpp"
#include "engine_ui/Ui.hpp"

using namespace engine;

namespace {

// Builds the store panel that the benchmarks below share. The world is a member because the
// objects and the label pointers must last as long as the timed loop; labels only points at
// components and does not own them.
struct Panel {
    World world;
    std::vector<UiText*> labels;
    explicit Panel(int elements) {
        Input::Install(world);
        Ui::Install(world);
        // The grid is laid out for this size: 4 columns of 270 fill the width of 1080, and 200
        // elements make 50 rows of 38, which is 1900 of the 1920 height.
        Canvas::SetScreenSize(1080, 1920);
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<Canvas>();
        GameObject* panel = GameObject::Create("Panel", root->transform());
        auto* pr = panel->AddComponent<UiRect>();
        pr->anchorMin = {0, 0};
        pr->anchorMax = {1, 1};
        pr->sizeDelta = {0, 0};
        panel->AddComponent<CanvasGroup>()->alpha = 0.9f;
        for (int i = 0; i < elements; ++i) {
            GameObject* item = GameObject::Create("Item", panel->transform());
            auto* r = item->AddComponent<UiRect>();
            r->anchorMin = r->anchorMax = {0, 1};
            r->pivot = {0, 1};
            // Column is i % 4 and row is i / 4, with y going negative for lower rows: item 7 is in
            // column 3, row 1, at (810, -38).
            r->anchoredPosition = {static_cast<float>((i % 4) * 270), -static_cast<float>((i / 4) * 38)};
            r->sizeDelta = {260, 36};
            auto* img = item->AddComponent<UiImage>();
            // The two tests mix the image kinds: item 3 is filled radially, item 6 filled
            // horizontally, and items 1 and 2 are simple, where the fill settings are still
            // assigned.
            img->imageType = i % 3 == 0 ? UiImageType::Filled : UiImageType::Simple;
            img->fillMethod = i % 2 ? UiFillMethod::Radial360 : UiFillMethod::Horizontal;
            img->fillAmount = 0.6f;
            GameObject* labelObject = GameObject::Create("Label", item->transform());
            auto* lr = labelObject->AddComponent<UiRect>();
            lr->anchorMin = {0, 0};
            lr->anchorMax = {1, 1};
            lr->sizeDelta = {-10, 0};
            auto* label = labelObject->AddComponent<UiText>();
            label->text = "Item " + std::to_string(i) + " <color=#FFCC00>x" + std::to_string(i % 9) + "</color>";
            label->fontSize = 26;
            label->bestFit = i % 5 == 0;
            label->alignment = TextAnchor::MiddleLeft;
            labels.push_back(label);
        }
        Ui::Rebuild();  // warm the glyph atlas
    }
};

// Nothing changes between passes, so this is the cost of a rebuild with steady content, to compare
// with the changing-text case below.
void BM_BuildDrawList(benchmark::State& state) {
    Panel p(static_cast<int>(state.range(0)));
    std::size_t quads = 0;
    for (auto _ : state) {
        const UiDrawList& list = Ui::Rebuild();
        quads = list.quads.size();
        benchmark::DoNotOptimize(quads);
    }
    state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_BuildDrawList)->Arg(200)->Unit(benchmark::kMicrosecond);

// Every label changes every frame (a ticking counter): layout runs each build.
void BM_BuildDrawListChangingText(benchmark::State& state) {
    Panel p(static_cast<int>(state.range(0)));
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (std::size_t i = 0; i < p.labels.size(); ++i)
            p.labels[i]->text = "Item " + std::to_string(i) + " <color=#FFCC00>x" + std::to_string(frame % 1000) + "</color>";
        // Using the quad count keeps the compiler from dropping the result of the rebuild.
        benchmark::DoNotOptimize(Ui::Rebuild().quads.size());
    }
}
BENCHMARK(BM_BuildDrawListChangingText)->Arg(200)->Unit(benchmark::kMicrosecond);

// Repeats one hit test at a fixed point on an unchanged panel; x = 400 lies inside the second
// column, which spans 270 to 530.
void BM_Raycast(benchmark::State& state) {
    Panel p(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Ui::Raycast({400, 1500}).graphic);
}
BENCHMARK(BM_Raycast)->Arg(200)->Unit(benchmark::kMicrosecond);

// A whole frame: pointer handling, tweens and the list, through the world loop.
void BM_WorldFrame(benchmark::State& state) {
    Panel p(static_cast<int>(state.range(0)));
    for (auto _ : state) p.world.Frame(1.0f / 60);
}
BENCHMARK(BM_WorldFrame)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
