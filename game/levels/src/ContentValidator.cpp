/*
 * Loads the content under a root the way the game would and gathers what breaks the rules into one
 * report. ValidateContent sorts the files by kind, sends each JSON file to a config, scene,
 * template or level check of Checker, and then runs the registered cross-file checks.
 * WriteNavBakes builds levels the same way and writes the files that the level check compares
 * against. Both swap the process-wide content roots and clear the asset caches, then put the roots
 * back at the end, so nothing else should load content meanwhile. Checks must be registered before
 * ValidateContent runs.
 */
#include <cmath>
#include "game_levels/ContentValidator.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_data/Register.hpp"
#include "engine_data/Types.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_nav/NavBakeFile.hpp"
#include "engine_nav/NavMeshAgent.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_platform/Paths.h"
#include "engine_ui/Graphics.hpp"
#include "game_combat/BaseShootable.hpp"
#include "game_combat/CivilianController.hpp"
#include "game_combat/EnemyController.hpp"
#include "game_combat/EnemyPatrolling.hpp"
#include "game_combat/Gadgets.hpp"
#include "game_flow/BaseLevelController.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/GameManager.hpp"
#include "game_levels/LevelAssets.hpp"
#include "game_levels/LevelConfig.hpp"
#include "game_levels/LevelObjects.hpp"
#include "game_player/LevelProperty.hpp"
#include "game_player/Vehicle.hpp"
#include "game_player/PointController.hpp"

namespace game {

namespace {

// A function-local static exists from its first use on, so a library may register a check during
// static initialisation, whatever the order in which source files are initialised.
std::vector<std::pair<std::string, ConfigAssetCheck>>& AssetChecks() {
    static std::vector<std::pair<std::string, ConfigAssetCheck>> checks;
    return checks;
}

// Kept as a list and not a map, so the checks run in the order they were registered.
std::vector<std::pair<std::string, ContentCheck>>& ContentChecks() {
    static std::vector<std::pair<std::string, ContentCheck>> checks;
    return checks;
}

constexpr float kScopeHeight = 1.6f;  // the scope view sits this high above the point

// One instance serves a whole validation run: report collects the findings of every step, and
// layouts has to outlive the single level for repeated layouts to be noticed.
struct Checker {
    ContentReport report;
    std::filesystem::path contentRoot;
    bool alone = false;  // the content is checked on its own (the shipped content), not laid over another
    std::map<std::string, std::string> layouts;  // where the points and their enemies stand -> the first level laid out so

    // Two levels with the same points and enemies in the same places are one level under two names.
    void CheckLayoutIsNew(const std::string& file, const std::string& name, const std::string& rootName, LevelProperty* level) {
        // The signature holds positions in rounded tenths of a unit, with a "p" before each point
        // so that an enemy can't be read as a point. A point at (1.23, 0, 4) with one enemy at (2,
        // 0, 4) gives "p12,0,40,20,0,40,". Shifts too small to change a rounded tenth therefore
        // still count as the same layout.
        std::string sig;
        auto put = [&](const engine::Vec3& v) {
            for (float c : {v.x, v.y, v.z}) sig += std::to_string(static_cast<long>(std::lround(c * 10))) + ",";
        };
        for (const auto& ref : level->points) {
            PointController* point = ref.Get();
            // Missing points and enemies are left out here; CheckLevel reports them by their
            // index.
            if (!point) continue;
            sig += "p";
            put(point->transform()->Position());
            for (const auto& e : point->enemyControllers)
                if (e) put(e->transform()->Position());
        }
        // emplace leaves an existing entry alone, so a third copy is also reported against the
        // first level with that layout and not against the second.
        auto [it, fresh] = layouts.emplace(sig, name);
        if (!fresh) Add(file, rootName, "LevelProperty.points", "the level repeats the layout of " + it->second);
    }

    void Add(std::string file, std::string object, std::string field, std::string message) {
        report.problems.push_back({std::move(file), std::move(object), std::move(field), std::move(message)});
    }
    // A ContentError may name a file of its own, such as a template used by the file being
    // checked, and the problem is then filed there. The given file is used when it names none, or
    // for other exceptions, which carry nothing but their text.
    void AddError(const std::string& file, const std::exception& e) {
        if (auto* ce = dynamic_cast<const engine::ContentError*>(&e))
            Add(ce->File().empty() ? file : ce->File(), ce->ObjectName(), ce->FieldName(), ce->Problem());
        else
            Add(file, "", "", e.what());
    }

