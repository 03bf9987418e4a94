/*
 * Checks that each LazyPanel or LazyPopup component in a content file names a screen and points to
 * a template that holds it. Walk goes through the JSON tree and appends a ContentProblem for
 * whatever fails. CheckScreenStandIns runs it on one document, and AddScreenStandInCheck registers
 * it as a content check over a list of paths.
 */
#include "game_missions/ScreenCheck.hpp"

#include <nlohmann/json.hpp>

#include "engine_data/Assets.hpp"

namespace game {

namespace {

// Goes down through arrays and object members at any depth, adding to out and never clearing it.
void Walk(const std::string& file, const nlohmann::json& j, std::vector<ContentProblem>& out) {
    if (j.is_array()) {
        for (const auto& item : j) Walk(file, item, out);
        return;
    }
    if (!j.is_object()) return;
    if (auto comps = j.find("components"); comps != j.end() && comps->is_array())
        for (const auto& c : *comps) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
            const std::string type = c["type"].get<std::string>();
            const bool panel = type == "LazyPanel";
            if (!panel && type != "LazyPopup") continue;
            const std::string object = j.value("name", "");
            // The same key is looked up in the component and later in the template: panelName for
            // a LazyPanel, popupName for a LazyPopup.
            const char* nameKey = panel ? "panelName" : "popupName";
            const std::string name = c.contains(nameKey) && c[nameKey].is_string() ? c[nameKey].get<std::string>() : "";
            const std::string path = c.contains("templatePath") && c["templatePath"].is_string() ? c["templatePath"].get<std::string>() : "";
            auto problem = [&](const std::string& field, const std::string& message) {
                out.push_back({file, object, type + "." + field, message});
            };
            if (name.empty()) {
                problem(nameKey, "a stand-in needs the name of the screen it stands for");
                // Each failed step ends the work on this component, as the later ones need its
                // result; at most one problem is reported for it.
                continue;
            }
            // The path is tested before LoadJson sees it.
            if (path.empty() || !engine::Assets::IsSafePath(path)) {
                problem("templatePath", "a stand-in needs a safe template path, got \"" + path + "\"");
                continue;
            }
            std::shared_ptr<const nlohmann::json> tmpl;
            try {
                tmpl = engine::Assets::LoadJson(path);
            } catch (const std::exception& e) {
                // A template that fails to load becomes a problem in the list, so the rest of the
                // file is still checked.
                problem("templatePath", std::string("the template can't be read: ") + e.what());
                continue;
            }
            if (!tmpl) {
                problem("templatePath", "template not found: " + path);
                continue;
            }
            // The template's root carries the screen under the same name.
            bool found = false;
            // Only the root's own components count. For panelName "Shop" the root needs a
            // component whose panelName is "Shop"; one on a child object is not enough.
            if (auto rc = tmpl->find("components"); rc != tmpl->end() && rc->is_array())
                for (const auto& t : *rc)
                    if (t.is_object() && t.contains(nameKey) && t[nameKey] == name) found = true;
            if (!found)
                problem(nameKey, std::string("the template ") + path + " holds no " + (panel ? "panel" : "popup") + " named \"" +
                                     name + "\" on its root");
        }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "components") Walk(file, it.value(), out);
}

}  // namespace

std::vector<ContentProblem> CheckScreenStandIns(const std::string& file, const nlohmann::json& root) {
    std::vector<ContentProblem> out;
    Walk(file, root, out);
    return out;
}

void AddScreenStandInCheck() {
    AddContentCheck("screen stand-ins", [](const std::vector<std::string>& paths) {
        std::vector<ContentProblem> out;
        for (const std::string& path : paths) {
            std::shared_ptr<const nlohmann::json> json = ContentJsonForCheck(path);
            // A path without JSON is passed over here and reports no problem.
            if (!json) continue;
            // Paths come without the extension, which is added for the report.
            for (ContentProblem& p : CheckScreenStandIns(path + ".json", *json)) out.push_back(std::move(p));
        }
        return out;
    });
}

}  // namespace game
