// A screen built at its first opening fails only when a player opens it: the
// validator checks each stand-in against its template instead.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine_data/Assets.hpp"
#include "engine_platform/Paths.h"
#include "game_missions/ScreenCheck.hpp"

using namespace game;
using nlohmann::json;

namespace {

// Points the asset loader at the shipped content and empties its cache, so that nothing loaded by
// an earlier test answers for a template.
struct ScreenCheck : ::testing::Test {
    void SetUp() override {
        engine::Paths::SetContentRoots({LS_CONTENT_DIR});
        engine::Assets::ClearCache();
    }
    static json File(const std::string& type, const std::string& name, const json& path) {
        const char* key = type == "LazyPanel" ? "panelName" : "popupName";
        json c = {{"type", type}, {"templatePath", path}};
        if (!name.empty()) c[key] = name;
        return {{"name", "Interface"}, {"children", {{{"name", "Stand"}, {"components", {c}}}}}};
    }
};

}  // namespace

TEST_F(ScreenCheck, TheShippedInterfacesStandInsMatchTheirTemplates) {
    auto iface = engine::Assets::LoadJson("Scenes/Parts/Interface");
    // Stops here if the file did not load, since the next line dereferences it.
    ASSERT_TRUE(iface);
    EXPECT_TRUE(CheckScreenStandIns("Scenes/Parts/Interface.json", *iface).empty());
}

TEST_F(ScreenCheck, EachBrokenStandInIsNamedWithItsFieldAndWhy) {
    struct Case {
        const char* type;
        const char* name;
        json path;
        const char* field;
        const char* why;
    } cases[] = {
        {"LazyPanel", "Menu", "Scenes/Parts/NoSuchPanel", "LazyPanel.templatePath", "template not found"},
        {"LazyPanel", "Menu", "Scenes/Parts/StorePanel", "LazyPanel.panelName", "holds no panel named \"Menu\""},
        {"LazyPopup", "Settings", "Scenes/Parts/MenuPanel", "LazyPopup.popupName", "holds no popup named \"Settings\""},
        {"LazyPanel", "Store", "../Scenes/Parts/StorePanel", "LazyPanel.templatePath", "safe template path"},
        {"LazyPopup", "Settings", 7, "LazyPopup.templatePath", "safe template path"},
        {"LazyPanel", "", "Scenes/Parts/StorePanel", "LazyPanel.panelName", "needs the name"},
    };
    for (const Case& c : cases) {
        // The file name is only a label that must come back in the problem; the JSON itself is
        // passed in memory.
        auto problems = CheckScreenStandIns("Scenes/Mod.json", File(c.type, c.name, c.path));
        // Each case has a single fault and must give a single problem. The assert also keeps the
        // lines below from indexing an empty list.
        ASSERT_EQ(problems.size(), 1u) << c.type << " " << c.path.dump();
        EXPECT_EQ(problems[0].file, "Scenes/Mod.json");
        EXPECT_EQ(problems[0].object, "Stand");
        EXPECT_EQ(problems[0].field, c.field) << c.path.dump();
        EXPECT_NE(problems[0].message.find(c.why), std::string::npos) << problems[0].message;
    }
    // The same builder with a matching name gives no problem, which shows that the cases above
    // fail for their own fault and not for the shape of the JSON.
    EXPECT_TRUE(CheckScreenStandIns("Scenes/Mod.json", File("LazyPopup", "RateUs", "Scenes/Parts/RateUsPopup")).empty());
}