    // Water lifts the bodies of enemies through their rigid bodies: an enemy's collider without
    // one would sink through it.
    void CheckWater(const std::string& file, engine::GameObject* root) {
        // Levels without water leave here, so enemies elsewhere may have solid colliders and no
        // rigid body.
        if (root->GetComponentsInChildren<WaterPhysics>(true).empty()) return;
        for (engine::Collider* c : root->GetComponentsInChildren<engine::Collider>(true))
            if (!c->isTrigger && c->gameObject()->CompareTag("Enemy") && !c->attachedRigidbody())
                Add(file, c->gameObject()->Name(), "Rigidbody", "an enemy's collider in a level with water needs a rigid body");
    }

    // Each car template serves once: a vehicle level can't ask for more cars than its spawner has.
    void CheckVehicleLevel(const std::string& file, engine::GameObject* root) {
        // Compares the count a level asks for with the templates its spawner lists: 5 cars against
        // 3 templates is a problem, 3 against 3 is not. A listed template that can't be found
        // still counts towards the 3 and is reported separately with its path.
        for (VehicleLevelProperty* level : root->GetComponentsInChildren<VehicleLevelProperty>(true)) {
            Spawner* spawner = level->spawner ? level->spawner->GetComponent<Spawner>() : nullptr;
            if (!spawner) {
                Add(file, level->gameObject()->Name(), "VehicleLevelProperty.spawner", "no enemy-car spawner");
                // The remaining checks read the spawner, so this level can't go further.
                continue;
            }
            const int templates = static_cast<int>(spawner->_carPrefabs.size());
            if (level->enemyCarsCount > templates)
                Add(file, level->gameObject()->Name(), "VehicleLevelProperty.enemyCarsCount",
                    std::to_string(level->enemyCarsCount) + " cars but the spawner has " + std::to_string(templates) + " car templates");
            for (const auto& car : spawner->_carPrefabs)
                if (!car.Get()) Add(file, spawner->gameObject()->Name(), "Spawner.carPrefabs", "car template not found: " + car.path);
        }
    }

    // Used both for single templates and for whole built levels, so a broken enemy template is
    // reported under its own file and again under the levels that contain it.
    void CheckEnemies(const std::string& file, engine::GameObject* root) {
        for (EnemyController* enemy : root->GetComponentsInChildren<EnemyController>(true)) {
            const std::string name = enemy->gameObject()->Name();
            // The list may hold empty references; one that is set is enough.
            bool hasWeapon = std::any_of(enemy->weapons.begin(), enemy->weapons.end(), [](const auto& w) { return bool(w); });
            if (enemy->armed && !hasWeapon) Add(file, name, "EnemyController.weapons", "an armed enemy has no weapon");
            // Valid indices run from 0 to size - 1. An enemy that uses outfits but lists none is a
            // problem, since index 0 is already out of range.
            if (enemy->useOutfit && (enemy->outfitIndex < 0 || enemy->outfitIndex >= static_cast<int>(enemy->outfits.size())))
                Add(file, name, "EnemyController.outfitIndex",
                    "outfit " + std::to_string(enemy->outfitIndex) + " of " + std::to_string(enemy->outfits.size()) + " outfits");
            // Bosses are exempt from both movement requirements.
            if (!enemy->isBoss) {
                if (!enemy->GetComponent<EnemyPatrolling>())
                    Add(file, name, "EnemyPatrolling", "a non-boss enemy needs a wandering component (EnemyPatrolling)");
                if (!enemy->GetComponent<engine::NavMeshAgent>())
                    Add(file, name, "NavMeshAgent", "a non-boss enemy needs a navigation agent");
            }
        }
        for (CivilianController* civilian : root->GetComponentsInChildren<CivilianController>(true)) {
            // Unlike enemies, civilians have no switch for outfits, so an empty list is taken to
            // mean that none are used and the index is ignored.
            int count = static_cast<int>(civilian->outfits.size());
            if (count > 0 && (civilian->outfitIndex < 0 || civilian->outfitIndex >= count))
                Add(file, civilian->gameObject()->Name(), "CivilianController.outfitIndex",
                    "outfit " + std::to_string(civilian->outfitIndex) + " of " + std::to_string(count) + " outfits");
        }
    }

