// The demo's start world; see wow_start_world.h.
#include "tools/datakit/wow_start_world.h"

#include "tools/datakit/action_writer.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/light_writer.h"
#include "tools/datakit/skeleton_writer.h"
#include "tools/datakit/track_writer.h"
#include "tools/datakit/wow_writer.h"

namespace datakit {

namespace {

// A root track through the points, 30 frames from each to the next.
std::vector<uint8_t> RootPath(const std::vector<MATH_tdst_Vector> &points) {
    TrackRecord track;
    track.flags = 0x8000 | 0x0001 | 0x0002;
    track.keySize = uint32_t(16 * points.size());
    for (size_t i = 0; i < points.size(); ++i)
        track.events.push_back({uint16_t(i + 1 < points.size() ? 30 : 0), 0x0080,
                                KeyFields(16, 1, FloatFields({points[i].x, points[i].y, points[i].z}))});
    TrackList list;
    list.tracks = {track};
    return WriteTrackList(list);
}

// The animated object: a three-bone chain whose kit's action 0 loops two
// items of root keys; each item starts where the last ended, so the object
// goes round a loop 8 wide and comes back where it began.
uint32_t AddAnimatedObject(ArchiveWriter &writer, uint32_t worldKey) {
    const uint32_t actor = worldKey + 0x20, kit = actor + 1, action = actor + 2, out = actor + 3, back = actor + 4,
                   shape = actor + 5, group = actor + 6, bones = actor + 7, bone0 = actor + 8;
    writer.AddFile(out, RootPath({{0, 0, 0}, {-2, 2, 0}, {-4, 4, 0}, {-6, 2, 0}, {-8, 0, 0}}));
    writer.AddFile(back, RootPath({{0, 0, 0}, {2, -2, 0}, {4, -4, 0}, {6, -2, 0}, {8, 0, 0}}));
    ActionFile file;
    for (uint32_t list : {out, back}) {
        ActionItemFile item;
        item.lists[0] = list;
        file.items.push_back(item);
    }
    writer.AddFile(action, WriteAction(file));
    writer.AddFile(kit, WriteActionKit({action}));
    writer.AddFile(shape, WriteShape({{0, 0, 0xFF}, {1, 1, 0xFF}, {2, 2, 0xFF}}));
    writer.AddFile(group, WriteGroup(bones));
    writer.AddFile(bones, WriteObjectList({bone0, bone0 + 1, bone0 + 2}));
    for (uint32_t i = 0; i < kStartWorldBones; ++i) {
        GaoObject bone;
        bone.name = "Demo bone";
        bone.identity = 0x1000 | 0x400000;
        bone.fatherKey = i ? bone0 + i - 1 : kNoKey;
        bone.localMatrix.T = {0, 0, 1};
        bone.localMatrix.lType = MATH_Ci_Translation;
        writer.AddFile(bone0 + i, WriteGao(bone));
    }
    GaoObject gao;
    gao.name = "Demo animated object";
    gao.identity = 0x1000 | 0x2;
    gao.box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    gao.animKeys = {kNoKey, shape, group};
    gao.kitKey = kit;
    writer.AddFile(actor, WriteGao(gao));
    return actor;
}

// The two lights, used and listed for lighting (0x200000, 0x200): an omni
// light above the objects and a directional light whose second axis points
// down and back towards the camera.
void AddLights(ArchiveWriter &writer, uint32_t worldKey, std::vector<uint32_t> &keys) {
    const uint32_t object = worldKey + 0x30, light = worldKey + 0x40;
    LightRecord omni;
    omni.flags = 0x200200;
    omni.colour = 0x00C0E0FF;
    omni.nearDistance = 2.0f;
    omni.farDistance = 12.0f;
    LightRecord sun;
    sun.flags = 0x200201;
    sun.colour = 0x00404040;
    const LightRecord *records[kStartWorldLights] = {&omni, &sun};
    const MATH_tdst_Vector at[kStartWorldLights] = {{0, -6, 3}, {0, -4, 8}};
    for (uint32_t i = 0; i < kStartWorldLights; ++i) {
        writer.AddFile(light + i, WriteLight(9, *records[i]));
        GaoObject gao;
        gao.name = i ? "Demo sun" : "Demo lamp";
        gao.identity = 0x2000 | 0x10; // extended record, light
        gao.lightKey = light + i;
        gao.box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        gao.matrix.T = at[i];
        if (i) { // second axis along (0, 0.6, -0.8): down and towards the camera
            gao.matrix.Jx = 0, gao.matrix.Jy = 0.6f, gao.matrix.Jz = -0.8f;
            gao.matrix.Kx = 0, gao.matrix.Ky = 0.8f, gao.matrix.Kz = 0.6f;
            gao.matrix.lType = MATH_Ci_Rotation | MATH_Ci_Translation;
        } else {
            gao.matrix.lType = MATH_Ci_Translation;
        }
        writer.AddFile(object + i, WriteGao(gao));
        keys.push_back(object + i);
    }
}

} // namespace

void AddStartWorld(ArchiveWriter &writer, uint32_t worldKey, uint32_t rootInstanceKey,
                   const std::vector<uint32_t> &moreObjects, uint32_t gridListKey, uint32_t networkListKey,
                   uint32_t textListKey) {
    const uint32_t listKey = worldKey + 1, root = worldKey + 0x10;
    // (key, father key, local offset along x)
    const struct {
        uint32_t key, father;
        float offset;
    } objects[kStartWorldObjects - kStartWorldLights - 1] = {
        {root, kNoKey, 0.0f}, {root + 1, root, 2.0f}, {root + 2, root, -2.0f}, {root + 3, root + 1, 1.0f}};
    std::vector<uint32_t> keys;
    for (const auto &o : objects) {
        GaoObject gao;
        gao.name = "Demo object";
        gao.box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        if (o.father != kNoKey) {
            gao.identity = 0x1000 | 0x400000;
            gao.fatherKey = o.father;
            gao.localMatrix.T = {o.offset, 0, 0};
            gao.localMatrix.lType = MATH_Ci_Translation;
        } else if (rootInstanceKey != kNoKey) {
            gao.identity = 0x2000 | 0x20; // extended record, script instance
            gao.instanceKey = rootInstanceKey;
        }
        writer.AddFile(o.key, WriteGao(gao));
        keys.push_back(o.key);
    }
    AddLights(writer, worldKey, keys);
    keys.push_back(AddAnimatedObject(writer, worldKey));
    keys.insert(keys.end(), moreObjects.begin(), moreObjects.end());
    WowWorld world;
    world.name = "Demo start world";
    world.objectCount = uint32_t(keys.size());
    world.objectListKey = listKey;
    world.gridKey1 = gridListKey;
    world.networksKey = networkListKey;
    world.textKey = textListKey;
    writer.AddFile(listKey, WriteObjectList(keys));
    writer.AddFile(worldKey, WriteWow(world));
    writer.SetStartKey(worldKey);
}

} // namespace datakit
