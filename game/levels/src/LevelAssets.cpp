/*
 * Loads level data by name, builds playable copies of a level, and gives each copy a navigation
 * mesh. A level's template is read once into a shared LevelAsset held in a cache; building
 * instantiates that template, hangs the scenery under it, and gathers the solid boxes as
 * navigation input. A key computed from that input decides whether a bake shipped with the game
 * can be used; otherwise the mesh is baked on the spot, a second time with finer cells if the
 * player's route does not connect. Assets and shipped meshes live in two process-wide maps,
 * emptied together. Geometry is gathered in world space, so the level must be placed and its
 * scenery attached before the navigation step.
 */
#include "game_levels/LevelAssets.hpp"

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_data/Assets.hpp"
#include "engine_data/Register.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_nav/NavBakeFile.hpp"
#include "engine_platform/Log.h"
#include "engine_nav/NavMeshAgent.hpp"
#include "engine_physics/Physics.hpp"
#include "game_combat/BaseShootable.hpp"
#include "game_combat/EnemyController.hpp"
#include "game_player/LevelProperty.hpp"
#include "game_player/PointController.hpp"

namespace game {

namespace {

struct CacheEntry {
    // Weak, so it only identifies the template the asset was read from; the asset itself holds the
    // owning pointer.
    std::weak_ptr<const engine::Template> level;
    std::shared_ptr<LevelAsset> asset;
};

std::map<std::string, CacheEntry>& Cache() {
    static std::map<std::string, CacheEntry> cache;
    return cache;
}

// Returns a pointer into the given JSON, valid only as long as that object lives. The first
// component with a matching type wins; a missing or non-array list gives null.
const engine::Json* FindComponent(const engine::Json& object, const std::string& type) {
    auto it = object.find("components");
    if (it == object.end() || !it->is_array()) return nullptr;
    for (const auto& c : *it)
        if (c.is_object() && c.value("type", std::string()) == type) return &c;
    return nullptr;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Solid geometry that stays where it is: no trigger, no body of its own or
// above it, and not part of something that dies, falls or explodes.
bool IsStaticGeometry(const engine::BoxCollider& box) {
    if (box.isTrigger) return false;
    // Starts at the box's own object and climbs to the root, so one Rigidbody, BaseShootable or
    // EnemyController on an ancestor excludes all the boxes below it.
    for (engine::Transform* t = box.transform(); t; t = t->Parent()) {
        engine::GameObject* go = t->gameObject();
        if (go->GetComponent<engine::Rigidbody>() || go->GetComponent<BaseShootable>() || go->GetComponent<EnemyController>())
            return false;
    }
    return true;
}

}  // namespace

// Returns the cached asset while the template is still the same object, otherwise reads the
// LevelProperty fields again. Failures return null and put the reason in error, which may be null.
std::shared_ptr<LevelAsset> LevelAssets::Load(const std::string& name, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<LevelAsset> {
        if (error) *error = why;
        return nullptr;
    };
    // Checked before the name becomes part of a path.
    if (!engine::Assets::IsSafeName(name)) return fail("level name \"" + name + "\" is not a plain asset name");
    const std::string path = "Levels/" + name;
    std::shared_ptr<const engine::Template> level;
    try {
        level = engine::Assets::LoadTemplate(path);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    if (!level || !level->root) return fail("level asset not found: " + path);

    // Indexing creates an empty entry for a new name, and it stays if a later step fails. That is
    // why users of the cache test entry.asset first.
    CacheEntry& entry = Cache()[name];
    // If the asset system hands out a different template object for the same name, this comparison
    // fails and the asset is rebuilt from the new one.
    if (entry.asset && entry.level.lock() == level) return entry.asset;

    const engine::Json* json = FindComponent(*level->root, "LevelProperty");
    if (!json) return fail(path + ".json: the root object has no LevelProperty");
    const engine::TypeInfo* type = engine::TypeRegistry::Get().Find<LevelProperty>();
    if (!type) return fail("LevelProperty is not registered");

    auto asset = std::make_shared<LevelAsset>();
    asset->name = name;
    asset->level = level;
    asset->property = std::make_shared<LevelProperty>();
    // Object references only mean something in a built copy; the shared asset keeps the plain values.
    engine::Json fields = *json;
    for (const char* key : {"type", "enabled", "points", "playerSpawnPoint"}) fields.erase(key);
    engine::LoadContext ctx;
    ctx.file = path + ".json";
    ctx.object = level->root->value("name", name);
    try {
        engine::LoadFields(*type, asset->property.get(), fields, ctx);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    // Stored only after the fields have loaded, so a failed read never replaces the previous entry
    // with a half-filled asset.
    entry.level = level;
    entry.asset = asset;
    return asset;
}

// Matches by address, so it finds only the shared property made by Load. The LevelProperty on a
// built copy is a different object and gives null.
std::shared_ptr<LevelAsset> LevelAssets::Of(const LevelProperty* property) {
    for (auto& [name, entry] : Cache())
        if (entry.asset && entry.asset->property.get() == property) return entry.asset;
    return nullptr;
}

namespace {

// Shipped bakes read this run, by level name, with the key they were read for.
struct ShippedBake {
    std::uint64_t key = 0;
    std::shared_ptr<engine::NavMesh> mesh;
};
std::map<std::string, ShippedBake>& ShippedBakes() {
    static std::map<std::string, ShippedBake> bakes;
    return bakes;
}

}  // namespace

// Assets and meshes still held elsewhere stay alive through their shared pointers, but Of no
// longer finds those assets and the next Load creates new ones.
void LevelAssets::ClearCache() {
    Cache().clear();
    ShippedBakes().clear();
}

// Cell sizes tie in with the agent sizes: at 0.1 cell height the 0.5 climb is five cells and the
// 1.0 height is ten. The 0.4 radius is 1.6 cells of 0.25 but exactly two cells of 0.2.
engine::NavBakeSettings LevelNavSettings() {
    engine::NavBakeSettings s;
    s.agentRadius = 0.4f;
    s.agentHeight = 1.0f;    // crawl passages are 1.2 high
    s.agentMaxClimb = 0.5f;  // wall steps are 0.45
    // Coarse cells and monotone regions keep the bake within a frame or two;
    // levels whose route needs finer cells get a second bake at 0.2.
    s.cellSize = 0.25f;
    s.cellHeight = 0.1f;
    s.partition = engine::NavPartition::Monotone;
    return s;
}

namespace {

// Room kept around everything that walks: wandering enemies pick spots up to
// twice their wander radius away, and a route between points may bend around
// a building.
constexpr float kNavBoundsMargin = 12.0f;

// The ground plan around the spawn point, the shooting points and every
// navigation agent of the level; false when the level has none of them.
bool WalkedArea(engine::GameObject* root, engine::Vec3& lo, engine::Vec3& hi) {
    bool any = false;
    auto add = [&](const engine::Vec3& p) {
        // The first point sets both corners, so whatever lo and hi held before does not count.
        lo = any ? glm::min(lo, p) : p;
        hi = any ? glm::max(hi, p) : p;
        any = true;
    };
    if (auto* level = root->GetComponent<LevelProperty>()) {
        if (engine::Transform* spawn = level->playerSpawnPoint.Get()) add(spawn->Position());
        for (const auto& point : level->points)
            if (PointController* p = point.Get()) add(p->transform()->Position());
    }
    for (engine::NavMeshAgent* agent : root->GetComponentsInChildren<engine::NavMeshAgent>(true))
        add(agent->transform()->Position());
    // Widens all three axes. Points at x = -3 and x = 5 give a range from -15 to 17. With no
    // points the corners mean nothing, and the false result keeps the caller from using them.
    lo -= engine::Vec3(kNavBoundsMargin);
    hi += engine::Vec3(kNavBoundsMargin);
    return any;
}

// The route the character walks: spawn point to the first point, then point to point.
bool RouteWalkable(const engine::NavMesh& mesh, engine::GameObject* root) {
    auto* level = root->GetComponent<LevelProperty>();
    if (!level) return true;
    engine::Transform* spawn = level->playerSpawnPoint.Get();
    // Without a spawn point the route starts at the world origin, where BuildLevelContent places
    // the level root.
    engine::Vec3 from = spawn ? spawn->Position() : engine::Vec3(0.0f);
    for (const auto& point : level->points) {
        PointController* p = point.Get();
        if (!p) continue;
        engine::Vec3 at = p->transform()->Position();
        engine::NavPath path;
        // A complete path must also end within 0.6 of the point itself, because its last corner
        // can lie some way off the requested target.
        if (!mesh.CalculatePath(from, at, path) || path.status != engine::NavPathStatus::Complete ||
            path.corners.empty() || glm::length(path.corners.back() - at) > 0.6f)
            return false;
        from = at;
    }
    return true;
}

engine::NavBakeSettings LevelNavSettingsFine() {
    engine::NavBakeSettings s = LevelNavSettings();
    s.cellSize = 0.2f;
    return s;
}

}  // namespace

// Collects the static boxes under root in world space, together with the settings to bake them
// with. Both feed the key, so a changed box, cell size or bound calls for a new bake.
LevelNavInput LevelNavGeometry(engine::GameObject* root) {
    LevelNavInput in;
    std::vector<engine::NavBox> boxes;
    for (engine::BoxCollider* box : root->GetComponentsInChildren<engine::BoxCollider>()) {
        if (!IsStaticGeometry(*box)) continue;
        engine::Transform* t = box->transform();
        engine::NavBox b;
        b.center = t->TransformPoint(box->center);
        // Half extents in world units: a side of 2 under a scale of 3 gives 3. The rotation is
        // passed separately, so the box stays oriented.
        b.halfExtents = box->size * 0.5f * t->LossyScale();
        b.rotation = t->Rotation();
        boxes.push_back(b);
    }
    in.geometry.AddBoxes(boxes);
    in.settings = LevelNavSettings();
    // A level known to need finer cells says so and is baked once at its size.
    if (auto* level = root->GetComponent<LevelProperty>(); level && level->navCellSize > 0.0f)
        in.settings.cellSize = level->navCellSize;
    // When nothing walks in the level, useBounds is false and the bake is not limited to an area.
    in.settings.useBounds = WalkedArea(root, in.settings.boundsMin, in.settings.boundsMax);
    return in;
}

std::string LevelNavFile(const std::string& levelName) { return "Levels/" + levelName + ".nav"; }

std::shared_ptr<engine::NavMesh> BakeLevelNavMesh(engine::GameObject* root, engine::NavBakeReport* report, bool* bakedTwice) {
    return BakeLevelNavMesh(root, LevelNavGeometry(root), report, bakedTwice);
}

std::shared_ptr<engine::NavMesh> BakeLevelNavMesh(engine::GameObject* root, const LevelNavInput& in,
                                                  engine::NavBakeReport* report, bool* bakedTwice) {
    if (bakedTwice) *bakedTwice = false;
    const engine::NavBakeSettings& fast = in.settings;
    engine::NavBakeReport first;
    auto mesh = engine::Nav::Bake(in.geometry, fast, &first);
    engine::NavBakeSettings fine = LevelNavSettingsFine();
    // Stops after one bake when the route connects, or when the cells are already as fine as the
    // second pass would use: a level asking for 0.15 is never baked again at 0.2, while one asking
    // for 0.3 can be. A failed first bake also leads to the second.
    if ((mesh && RouteWalkable(*mesh, root)) || fast.cellSize <= fine.cellSize) {
        if (report) *report = first;
        return mesh;
    }
    // A passage too narrow for the coarse cells: bake again at the fine size.
    if (bakedTwice) *bakedTwice = true;
    // The fine settings start from the defaults, so the area worked out for this level has to be
    // carried over.
    fine.useBounds = fast.useBounds;
    fine.boundsMin = fast.boundsMin;
    fine.boundsMax = fast.boundsMax;
    engine::NavBakeReport second;
    auto fineMesh = engine::Nav::Bake(in.geometry, fine, &second);
    // The report describes the second bake, but its time covers both.
    second.milliseconds += first.milliseconds;
    if (report) *report = second;
    // If the fine bake yields nothing, the coarse mesh is still returned, and that may be null
    // too.
    return fineMesh ? fineMesh : mesh;
}

// Null with an empty refused means there is simply no usable file to speak of; null with text
// means a file was turned down, and the caller logs why. Only successes are remembered, so a
// refused file is read again on the next call.
std::shared_ptr<engine::NavMesh> LoadShippedNavMesh(const std::string& levelName, std::uint64_t key, std::string* refused) {
    if (refused) refused->clear();
    auto& bakes = ShippedBakes();
    // The key must match as well as the name, so a level whose geometry changed during the run
    // does not get its earlier mesh.
    if (auto it = bakes.find(levelName); it != bakes.end() && it->second.key == key) return it->second.mesh;
    const std::string path = LevelNavFile(levelName);
    auto refuse = [&](const std::string& field, const std::string& why) -> std::shared_ptr<engine::NavMesh> {
        if (refused) *refused = path + ": " + (field.empty() ? "" : field + ": ") + why;
        return nullptr;
    };
    if (!engine::Assets::IsSafeName(levelName)) return nullptr;
    std::string denied;
    auto where = engine::Assets::Resolve(path, &denied);
    if (!where) return denied.empty() ? nullptr : refuse("", denied);
    std::ifstream in(*where, std::ios::binary);
    std::string bytes;
    std::error_code ec;
    // The size is checked before any bytes are read, so an oversized file never fills memory. The
    // error code overload reports failure without throwing.
    const auto size = std::filesystem::file_size(*where, ec);
    if (ec || !in) return refuse("", "can't be read");
    if (size > engine::NavBakeFile::kMaxBytes) return refuse("data", "larger than " + std::to_string(engine::NavBakeFile::kMaxBytes) + " bytes");
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    engine::NavBakeFile file;
    std::string field, why;
    if (!engine::NavBakeFile::Decode(bytes, file, &field, &why)) return refuse(field, why);
    // Another key is a bake of other geometry or settings (the level changed, or an overlay replaced it).
    if (file.key != key) return refuse("key", "baked from other geometry or settings than the level has now");
    // Built with the settings stored in the file, not those of the current level.
    auto mesh = engine::NavMesh::FromData(file.data, file.settings, &why);
    if (!mesh) return refuse("data", why);
    bakes[levelName] = ShippedBake{key, mesh};
    return mesh;
}

// Builds a fresh copy of the level on each call, then finds or bakes its mesh. Content errors are
// thrown after the half-built root has been destroyed.
BuiltLevel BuildLevelContent(const LevelAsset& asset, LevelNavSource nav) {
    BuiltLevel built;
    auto start = std::chrono::steady_clock::now();
    engine::GameObject* root = engine::SceneLoader::Instantiate(*asset.level, nullptr);
    try {
        // Navigation input uses world positions, so the root must be in its final place before
        // they are read.
        root->transform()->SetPositionAndRotation(engine::Vec3(0.0f), engine::Quat(1, 0, 0, 0));
        root->SetName("Created_" + root->Name());
        LevelProperty* property = root->GetComponent<LevelProperty>();
        if (!property) throw engine::ContentError(asset.level->path + ".json", root->Name(), "components", "no LevelProperty");
        // Taken from the shared asset rather than the template, so changes made to these two
        // values on the asset reach each later build.
        property->bulletCount = asset.property->bulletCount;
        property->moneyValue = asset.property->moneyValue;
        if (property->scenePrefab) {
            auto environment = property->scenePrefab.Get();
            if (!environment)
                throw engine::ContentError(asset.level->path + ".json", root->Name(), "scenePrefab",
                                           "template not found: " + property->scenePrefab.path);
            // Parented to the root so that the search for boxes under it also finds the scenery.
            built.environment = engine::SceneLoader::Instantiate(*environment, root->transform());
            built.environment->transform()->SetLocalPositionAndRotation(property->sceneLocalPosition,
                                                                        engine::Math::Euler(property->sceneLocalEulerAngles));
        }
        built.root = root;
        built.property = property;
    } catch (...) {
        engine::DestroyImmediate(root);
        throw;
    }
    built.instantiateMilliseconds = MillisecondsSince(start);
    auto navStart = std::chrono::steady_clock::now();
    LevelNavInput input = LevelNavGeometry(built.root);
    built.navKey = engine::NavBakeKey(input.geometry, input.settings);
    if (nav == LevelNavSource::ShippedOrBake) {
        std::string refused;
        if (auto mesh = LoadShippedNavMesh(asset.name, built.navKey, &refused)) {
            if (engine::World::Exists()) engine::Nav::SetCurrent(mesh);
            built.navMesh = mesh;
            built.navFromFile = true;
            // No bake ran, so the report is filled in by hand: the triangles come from the
            // gathered input, the polygons from the loaded mesh, and the time spans gathering, key
            // and file reading.
            built.bake.ok = true;
            built.bake.triangleCount = input.geometry.TriangleCount();
            built.bake.polygonCount = mesh->PolygonCount();
            built.bake.milliseconds = MillisecondsSince(navStart);
            return built;
        }
        // A level without a shipped file goes on to bake silently; only a refused file is worth a
        // warning.
        if (!refused.empty()) engine::Log::Warning("Level " + asset.name + ": navigation bake not used, baking at load: " + refused);
    }
    built.navMesh = BakeLevelNavMesh(built.root, input, &built.bake, &built.bakedTwice);
    return built;
}

}  // namespace game
