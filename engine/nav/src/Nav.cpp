/*
 * Ties the baked mesh to a World: one NavSystem per World holds the current mesh and the
 * registered agents, and steps those agents with the frame's delta time. The static Nav functions
 * reach that system through the current World; those that store a mesh install the system first if
 * it is absent, while queries simply fail without one. Bake also keeps recent results in a
 * process-wide list, so equal geometry and settings give back the same shared mesh.
 */
#include "engine_nav/Nav.hpp"

#include <algorithm>
#include <chrono>

#include "engine_core/Time.hpp"

namespace engine {

void NavSystem::BeforeUpdate() { StepAgents(Time::deltaTime); }

void NavSystem::StepAgents(float dt) {
    // Agents may be disabled by others mid-loop; iterate a snapshot.
    std::vector<NavMeshAgent*> agents = _agents;
    // An earlier Step may have removed an agent that the snapshot still holds, so the pointer is
    // looked up in the live list before it is used. Agents added during the loop wait for the next
    // call.
    for (NavMeshAgent* a : agents)
        if (std::find(_agents.begin(), _agents.end(), a) != _agents.end()) a->Step(dt);
}

void NavSystem::OnSceneUnloaded() {}

void NavSystem::SetNavMesh(std::shared_ptr<NavMesh> mesh) {
    _mesh = std::move(mesh);
    for (NavMeshAgent* a : std::vector<NavMeshAgent*>(_agents)) a->OnMeshChanged();
}

void NavSystem::AddAgent(NavMeshAgent* agent) {
    if (std::find(_agents.begin(), _agents.end(), agent) == _agents.end()) _agents.push_back(agent);
}

void NavSystem::RemoveAgent(NavMeshAgent* agent) { std::erase(_agents, agent); }

NavSystem& Nav::Install(World& world) {
    if (auto* s = world.GetSystem<NavSystem>()) return *s;
    auto s = std::make_shared<NavSystem>();
    NavSystem* raw = s.get();
    world.AddSystem(std::move(s));
    return *raw;
}

namespace {

struct CachedBake {
    NavMeshBuilder geometry;
    NavBakeSettings settings;
    std::shared_ptr<NavMesh> mesh;
    NavBakeReport report;
};
constexpr std::size_t kCachedBakes = 8;

// Most recently used last.
std::vector<CachedBake>& BakeCache() {
    static std::vector<CachedBake> cache;
    return cache;
}

}  // namespace

std::shared_ptr<NavMesh> Nav::Bake(const NavMeshBuilder& geometry, const NavBakeSettings& settings, NavBakeReport* report) {
    auto start = std::chrono::steady_clock::now();
    auto& cache = BakeCache();
    std::shared_ptr<NavMesh> mesh;
    auto hit = std::find_if(cache.begin(), cache.end(),
                            [&](const CachedBake& c) { return c.settings == settings && c.geometry == geometry; });
    if (hit != cache.end()) {
        // Moves the hit to the back and shifts later entries down one place, so the front stays
        // the least recently used. Afterwards hit refers to another entry, hence cache.back().
        std::rotate(hit, hit + 1, cache.end());
        CachedBake& c = cache.back();
        mesh = c.mesh;
        if (report) {
            *report = c.report;
            report->cached = true;
            report->milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
    } else {
        NavBakeReport local;
        mesh = NavMesh::Bake(geometry, settings, &local);
        if (mesh) {
            // With eight entries kept, a ninth bake drops the front one; its mesh lives on while
            // others share it. Failed bakes are not stored and run again when asked for.
            if (cache.size() >= kCachedBakes) cache.erase(cache.begin());
            cache.push_back(CachedBake{geometry, settings, mesh, local});
        }
        if (report) *report = local;
    }
    if (mesh && World::Exists()) Install(World::Current()).SetNavMesh(mesh);
    return mesh;
}

void Nav::ClearBakeCache() { BakeCache().clear(); }

void Nav::SetCurrent(std::shared_ptr<NavMesh> mesh) { Install(World::Current()).SetNavMesh(std::move(mesh)); }

NavMesh* Nav::Current() {
    if (!World::Exists()) return nullptr;
    auto* s = World::Current().GetSystem<NavSystem>();
    return s ? s->CurrentMesh().get() : nullptr;
}

bool Nav::SamplePosition(const Vec3& point, float maxDistance, NavMeshHit& hit, int areaMask) {
    hit = NavMeshHit{};
    NavMesh* m = Current();
    return m && m->SamplePosition(point, maxDistance, hit, areaMask);
}

bool Nav::CalculatePath(const Vec3& from, const Vec3& to, NavPath& path) {
    path.Clear();
    NavMesh* m = Current();
    return m && m->CalculatePath(from, to, path);
}

}  // namespace engine
