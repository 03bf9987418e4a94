/*
 * Runs the game from the parsed options; a parse code of 0 or more ends the process at once.
 */
#include "Game.hpp"
#include "engine_platform/Heap.h"

int main(int argc, char** argv) {
    engine::PrepareHeap();
    longshot::Options options;
    int code = longshot::ParseOptions(argc, argv, options);
    if (code >= 0) return code;
    return longshot::Run(options);
}
