/*
 * Registers NavMeshAgent and its tunable settings with the type registry, tying each name string
 * to a member pointer.
 */
#include "engine_data/Register.hpp"
#include "engine_nav/Nav.hpp"

namespace engine {

void RegisterNavTypes() {
    // The strings are separate from the member names, so renaming a member leaves its registered
    // name as it was. Path and velocity state is not registered.
    TypeRegistry::Get()
        .Component<NavMeshAgent>("NavMeshAgent")
        .Field("speed", &NavMeshAgent::speed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("autoBraking", &NavMeshAgent::autoBraking)
        .Field("updatePosition", &NavMeshAgent::updatePosition)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("baseOffset", &NavMeshAgent::baseOffset);
}

}  // namespace engine
