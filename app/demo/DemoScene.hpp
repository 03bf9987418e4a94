#pragma once
// The demo scene, shared by the demo program and the render benchmark.
namespace demo {
// Builds boxes, a capsule figure, a badge, smoke, a sun, fog and sky into the
// current world.
void BuildScene();
}  // namespace demo