    // Gives the caller an empty world with physics and navigation, ready for content to be loaded
    // into it. Static, because WriteNavBakes uses it without a Checker.
    static engine::World& FreshWorld(std::unique_ptr<engine::World>& world) {
        // The old world has to be gone before the new one is constructed; a plain assignment would
        // construct the new one first and have both alive for a moment.
        world.reset();
        world = std::make_unique<engine::World>();
        engine::Physics::Install(*world);
        engine::Nav::Install(*world);
        return *world;
    }

    // Checks one configuration asset in layers: the type must be known, the asset must load, then
    // come its fields' own validators, the checks registered for the type, and for the level
    // catalogue its entries.
    void CheckConfig(const std::string& path, const std::string& typeName, const nlohmann::json& raw) {
        const engine::TypeInfo* type = engine::TypeRegistry::Get().Find(typeName);
        if (!type || type->kind != engine::TypeKind::Asset) {
            Add(path + ".json", "", "type", "unknown configuration type \"" + typeName + "\"");
            return;
        }
        std::shared_ptr<void> asset;
        try {
            asset = engine::Assets::LoadConfigRaw(path, type->type);
        } catch (const std::exception& e) {
            // Noted but not returned from: asset stays null, which skips the next two steps, while
            // the catalogue part below works from the raw JSON and still runs.
            AddError(path + ".json", e);
        }
        if (asset)
            for (const engine::FieldInfo& f : type->fields)
                if (f.validate)
                    if (auto problem = f.validate(asset.get())) Add(path + ".json", "", f.name, *problem);
        // Matched by the type name written in the file, so a check must be registered under that
        // same string. dump() writes the parsed JSON out again: the check sees the same values but
        // not the file's own spacing.
        if (asset)
            for (const auto& [name, check] : AssetChecks())
                if (name == typeName)
                    for (ContentProblem& p : check(path + ".json", asset.get(), raw.dump())) report.problems.push_back(std::move(p));
        // Entry by entry, also when a broken entry keeps the whole asset from loading.
        if (type->type == std::type_index(typeid(LevelConfig))) {
            // Stays empty when levelDataList is absent or not an array; the catalogue rules then
            // report it, as they ask for a list that isn't empty.
            LevelDataModelList list;
            const engine::TypeInfo* entryType = engine::TypeRegistry::Get().Find<LevelDataModel>();
            auto data = raw.find("levelData");
            if (entryType && data != raw.end() && data->is_object() && data->contains("levelDataList") &&
                (*data)["levelDataList"].is_array())
                for (const auto& e : (*data)["levelDataList"]) {
                    LevelDataModel m;
                    engine::LoadContext ctx;
                    ctx.file = path + ".json";
                    try {
                        engine::LoadFields(*entryType, &m, e, ctx);
                    } catch (const std::exception&) {
                    }
                    // Added even when loading the entry threw, so that positions in list stay
                    // equal to positions in the file and the reported indices point at the right
                    // entry.
                    list.levelDataList.push_back(m);
                }
            CheckCatalogue(path + ".json", list);
        }
    }

    // The game's own catalogue rules (the ones remote values must pass), plus
    // a full load of each named level.
    void CheckCatalogue(const std::string& file, const LevelDataModelList& list) {
        // Two passes: first the rules shared with remote values, then a load of each named level
        // asset. Building the levels is left to CheckLevel.
        for (const auto& p : LevelConfig::CatalogueProblems(list)) {
            // Entry -1 stands for the whole list and must be handled before the index below, where
            // the cast would turn it into a huge position.
            if (p.entry < 0) {
                Add(file, "", "levelData.levelDataList", p.message);
                continue;
            }
            if (p.field == "levelName") continue;  // the full load below says more
            const LevelDataModel& m = list.levelDataList[static_cast<std::size_t>(p.entry)];
            Add(file, "levelIndex " + std::to_string(m.levelIndex),
                "levelData.levelDataList[" + std::to_string(p.entry) + "]." + p.field, p.message);
        }
        for (std::size_t i = 0; i < list.levelDataList.size(); ++i) {
            const LevelDataModel& m = list.levelDataList[i];
            std::string field = "levelData.levelDataList[" + std::to_string(i) + "].levelName";
            std::string error;
            // The loader's own reason goes into the report, which is why levelName problems were
            // skipped above: the same bad name would be listed twice.
            if (!LevelAssets::Load(m.levelName, &error)) Add(file, "levelIndex " + std::to_string(m.levelIndex), field, error);
        }
    }

