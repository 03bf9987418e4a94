/*
 * Takes a baked mesh through its file form and back, and checks that broken input is turned down
 * with a useful reason. There are two gates in turn: NavBakeFile::Decode checks the file and names
 * the section at fault, then NavMesh::FromData checks the tile data and settings before it gives
 * out a mesh. The damage tests start from good bytes and spoil them in a chosen way, so the
 * expected message can be tied to it. The last test covers the key stored with a file, which must
 * follow geometry and settings but ignore tiny float noise.
 */
#include <recastnavigation/DetourNavMesh.h>

#include <cstring>
#include <functional>

#include "NavFixture.hpp"
#include "engine_nav/NavBakeFile.hpp"

namespace {

engine::NavBakeSettings Settings() {
    engine::NavBakeSettings s;
    s.cellSize = 0.25f;
    s.partition = engine::NavPartition::Monotone;
    return s;
}

std::string Bytes(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }

struct NavBakeFileTest : ::testing::Test {
    // GoogleTest makes a new fixture object for each test, so this bake runs anew each time.
    // File() dereferences it and so needs a bake that succeeded.
    std::shared_ptr<engine::NavMesh> baked = engine::NavMesh::Bake(WallLevel(), Settings());
    engine::NavBakeFile File() const {
        engine::NavBakeFile f;
        f.key = engine::NavBakeKey(WallLevel(), Settings());
        f.settings = baked->Settings();
        f.data = baked->Data();
        return f;
    }
};

TEST_F(NavBakeFileTest, AMeshReadBackFindsTheSamePathsAsTheBake) {
    ASSERT_TRUE(baked);
    engine::NavBakeFile read;
    std::string field, error;
    ASSERT_TRUE(engine::NavBakeFile::Decode(Bytes(File().Encode()), read, &field, &error)) << field << ": " << error;
    EXPECT_EQ(read.key, File().key);
    EXPECT_TRUE(read.settings == baked->Settings());
    auto mesh = engine::NavMesh::FromData(read.data, read.settings, &error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_EQ(mesh->PolygonCount(), baked->PolygonCount());
    EXPECT_EQ(mesh->Data(), baked->Data());
    // Round the wall through its gap, and to the island nobody reaches.
    for (auto [from, to] : {std::pair{engine::Vec3(-5, 0, -5), engine::Vec3(5, 0, -5)}, {engine::Vec3(-5, 0, 0), engine::Vec3(30, 0, 0)}}) {
        engine::NavPath a, b;
        EXPECT_EQ(baked->CalculatePath(from, to, a), mesh->CalculatePath(from, to, b));
        EXPECT_EQ(a.status, b.status);
        ASSERT_EQ(a.corners.size(), b.corners.size());
        for (std::size_t i = 0; i < a.corners.size(); ++i) EXPECT_EQ(a.corners[i], b.corners[i]);
    }
}

TEST_F(NavBakeFileTest, ADamagedFileIsRefusedNamingWhatIsWrong) {
    const std::string good = Bytes(File().Encode());
    // The mesh data comes last in the file, so its start is found by counting back from the end.
    const std::size_t dataAt = good.size() - baked->Data().size();
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
        const char* field;
    };
    // Offsets here follow the file layout: the version starts at byte 8, right after the magic,
    // and the partition sits at 8 + 4 + 4 + 8 + 48 = 72. A cut at 40 lands inside the settings.
    // The flipped bit leaves each length intact, so length checks alone would not find it.
    const Case cases[] = {
        {"empty", [](std::string) { return std::string(); }, "magic"},
        {"another file", [](std::string) { return std::string("{\"name\": \"Level\"}"); }, "magic"},
        {"a later format", [](std::string s) { s[8] = 2; return s; }, "version"},
        {"cut in the settings", [](std::string s) { return s.substr(0, 40); }, "settings"},
        {"a partition out of range", [](std::string s) { s.replace(8 + 4 + 4 + 8 + 12 * 4, 1, 1, char{7}); return s; }, "settings"},
        {"cut in the mesh", [dataAt](std::string s) { return s.substr(0, dataAt + 20); }, "data"},
        {"a byte more", [](std::string s) { return s + "x"; }, "data"},
        {"a flipped byte", [dataAt](std::string s) { s[dataAt + 100] ^= 0x40; return s; }, "data"},
    };
    for (const Case& c : cases) {
        engine::NavBakeFile read;
        std::string field, error;
        EXPECT_FALSE(engine::NavBakeFile::Decode(c.damage(good), read, &field, &error)) << c.what;
        EXPECT_EQ(field, c.field) << c.what << ": " << error;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST_F(NavBakeFileTest, TileDataThatDoesNotHoldTogetherIsRefusedNotRead) {
    // Past the checksum: data as a careless tool might write it.
    const std::vector<unsigned char> good = baked->Data();
    dtMeshHeader h;
    std::memcpy(&h, good.data(), sizeof h);
    // Works on a copy and goes through memcpy, so good stays whole for the next case and the byte
    // buffer is never accessed as a dtMeshHeader.
    auto withHeader = [&](std::function<void(dtMeshHeader&)> change) {
        std::vector<unsigned char> d = good;
        dtMeshHeader copy = h;
        change(copy);
        std::memcpy(d.data(), &copy, sizeof copy);
        return d;
    };
    // Polygons follow the header and the vertices (three floats, 12 bytes each), with each block
    // rounded up to 4 bytes: 101 would become 104, 100 stays 100.
    const std::size_t polysAt = ((sizeof(dtMeshHeader) + 3) & ~std::size_t(3)) + ((12 * static_cast<std::size_t>(h.vertCount) + 3) & ~std::size_t(3));
    std::vector<unsigned char> badCorner = good;
    dtPoly poly;
    std::memcpy(&poly, badCorner.data() + polysAt, sizeof poly);
    // Valid indices run from 0 to vertCount - 1, so this one points past the last vertex while the
    // block sizes still add up.
    poly.verts[0] = static_cast<unsigned short>(h.vertCount + 5);
    std::memcpy(badCorner.data() + polysAt, &poly, sizeof poly);
    struct Case {
        const char* what;
        std::vector<unsigned char> data;
        const char* says;
    };
    // Raising polyCount and detailMeshCount together keeps the two in step, leaving the total
    // length as the mismatch.
    const Case cases[] = {
        {"cut short", std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2), "add up"},
        {"a header only", std::vector<unsigned char>(good.begin(), good.begin() + 10), "shorter"},
        {"no Detour magic", withHeader([](dtMeshHeader& x) { x.magic = 0; }), "not Detour"},
        {"more polygons than there is room for", withHeader([](dtMeshHeader& x) { x.polyCount += 1; x.detailMeshCount += 1; }), "add up"},
        {"a negative count", withHeader([](dtMeshHeader& x) { x.vertCount = -1; }), "out of range"},
        {"a corner outside the vertices", badCorner, "corner outside"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::NavMesh::FromData(c.data, baked->Settings(), &error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    // The data is good here, so the refusal has to come from the settings.
    engine::NavBakeSettings zero = baked->Settings();
    zero.cellSize = 0;
    EXPECT_FALSE(engine::NavMesh::FromData(good, zero, &error));
}

TEST(NavBakeKey, FollowsTheGeometryAndSettingsButNotTheirLastBits) {
    const std::uint64_t key = engine::NavBakeKey(WallLevel(), Settings());
    EXPECT_EQ(engine::NavBakeKey(WallLevel(), Settings()), key);
    auto moved = [](float dx) {
        engine::NavMeshBuilder b = WallLevel();
        b.AddBox({5 + dx, 0.5f, 5}, {0.5f, 0.5f, 0.5f});
        return b;
    };
    // x = 5 and x = 5.00001 must share a key, while 5.01 must not.
    EXPECT_EQ(engine::NavBakeKey(moved(0), Settings()), engine::NavBakeKey(moved(1e-5f), Settings()));
    EXPECT_NE(engine::NavBakeKey(moved(0), Settings()), engine::NavBakeKey(moved(0.01f), Settings()));
    EXPECT_NE(engine::NavBakeKey(moved(0), Settings()), key);
    engine::NavBakeSettings fine = Settings();
    fine.cellSize = 0.2f;
    EXPECT_NE(engine::NavBakeKey(WallLevel(), fine), key);
    engine::NavBakeSettings bounded = Settings();
    bounded.useBounds = true;
    bounded.boundsMax = engine::Vec3(8.0f);
    EXPECT_NE(engine::NavBakeKey(WallLevel(), bounded), key);
}

}  // namespace
