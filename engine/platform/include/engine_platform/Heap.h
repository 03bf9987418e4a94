#pragma once

namespace engine {

// Call first thing in main: sets the C heap up for a short-lived game process.
// Where the C library or the system can't, it does nothing.
void PrepareHeap();

}  // namespace engine