    // The cast every level relies on: without it no level starts or ends.
    void CheckGameScene(const std::string& file, engine::World& world) {
        if (!world.FindObjectOfType<GameManager>(true)) Add(file, "", "GameManager", "the game scene has no game manager");
        if (!world.FindObjectOfType<BaseEventController>(true)) Add(file, "", "EventController", "the game scene has no event hub");
        // Searched by base type, which is what game::levels::LevelController derives from, so the
        // scene isn't tied to one kind of level controller.
        if (!world.FindObjectOfType<BaseLevelController>(true))
            Add(file, "", "LevelController", "the game scene has no level controller");
    }

    // Climbs from the object itself up to the top, so root counts as belonging to itself.
    static bool BelongsTo(engine::GameObject* go, engine::GameObject* root) {
        for (engine::Transform* t = go->transform(); t; t = t->Parent())
            if (t->gameObject() == root) return true;
        return false;
    }

    // Picks the point a shot is aimed at: slightly above the first child named "chest", or 1.3
    // above the enemy's origin when there is none. An enemy standing at height 2 without such a
    // child is aimed at 3.3.
    static engine::Vec3 ChestOf(EnemyController* enemy) {
        for (engine::Transform* t : enemy->gameObject()->GetComponentsInChildren<engine::Transform>(true))
            if (t->gameObject()->Name() == "chest") return t->Position() + engine::Vec3(0, 0.15f, 0);
        return enemy->transform()->Position() + engine::Vec3(0, 1.3f, 0);
    }

    // The first thing the shot meets must be the enemy; other enemies are
    // hidden while their point is not current, and props let the shot through.
    std::string FirstBlocker(const engine::Vec3& from, EnemyController* enemy) {
        // Returns an empty string when the shot reaches the enemy, and otherwise the name of what
        // stopped it, ready for the problem's message.
        engine::Vec3 to = ChestOf(enemy);
        engine::Vec3 dir = to - from;
        float distance = glm::length(dir);
        // The extra unit lets the ray run past the aim point, in case the collider it should meet
        // lies a little behind it. The loop takes the hits as ordered from near to far.
        auto hits = engine::Physics::RaycastAll(from, dir, distance + 1.0f);
        for (const engine::RaycastHit& hit : hits) {
            engine::GameObject* go = hit.gameObject();
            if (!go) continue;
            // Has to come before the test for other enemies: the target carries an EnemyController
            // too and would be passed over as one of them.
            if (BelongsTo(go, enemy->gameObject())) return "";
            EnemyController* other = go->GetComponentInParent<EnemyController>();
            if (other) continue;
            BaseShootable* shootable = go->GetComponentInParent<BaseShootable>();
            // Civilians are shootable as well but are the exception here: one standing in the line
            // of fire counts as a blocker, while a shootable prop does not.
            if (shootable && !dynamic_cast<CivilianController*>(shootable)) continue;
            return go->Name();
        }
        // Reached when nothing was hit or when the hits were all passed over; the text completes
        // the caller's sentence "the shot hits ...".
        return "nothing (the ray misses it)";
    }

    // The bake beside a level must be the one a load would bake now: same input
    // (key), same mesh. Content laid over another may leave bakes out (its
    // levels bake at load); the shipped content may not.
    void CheckShippedBake(const std::string& name, const BuiltLevel& built) {
        // Looked for in the checked root alone and not in the base roots, since a bake belongs
        // beside the level it was made from.
        const std::string file = LevelNavFile(name);
        const std::filesystem::path where = contentRoot / file;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(where, ec)) {
            // A level that gave no mesh can't have a bake, and CheckLevel reports that cause
            // itself, so the missing file isn't added on top.
            if (alone && built.navMesh)
                Add(file, "", "", "missing: the level has no navigation bake beside it, so every load bakes (" + kWriteBakes + ")");
            return;
        }
        std::ifstream in(where, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        engine::NavBakeFile shipped;
        std::string field, why;
        if (!engine::NavBakeFile::Decode(bytes, shipped, &field, &why)) {
            Add(file, "", field, why + " (" + kWriteBakes + ")");
            return;
        }
        // Compared before the settings and the data because it covers the level's geometry and
        // settings: once it differs, the others are likely to differ as well, and one problem says
        // enough.
        if (shipped.key != built.navKey) {
            Add(file, "", "key", "baked from other geometry or settings than the level has now, so loads bake (" + kWriteBakes + ")");
            return;
        }
        if (!built.navMesh) return;  // the level's own problem says why
        // With equal keys, the contents are compared exactly and not within a tolerance, so this
        // relies on a bake giving the same data for the same input on each run. Data is looked at
        // when the settings agree, as other settings would explain other data.
        if (!(shipped.settings == built.navMesh->Settings()))
            Add(file, "", "settings", "not the settings a bake of the level uses now (" + kWriteBakes + ")");
        else if (shipped.data != built.navMesh->Data())
            Add(file, "", "data", "differs from a bake of the level now (" + kWriteBakes + ")");
    }
    static inline const std::string kWriteBakes = "write it again with longshot_validate --write-nav";

