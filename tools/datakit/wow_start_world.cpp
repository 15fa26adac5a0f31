// The demo's start world; see wow_start_world.h.
#include "tools/datakit/wow_start_world.h"

#include "tools/datakit/gao_writer.h"
#include "tools/datakit/wow_writer.h"

namespace datakit {

void AddStartWorld(ArchiveWriter &writer, uint32_t worldKey, uint32_t rootInstanceKey) {
    const uint32_t listKey = worldKey + 1, root = worldKey + 0x10;
    // (key, father key, local offset along x)
    const struct {
        uint32_t key, father;
        float offset;
    } objects[kStartWorldObjects] = {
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
    WowWorld world;
    world.name = "Demo start world";
    world.objectCount = kStartWorldObjects;
    world.objectListKey = listKey;
    writer.AddFile(listKey, WriteObjectList(keys));
    writer.AddFile(worldKey, WriteWow(world));
    writer.SetStartKey(worldKey);
}

} // namespace datakit
