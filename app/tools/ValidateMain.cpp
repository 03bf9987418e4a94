// longshot_validate: checks the content a level designer ships and prints
// every broken rule with its file, object and field. Exit code 1 on any problem.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "ToolTypes.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/SettingsStore.h"
#include "game_levels/ContentValidator.hpp"

int main(int argc, char** argv) {
    CLI::App app{"Checks every scene, template, level and configuration asset of a content folder."};
    // The build's own content folder is used unless --content names another, which CLI11 accepts
    // only if the directory exists.
    std::string content = LS_CONTENT_DIR;
    bool times = false, writeNav = false;
    app.add_option("--content", content, "Content folder to check")->check(CLI::ExistingDirectory);
    app.add_flag("--times", times, "Print each level's build and navigation bake times");
    app.add_flag("--write-nav", writeNav, "First bake every level's navigation mesh and write it beside the level (Levels/<name>.nav)");
    // Returns from main on a parse error or --help, so nothing below runs with half-read options.
    CLI11_PARSE(app, argc, argv);

    // Settings live in memory for this run, so checking content leaves the stored preferences
    // alone.
    engine::Prefs::Use(engine::SettingsStore::InMemory());
    engine::Log::SetStderr(false);
    longshot_tools::RegisterContentTypes();
    // Bakes are written before the validation, so ValidateContent reads the folder with the new
    // files already in place.
    if (writeNav) {
        std::vector<game::ContentProblem> failed;
        auto written = game::WriteNavBakes(content, {}, &failed);
        for (const auto& p : failed) std::cout << p.ToString() << "\n";
        std::cout << written.size() << " navigation bakes written\n";
    }
    game::ContentReport report = game::ValidateContent(content);
    engine::Log::SetEnabled(true);
    for (const auto& p : report.problems) std::cout << p.ToString() << "\n";
    // Mixing printf with std::cout keeps its order because the standard streams are synchronised
    // with stdio by default: the table lands between the problems and the totals.
    if (times)
        for (const auto& l : report.levels)
            std::printf("%-22s build %6.2f ms  navigation %6.2f ms  %4d polygons\n", l.level.c_str(), l.buildMilliseconds,
                        l.bakeMilliseconds, l.polygons);
    std::cout << report.filesChecked << " files, " << report.levels.size() << " levels, " << report.problems.size()
              << " problems\n";
    return report.problems.empty() ? 0 : 1;
}
