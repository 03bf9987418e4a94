#pragma once
// A navigation mesh baked ahead of time and kept in a file beside its level, so
// a load reads it instead of baking. The file says what it was baked from (a
// key over the geometry and the settings): a load whose geometry or settings
// differ gets another key and bakes as before.
//
// Layout (little-endian): "LSNAVMSH", format version (u32), Detour data version
// (u32), key (u64), the mesh's settings, data size (u32), data checksum (u64),
// the Detour tile data.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine_nav/NavMesh.hpp"

namespace engine {

struct NavBakeFile {
    static constexpr std::uint32_t kFormatVersion = 1;
    static constexpr std::size_t kMaxBytes = 8 * 1024 * 1024;

    std::uint64_t key = 0;           // NavBakeKey of the input the mesh was baked from
    NavBakeSettings settings;        // the mesh's own settings (the cell size it was baked at)
    std::vector<unsigned char> data;  // Detour tile data (NavMesh::Data)

    std::vector<unsigned char> Encode() const;
    // False when the bytes are not a whole bake file of this version: `field`
    // names the part that is wrong ("magic", "version", "settings", "data"),
    // `error` says how.
    static bool Decode(std::string_view bytes, NavBakeFile& out, std::string* field = nullptr, std::string* error = nullptr);
};

// Identifies a bake's input: the geometry (to the millimetre, so last-bit
// differences of a platform's float arithmetic keep the key) and the settings.
std::uint64_t NavBakeKey(const NavMeshBuilder& geometry, const NavBakeSettings& settings);

}  // namespace engine
