#pragma once
// Navigation service: the world's current mesh and the agents that walk on it.
#include <memory>
#include <vector>

#include "engine_core/World.hpp"
#include "engine_nav/NavMesh.hpp"
#include "engine_nav/NavMeshAgent.hpp"

namespace engine {

// Steers every enabled agent once per frame, after the fixed steps and before Update.
class NavSystem : public System {
public:
    int Order() const override { return 50; }
    void BeforeUpdate() override;
    void OnSceneUnloaded() override;

    void SetNavMesh(std::shared_ptr<NavMesh> mesh);
    const std::shared_ptr<NavMesh>& CurrentMesh() const { return _mesh; }
    const std::vector<NavMeshAgent*>& Agents() const { return _agents; }
    // Steps every agent by dt (BeforeUpdate uses the frame time).
    void StepAgents(float dt);

private:
    friend class NavMeshAgent;
    void AddAgent(NavMeshAgent* agent);
    void RemoveAgent(NavMeshAgent* agent);
    std::shared_ptr<NavMesh> _mesh;
    std::vector<NavMeshAgent*> _agents;
};

struct Nav {
    // Adds the NavSystem to the world if it has none; returns it.
    static NavSystem& Install(World& world);
    // Bakes and makes the result the current world's mesh (on success). The
    // last few meshes are kept by geometry and settings: the same level built
    // again (a retry, a restart) gets its mesh back without a bake
    // (`report->cached`). Meshes are read-only once baked, so sharing is safe.
    static std::shared_ptr<NavMesh> Bake(const NavMeshBuilder& geometry, const NavBakeSettings& settings = {},
                                         NavBakeReport* report = nullptr);
    static void ClearBakeCache();
    static void SetCurrent(std::shared_ptr<NavMesh> mesh);
    // The current world's mesh, or null.
    static NavMesh* Current();
    static bool SamplePosition(const Vec3& point, float maxDistance, NavMeshHit& hit, int areaMask = -1);
    static bool CalculatePath(const Vec3& from, const Vec3& to, NavPath& path);
};

void RegisterNavTypes();

}  // namespace engine
