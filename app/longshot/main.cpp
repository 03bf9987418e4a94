#include "Game.hpp"

int main(int argc, char** argv) {
    longshot::Options options;
    int code = longshot::ParseOptions(argc, argv, options);
    if (code >= 0) return code;
    return longshot::Run(options);
}
