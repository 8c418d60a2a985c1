// SPDX-License-Identifier: GPL-3.0-or-later
// kestrun-boxmap OUTPUT: writes box.bsp, the QuakeWorld map of the real-server tests. mvdsv
// refuses to run without a map, and the game's own maps are not free, so the tests bring their
// own: a closed room in the Quake BSP format, version 29, with spawn points and nothing to draw.
// A server needs only the collision hulls of such a file; faces, textures, lighting and
// visibility may all be empty.
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kVersion = 29;
constexpr int kLumps = 15;
enum Lump {
    kEntities,
    kPlanes,
    kTextures,
    kVertexes,
    kVisibility,
    kNodes,
    kTexinfo,
    kFaces,
    kLighting,
    kClipnodes,
    kLeaves,
    kMarksurfaces,
    kEdges,
    kSurfedges,
    kModels
};

constexpr std::int16_t kContentsEmpty = -1;
constexpr std::int16_t kContentsSolid = -2;

// The room's inside, in map units: 1024 x 1024 wide, 512 high, the floor just below the origin.
constexpr std::array<float, 3> kMins = {-512, -512, -64};
constexpr std::array<float, 3> kMaxs = {512, 512, 448};

// Hull 0 is a point; hulls 1 and 2 are the player's and a large monster's boxes, whose centre
// stays this far from each wall, floor and ceiling.
struct Hull {
    std::array<float, 3> mins;
    std::array<float, 3> maxs;
};
constexpr std::array<Hull, 3> kHulls = {{
    {{0, 0, 0}, {0, 0, 0}},
    {{-16, -16, -24}, {16, 16, 32}},
    {{-32, -32, -24}, {32, 32, 64}},
}};

constexpr char kEntitiesText[] =
    "{\n\"classname\" \"worldspawn\"\n\"message\" \"Kestrun test box\"\n"
    "\"wad\" \"\"\n}\n"
    "{\n\"classname\" \"info_player_start\"\n\"origin\" \"0 0 0\"\n}\n"
    "{\n\"classname\" \"info_intermission\"\n\"origin\" \"0 0 200\"\n"
    "\"mangle\" \"0 0 0\"\n}\n";
// ktx places players only on deathmatch spawn points: the four corners, the middle and one more.
constexpr std::array<const char*, 6> kSpawnPoints = {"-256 -256 0", "256 -256 0", "-256 256 0",
                                                     "256 256 0",   "0 0 0",      "0 300 0"};

