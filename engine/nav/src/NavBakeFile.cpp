/*
 * Turns a bake (key, settings and Detour tile data) into one block of bytes and back, and computes
 * the key that stands for the bake's inputs. Encode and Decode walk the same field order, so a
 * change in one needs the same change in the other. Decode fills a local value and hands it to the
 * caller only once the checksum matches, which leaves the output untouched on failure. NavBakeKey
 * shares the hash and the settings writer, but takes positions rounded to the millimetre.
 */
#include "engine_nav/NavBakeFile.hpp"

#include <recastnavigation/DetourNavMesh.h>

#include <bit>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr char kMagic[8] = {'L', 'S', 'N', 'A', 'V', 'M', 'S', 'H'};

// 64-bit FNV-1a: xor a byte in, then multiply modulo 2^64. The running hash is a parameter, so
// hashing two blocks in turn gives the same result as hashing them joined.
std::uint64_t Fnv(std::uint64_t h, const void* bytes, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return h;
}
constexpr std::uint64_t kFnvStart = 14695981039346656037ULL;

// Fixed-width little-endian fields, whatever the machine.
struct Writer {
    std::vector<unsigned char> out;
    void U32(std::uint32_t v) {
        // Lowest byte first: 0x01020304 goes out as 04 03 02 01.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
};

struct Reader {
    std::string_view in;
    std::size_t at = 0;
    bool ok = true;
    // Failure sticks: once a field does not fit, later reads return 0 without moving, so a caller
    // can read several fields and test ok once. Since at never passes in.size(), the subtraction
    // cannot wrap.
    bool Take(std::size_t n) {
        if (!ok || in.size() - at < n) return ok = false;
        return true;
    }
    std::uint64_t Bytes(int n) {
        if (!Take(static_cast<std::size_t>(n))) return 0;
        std::uint64_t v = 0;
        // The cast through unsigned char matters where char is signed: a byte such as 0x80 would
        // otherwise widen with all its upper bits set.
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
        at += static_cast<std::size_t>(n);
        return v;
    }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Bytes(4)); }
    std::uint64_t U64() { return Bytes(8); }
    float F32() { return std::bit_cast<float>(U32()); }
};

// GetSettings must read these fields in the same order, and NavBakeKey relies on the six bounds
// floats being the last ones written.
void PutSettings(Writer& w, const NavBakeSettings& s) {
    for (float f : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight, s.regionMinSize,
                    s.regionMergeSize, s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError})
        w.F32(f);
    w.U32(s.partition == NavPartition::Monotone ? 1 : 0);
    w.U32(s.useBounds ? 1 : 0);
    for (float f : {s.boundsMin.x, s.boundsMin.y, s.boundsMin.z, s.boundsMax.x, s.boundsMax.y, s.boundsMax.z}) w.F32(f);
}

bool GetSettings(Reader& r, NavBakeSettings& s) {
    for (float* f : {&s.agentRadius, &s.agentHeight, &s.agentMaxClimb, &s.agentMaxSlope, &s.cellSize, &s.cellHeight,
                     &s.regionMinSize, &s.regionMergeSize, &s.edgeMaxLength, &s.edgeMaxError, &s.detailSampleDistance,
                     &s.detailSampleMaxError})
        *f = r.F32();
    const std::uint32_t partition = r.U32(), bounds = r.U32();
    for (float* f : {&s.boundsMin.x, &s.boundsMin.y, &s.boundsMin.z, &s.boundsMax.x, &s.boundsMax.y, &s.boundsMax.z}) *f = r.F32();
    if (!r.ok || partition > 1 || bounds > 1) return false;
    s.partition = partition ? NavPartition::Monotone : NavPartition::Watershed;
    s.useBounds = bounds != 0;
    return true;
}

}  // namespace

