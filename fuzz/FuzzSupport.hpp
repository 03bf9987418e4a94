#pragma once
// Shared set-up of the fuzz targets: a scratch folder of this process (on a RAM
// disk when there is one) for inputs that the code under test reads as files.
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz {

inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                                  : std::filesystem::temp_directory_path();
        auto d = base / ("ls_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// With LS_FUZZ_VERBOSE set, says why an input was refused (to check a corpus does what it should).
inline void Refused(const std::exception& e) {
    static const bool verbose = std::getenv("LS_FUZZ_VERBOSE") != nullptr;
    if (verbose) std::cerr << "refused: " << e.what() << "\n";
}

}  // namespace fuzz