// Everything is written little-endian, as the format is, whatever the machine.
class Bytes {
public:
    void Int(std::int32_t value) { Little(static_cast<std::uint32_t>(value), 4); }
    void Short(std::int16_t value) { Little(static_cast<std::uint16_t>(value), 2); }
    void Float(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Little(bits, 4);
    }
    void Text(const std::string& text) { data_.insert(data_.end(), text.begin(), text.end()); }
    void Zeros(std::size_t count) { data_.insert(data_.end(), count, '\0'); }
    const std::vector<char>& data() const { return data_; }

private:
    void Little(std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            data_.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
    std::vector<char> data_;
};

// Six axial planes per hull, facing +x, +y, +z: for each axis first the low wall, then the high.
// The room is what lies in front of every low wall and behind every high one.
void Planes(Bytes& out) {
    for (const Hull& hull : kHulls) {
        for (int axis = 0; axis < 3; ++axis) {
            for (const float dist :
                 {kMins[axis] - hull.mins[axis], kMaxs[axis] - hull.maxs[axis]}) {
                for (int i = 0; i < 3; ++i)
                    out.Float(i == axis ? 1.0f : 0.0f);
                out.Float(dist);
                out.Int(axis); // the plane's type: the axis it is perpendicular to
            }
        }
    }
}

// Child of the node or clipnode testing plane `wall`, on the side that leads out of the room.
bool OutsideIsBack(int wall) {
    return wall % 2 == 0; // behind a low wall
}

// Hull 0's tree: a chain of six nodes. A node's child is another node's index, or -(leaf + 1);
// leaf 0 is the solid outside, leaf 1 the room.
void Nodes(Bytes& out) {
    for (int wall = 0; wall < 6; ++wall) {
        const std::int16_t inward = wall < 5 ? static_cast<std::int16_t>(wall + 1) : -2;
        const std::int16_t outward = -1;
        out.Int(wall);
        out.Short(OutsideIsBack(wall) ? inward : outward); // front
        out.Short(OutsideIsBack(wall) ? outward : inward); // back
        for (const auto* corner : {&kMins, &kMaxs}) {
            for (int axis = 0; axis < 3; ++axis) {
                const float margin = corner == &kMins ? -8 : 8;
                out.Short(static_cast<std::int16_t>((*corner)[axis] + margin));
            }
        }
        out.Short(0); // first face
        out.Short(0); // face count
    }
}

// Hulls 1 and 2: the same chain over their own planes, whose children are clipnodes or contents.
void Clipnodes(Bytes& out) {
    for (int hull = 1; hull < 3; ++hull) {
        const int first = (hull - 1) * 6;
        for (int wall = 0; wall < 6; ++wall) {
            const std::int16_t inward =
                wall < 5 ? static_cast<std::int16_t>(first + wall + 1) : kContentsEmpty;
            out.Int(hull * 6 + wall);
            out.Short(OutsideIsBack(wall) ? inward : kContentsSolid);
            out.Short(OutsideIsBack(wall) ? kContentsSolid : inward);
        }
    }
}

void Leaves(Bytes& out) {
    for (const std::int16_t contents : {kContentsSolid, kContentsEmpty}) {
        out.Int(contents);
        out.Int(-1); // no visibility data: everything sees everything
        for (const auto* corner : {&kMins, &kMaxs}) {
            for (int axis = 0; axis < 3; ++axis)
                out.Short(contents == kContentsSolid ? 0
                                                     : static_cast<std::int16_t>((*corner)[axis]));
        }
        out.Short(0); // first mark surface
        out.Short(0); // mark surface count
        out.Zeros(4); // ambient sound levels
    }
}

void Models(Bytes& out) {
    for (float v : kMins)
        out.Float(v);
    for (float v : kMaxs)
        out.Float(v);
    out.Zeros(3 * 4);                      // origin
    for (std::int32_t head : {0, 0, 6, 0}) // hull 0's first node, hulls 1 and 2's clipnodes
        out.Int(head);
    out.Int(1); // leaves that count for visibility: the room
    out.Int(0); // first face
    out.Int(0); // face count
}

std::vector<char> BoxMap() {
    std::array<Bytes, kLumps> lumps;
    std::string entities = kEntitiesText;
    for (const char* origin : kSpawnPoints) {
        entities += "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"" +
                    std::string(origin) + "\"\n}\n";
    }
    lumps[kEntities].Text(entities);
    lumps[kEntities].Zeros(1); // the engine reads the lump as one C string
    Planes(lumps[kPlanes]);
    lumps[kTextures].Int(0); // no textures
    Nodes(lumps[kNodes]);
    Clipnodes(lumps[kClipnodes]);
    Leaves(lumps[kLeaves]);
    Models(lumps[kModels]);

    Bytes file;
    file.Int(kVersion);
    std::size_t offset = 4 + kLumps * 8;
    for (const Bytes& lump : lumps) {
        const std::size_t size = lump.data().size();
        file.Int(static_cast<std::int32_t>(offset));
        file.Int(static_cast<std::int32_t>(size));
        offset += (size + 3) / 4 * 4; // each lump starts on a four-byte boundary
    }
    for (const Bytes& lump : lumps) {
        file.Text(std::string(lump.data().begin(), lump.data().end()));
        file.Zeros((4 - lump.data().size() % 4) % 4);
    }
    return file.data();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kestrun-boxmap OUTPUT.bsp\n";
        return 2;
    }
    const std::vector<char> map = BoxMap();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(map.data(), static_cast<std::streamsize>(map.size()));
    out.close();
    if (!out) {
        std::cerr << "kestrun-boxmap: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