    // Builds the level in a world of its own and checks it from the outside in: shipped bake,
    // enemies, layout, required parts, and then the route and the view from point to point.
    void CheckLevel(const std::string& name) {
        const std::string file = "Levels/" + name + ".json";
        std::string error;
        auto asset = LevelAssets::Load(name, &error);
        if (!asset) {
            Add(file, "", "", error);
            return;
        }
        // Declared before built, whose root and property point into this world, so the world is
        // destroyed after them.
        std::unique_ptr<engine::World> world;
        FreshWorld(world);
        BuiltLevel built;
        try {
            // A real bake is forced: with the shipped file as the source, CheckShippedBake would
            // compare that file with itself.
            built = BuildLevelContent(*asset, LevelNavSource::Bake);
        } catch (const std::exception& e) {
            AddError(file, e);
            return;
        }
        CheckShippedBake(name, built);
        // Added once the build has succeeded, so a level that threw has problems in the report but
        // no times.
        report.levels.push_back({name, built.instantiateMilliseconds, built.bake.milliseconds, built.bake.polygonCount});
        LevelProperty* level = built.property;
        const std::string rootName = built.root->Name();
        CheckEnemies(file, built.root);
        CheckLayoutIsNew(file, name, rootName, level);
        CheckWater(file, built.root);
        if (!built.environment) Add(file, rootName, "LevelProperty.scenePrefab", "the level has no environment");
        if (!built.navMesh) Add(file, rootName, "", "no navigation mesh: " + built.bake.error);
        if (built.bakedTwice)
            Add(file, rootName, "LevelProperty.navCellSize",
                "the route needs finer navigation cells than the usual bake: set 0.2 so a load bakes once");
        if (level->points.empty()) Add(file, rootName, "LevelProperty.points", "the level has no shooting point");
        if (!level->playerSpawnPoint) Add(file, rootName, "LevelProperty.playerSpawnPoint", "no spawn point");
        bool boss = false;
        for (EnemyController* e : built.root->GetComponentsInChildren<EnemyController>(true)) boss = boss || e->isBoss;
        // One-sided: a boss enemy in a level of another type is accepted.
        if (level->levelType == LevelType::Boss && !boss) Add(file, rootName, "LevelProperty.levelType", "a boss level without a boss enemy");

        // The route is checked leg by leg, from the spawn point to the first point, then from each
        // point to the next. Without a spawn point, reported above, the first leg starts at the
        // origin so that the rest can still be checked.
        engine::Vec3 from = level->playerSpawnPoint ? level->playerSpawnPoint->Position() : engine::Vec3(0.0f);
        std::string fromName = "the spawn point";
        for (std::size_t i = 0; i < level->points.size(); ++i) {
            PointController* point = level->points[i].Get();
            std::string field = "LevelProperty.points[" + std::to_string(i) + "]";
            if (!point) {
                Add(file, rootName, field, "missing point");
                // from keeps its value, so the next leg starts at the last point that does exist.
                continue;
            }
            const std::string pointName = point->gameObject()->Name();
            engine::Vec3 at = point->transform()->Position();
            if (built.navMesh) {
                engine::NavPath path;
                bool found = built.navMesh->CalculatePath(from, at, path);
                // A complete path may still end beside the point, on the nearest walkable spot, so
                // its last corner must also lie within 0.6 of it: an end 0.5 away passes, one 0.7
                // away doesn't.
                if (!found || path.status != engine::NavPathStatus::Complete || path.corners.empty() ||
                    glm::length(path.corners.back() - at) > 0.6f)
                    Add(file, pointName, field, "the point cannot be reached on the navigation mesh from " + fromName);
            }
            if (point->enemyControllers.empty()) Add(file, pointName, "PointController.enemyControllers", "a point without enemies");
            // The line of sight and the angles below both start here: a point at height 2 is
            // looked from at 3.6.
            engine::Vec3 scope = at + engine::Vec3(0, kScopeHeight, 0);
            for (std::size_t k = 0; k < point->enemyControllers.size(); ++k) {
                EnemyController* enemy = point->enemyControllers[k].Get();
                std::string efield = "PointController.enemyControllers[" + std::to_string(k) + "]";
                if (!enemy) {
                    Add(file, pointName, efield, "missing enemy");
                    continue;
                }
                std::string blocker = FirstBlocker(scope, enemy);
                if (!blocker.empty())
                    Add(file, enemy->gameObject()->Name(), efield,
                        "the enemy cannot be seen from " + pointName + "'s scope: the shot hits " + blocker);
                // The scope turns at most scopeRotateLimit degrees from the point's facing.
                engine::Vec3 d = point->transform()->InverseTransformDirection(enemy->transform()->Position() +
                                                                               engine::Vec3(0, 1.3f, 0) - scope);
                // d is in the point's own space, so 0 degrees is straight ahead: d = (1, 0, 1)
                // gives a yaw of 45. The pitch is negated to make downward positive. For an enemy
                // 10 ahead on level ground, d is (0, -0.3, 10), as 1.3 is aimed at from 1.6, and
                // the pitch is about 1.7 degrees down.
                float yaw = std::atan2(d.x, d.z) * engine::Math::Rad2Deg;
                float pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * engine::Math::Rad2Deg;
                // Two degrees are kept in hand so that an enemy isn't at the very edge of the
                // turn: with a limit of 30, one at 29 degrees is reported although the message
                // gives the limit as 30.
                float reach = point->scopeRotateLimit - 2.0f;
                if (std::abs(yaw) > reach || std::abs(pitch) > reach)
                    Add(file, enemy->gameObject()->Name(), efield,
                        "the enemy lies outside " + pointName + "'s scope reach (" + std::to_string(static_cast<int>(yaw)) +
                            " degrees across, " + std::to_string(static_cast<int>(pitch)) + " down; the limit is " +
                            std::to_string(static_cast<int>(point->scopeRotateLimit)) + ")");
            }
            // Moves on even when this point couldn't be reached, so that each leg is judged by
            // itself.
            from = at;
            fromName = pointName;
        }
    }
};

// Loose on purpose, one of four keys being enough, and asked last: ValidateContent has by then
// taken out the files with a string "type" or with "objects", which may well carry a "name" too.
bool IsTemplateJson(const nlohmann::json& j) {
    return j.is_object() && (j.contains("components") || j.contains("children") || j.contains("template") || j.contains("name"));
}

}  // namespace

// Empty parts are left out together with their separator, so a problem with a whole file reads
// "file: message".
std::string ContentProblem::ToString() const {
    std::string s = file;
    if (!object.empty()) s += ": " + object;
    if (!field.empty()) s += ": " + field;
    return s + ": " + message;
}

// The name is the "type" string of the configuration files to be checked. One check is kept per
// type, and a replacement takes over the old one's place.
void AddConfigAssetCheck(const std::string& typeName, ConfigAssetCheck check) {
    auto& checks = AssetChecks();
    for (auto& entry : checks)
        if (entry.first == typeName) {
            entry.second = std::move(check);  // registering twice replaces
            return;
        }
    checks.emplace_back(typeName, std::move(check));
}

// Turns a failed read into null, so a cross-file check can skip that file; an exception would end
// the whole check. The path goes through the current content roots, so during a run it finds the
// content being validated.
std::shared_ptr<const nlohmann::json> ContentJsonForCheck(const std::string& jsonPath) {
    try {
        return engine::Assets::LoadJson(jsonPath);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The name identifies the check for replacing and appears in the report when the check throws.
void AddContentCheck(const std::string& name, ContentCheck check) {
    auto& checks = ContentChecks();
    for (auto& entry : checks)
        if (entry.first == name) {
            entry.second = std::move(check);
            return;
        }
    checks.emplace_back(name, std::move(check));
}

ContentReport ValidateContent(const std::filesystem::path& contentRoot, const std::vector<std::filesystem::path>& baseRoots) {
    namespace fs = std::filesystem;
    Checker checker;
    checker.contentRoot = contentRoot;
    checker.alone = baseRoots.empty();
    // Saved here and set again at the end, as the roots are shared by the whole process.
    auto savedRoots = engine::Paths::ContentRoots();
    // Order matters: the checked content comes first, so its files win over those of the same name
    // in the base roots.
    std::vector<std::filesystem::path> roots{contentRoot};
    roots.insert(roots.end(), baseRoots.begin(), baseRoots.end());
    engine::Paths::SetContentRoots(roots);
    // Assets cached under the previous roots would otherwise be served in place of the files to be
    // checked.
    engine::Assets::ClearCache();
    LevelAssets::ClearCache();

    std::vector<std::string> paths, pictures, fonts;
    std::error_code ec;
    // The error-code forms are used so that a folder that can't be read ends the walk without an
    // exception. A root that can't be opened gives no files, and filesChecked stays 0.
    for (fs::recursive_directory_iterator it(contentRoot, ec), end; it != end; it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file()) continue;
        // Lexically: fs::relative would follow a link out of the folder and hide it.
        std::string rel = it->path().lexically_relative(contentRoot).replace_extension().generic_string();
        // Paths are kept without extension, such as "Levels/Harbour_Docks", the form the loaders
        // and the cross-file checks take; the code below adds it back for reports. Extensions are
        // compared exactly, so ".PNG" is not picked up.
        if (it->path().extension() == ".json") paths.push_back(rel);
        if (it->path().extension() == ".png") pictures.push_back(rel);
        if (it->path().extension() == ".ttf") fonts.push_back(rel);
    }
    // Directory order differs between systems. Sorting keeps the report stable and settles which
    // of two equal layouts counts as the first.
    std::sort(paths.begin(), paths.end());
    std::sort(pictures.begin(), pictures.end());
    // Fonts the text renderer can read safely.
    for (const std::string& font : fonts) {
        ++checker.report.filesChecked;
        const std::string file = font + ".ttf";
        std::string refused;
        // Resolve may give a reason for refusing the file; the general text stands in when it
        // gives none.
        auto where = engine::Assets::Resolve(file, &refused);
        if (!where) {
            checker.Add(file, "", "", refused.empty() ? "can't be read" : refused);
            continue;
        }
        std::ifstream in(*where, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        engine::FontCheck check = engine::Font::Check(bytes.data(), bytes.size());
        if (!check.ok) checker.Add(file, "", "", "the font can't be used: " + check.problem);
        else if (!check.kernUsable || !check.gposUsable) checker.Add(file, "", "", "the font's kerning table is broken");
    }
    // Pictures decode within the loader's limits (a small file may unpack to gigabytes).
    for (const std::string& picture : pictures) {
        ++checker.report.filesChecked;
        try {
            // Loaded for the exception alone: the decoded picture isn't used here.
            engine::Assets::LoadImage(picture);
        } catch (const std::exception& e) {
            checker.AddError(picture + ".png", e);
        }
    }

    // Collected now and built after the other files.
    std::vector<std::string> levels;
    for (const std::string& path : paths) {
        ++checker.report.filesChecked;
        const std::string file = path + ".json";
        std::shared_ptr<const nlohmann::json> json;
        try {
            json = engine::Assets::LoadJson(path);
        } catch (const std::exception& e) {
            checker.AddError(file, e);
            // A file that can't be parsed stops here, before it could join levels, so a broken
            // level is reported once.
            continue;
        }
        if (!json) continue;
        if (path.rfind("Levels/", 0) == 0) {
            // 7 is the length of "Levels/", which leaves the asset name that LevelAssets::Load
            // takes.
            levels.push_back(path.substr(7));
            continue;
        }
        std::unique_ptr<engine::World> world;
        try {
            // The kind is read from the content, the first match deciding: a string "type" means
            // configuration, "objects" a scene, and then the template keys. JSON that fits none of
            // these has been checked for parsing and nothing more.
            if (json->is_object() && json->contains("type") && (*json)["type"].is_string()) {
                checker.CheckConfig(path, (*json)["type"].get<std::string>(), *json);
            } else if (json->is_object() && json->contains("objects")) {
                Checker::FreshWorld(world);
                engine::SceneLoader::LoadSceneFile(path);
                if (path == "Scenes/GameScene") checker.CheckGameScene(file, *world);
            } else if (IsTemplateJson(*json)) {
                Checker::FreshWorld(world);
                // Instantiating is itself a check, since an unknown component or a bad field
                // surfaces as an exception; the enemy and vehicle rules then run on the result.
                engine::GameObject* root = engine::SceneLoader::Instantiate(path);
                checker.CheckEnemies(file, root);
                checker.CheckVehicleLevel(file, root);
            }
        } catch (const std::exception& e) {
            checker.AddError(file, e);
        }
        world.reset();
    }
    for (const std::string& level : levels) checker.CheckLevel(level);
    // Each check gets its own try, so one that throws loses its own findings but doesn't stop the
    // rest. paths also lists files that failed to parse, for which ContentJsonForCheck gives null.
    for (const auto& [name, check] : ContentChecks()) {
        try {
            for (ContentProblem& p : check(paths)) checker.report.problems.push_back(std::move(p));
        } catch (const std::exception& e) {
            checker.Add("", "", "", name + ": " + e.what());
        }
    }

    // What was loaded from the checked roots must not be served once the saved roots are back.
    LevelAssets::ClearCache();
    engine::Assets::ClearCache();
    engine::Paths::SetContentRoots(savedRoots);
    return checker.report;
}

// Takes the same steps as CheckLevel up to the bake, so that a file written here matches what
// validation bakes from unchanged content. A level that fails is noted and the others go on.
std::vector<std::string> WriteNavBakes(const std::filesystem::path& contentRoot, const std::vector<std::filesystem::path>& baseRoots,
                                       std::vector<ContentProblem>* problems) {
    namespace fs = std::filesystem;
    auto savedRoots = engine::Paths::ContentRoots();
    std::vector<fs::path> roots{contentRoot};
    roots.insert(roots.end(), baseRoots.begin(), baseRoots.end());
    engine::Paths::SetContentRoots(roots);
    engine::Assets::ClearCache();
    LevelAssets::ClearCache();
    std::vector<std::string> written;
    std::vector<std::string> names;
    std::error_code ec;
    // Looks at the Levels folder itself and not at subfolders; when the folder is missing there
    // are no names, and the result is empty.
    for (const auto& e : fs::directory_iterator(contentRoot / "Levels", ec))
        if (e.is_regular_file() && e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    // problems is optional, so a caller that passes null just gets fewer paths back.
    auto problem = [&](const std::string& file, const std::string& why) {
        if (problems) problems->push_back({file, "", "", why});
    };
    for (const std::string& name : names) {
        std::string error;
        auto asset = LevelAssets::Load(name, &error);
        if (!asset) {
            problem("Levels/" + name + ".json", error);
            continue;
        }
        std::unique_ptr<engine::World> world;
        Checker::FreshWorld(world);
        try {
            // Baked afresh even where a file exists, as that file is the one being replaced.
            BuiltLevel built = BuildLevelContent(*asset, LevelNavSource::Bake);
            if (!built.navMesh) {
                problem("Levels/" + name + ".json", "no navigation mesh: " + built.bake.error);
                continue;
            }
            // Key, settings and data are the three things CheckShippedBake compares, and they come
            // from one build, so they belong together.
            engine::NavBakeFile file;
            file.key = built.navKey;
            file.settings = built.navMesh->Settings();
            file.data = built.navMesh->Data();
            const std::vector<unsigned char> bytes = file.Encode();
            const std::string path = LevelNavFile(name);
            // Written under contentRoot even when a base root has a bake of that name, and
            // truncated so that no tail of a longer old file remains.
            std::ofstream out(contentRoot / path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // A file that couldn't be opened shows up here too, since writing to a stream that
            // isn't open sets its failure state.
            if (!out) {
                problem(path, "can't be written");
                continue;
            }
            written.push_back(path);
        } catch (const std::exception& e) {
            problem("Levels/" + name + ".json", e.what());
        }
    }
    LevelAssets::ClearCache();
    engine::Assets::ClearCache();
    engine::Paths::SetContentRoots(savedRoots);
    return written;
}

}  // namespace game