std::vector<unsigned char> NavBakeFile::Encode() const {
    Writer w;
    w.out.insert(w.out.end(), kMagic, kMagic + sizeof kMagic);
    w.U32(kFormatVersion);
    w.U32(static_cast<std::uint32_t>(DT_NAVMESH_VERSION));
    w.U64(key);
    PutSettings(w, settings);
    w.U32(static_cast<std::uint32_t>(data.size()));
    w.U64(Fnv(kFnvStart, data.data(), data.size()));
    w.out.insert(w.out.end(), data.begin(), data.end());
    // A member of a local is not moved implicitly on return; without std::move the whole buffer
    // would be copied.
    return std::move(w.out);
}

bool NavBakeFile::Decode(std::string_view bytes, NavBakeFile& out, std::string* field, std::string* error) {
    auto fail = [&](const char* f, const std::string& why) {
        if (field) *field = f;
        if (error) *error = why;
        return false;
    };
    if (bytes.size() > kMaxBytes) return fail("data", "larger than " + std::to_string(kMaxBytes) + " bytes");
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return fail("magic", "not a navigation bake");
    Reader r{bytes, sizeof kMagic};
    const std::uint32_t format = r.U32(), detour = r.U32();
    // r.ok is tested first because a file cut short reads as zeros here and would be reported as a
    // wrong version. It falls through instead to GetSettings, which fails on the same flag.
    if (r.ok && format != kFormatVersion)
        return fail("version", "bake format " + std::to_string(format) + ", this game reads " + std::to_string(kFormatVersion));
    if (r.ok && detour != static_cast<std::uint32_t>(DT_NAVMESH_VERSION))
        return fail("version", "Detour data version " + std::to_string(detour) + ", this game reads " +
                                   std::to_string(DT_NAVMESH_VERSION));
    NavBakeFile f;
    f.key = r.U64();
    if (!GetSettings(r, f.settings)) return fail("settings", "cut short or out of range");
    const std::uint32_t size = r.U32();
    const std::uint64_t sum = r.U64();
    if (!r.ok) return fail("data", "cut short before the mesh data");
    // The sizes must match exactly, so extra bytes after the mesh data are refused as well as
    // missing ones.
    if (bytes.size() - r.at != size)
        return fail("data", std::to_string(bytes.size() - r.at) + " bytes of mesh data where the file says " + std::to_string(size));
    f.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(r.at), bytes.end());
    if (Fnv(kFnvStart, f.data.data(), f.data.size()) != sum) return fail("data", "the mesh data does not match its checksum");
    out = std::move(f);
    return true;
}

std::uint64_t NavBakeKey(const NavMeshBuilder& geometry, const NavBakeSettings& settings) {
    std::uint64_t h = kFnvStart;
    auto mix = [&h](std::int64_t v) { h = Fnv(h, &v, sizeof v); };
    // 1.2341 and 1.2344 both round to 1234 and give the same key. Infinity and NaN have no usable
    // llround result, so they share one fixed value.
    auto mm = [&mix](float v) { mix(std::isfinite(v) ? static_cast<std::int64_t>(std::llround(static_cast<double>(v) * 1000.0)) : INT64_MIN); };
    mix(NavBakeFile::kFormatVersion);
    mix(DT_NAVMESH_VERSION);
    // Mixing in each count before its values keeps the boundary between vertices and indices part
    // of the key.
    mix(static_cast<std::int64_t>(geometry.Vertices().size()));
    for (float v : geometry.Vertices()) mm(v);
    mix(static_cast<std::int64_t>(geometry.Indices().size()));
    h = Fnv(h, geometry.Indices().data(), geometry.Indices().size() * sizeof(int));
    Writer w;
    PutSettings(w, settings);
    // The bounds follow positions in the level: to the millimetre, as the geometry.
    w.out.resize(w.out.size() - 6 * 4);
    // The resize above cut the last 24 bytes, the raw bounds floats; they are mixed in rounded
    // form below. The useBounds flag is still among the bytes hashed here.
    h = Fnv(h, w.out.data(), w.out.size());
    for (float f : {settings.boundsMin.x, settings.boundsMin.y, settings.boundsMin.z, settings.boundsMax.x,
                    settings.boundsMax.y, settings.boundsMax.z})
        mm(f);
    return h;
}

}  // namespace engine
