#include "tools/mkdemo/demo_hero_actions.h"

#include <vector>

#include "tools/datakit/action_writer.h"
#include "tools/datakit/track_writer.h"

namespace mkdemo {

namespace {

constexpr uint32_t kActions = kDemoHeroKitKey + 0x10, kLists = kDemoHeroKitKey + 0x20;
constexpr uint8_t kLoop = 0, kOnce = 255; // loop item: the item again, or the end of the action
constexpr uint8_t kHoldsMovement = 0x1;  // item flag: the movement waits for the action's end

struct Action {
    int number;
    float speed;     // m/s along the sight at the item's rate
    float rate;      // frames a second
    uint16_t frames; // the item's length
    uint8_t loop, flags;
};

constexpr float kWalkRate = 60.0f, kStillRate = 60.0f;
constexpr uint16_t kWalkFrames = 60, kRunFrames = 14, kStandFrames = 60, kUTurnFrames = 20;
constexpr Action kKit[] = {
    {1, 0.0f, kStillRate, kStandFrames, kLoop, 0},
    {2, 0.0f, kStillRate, kStandFrames, kLoop, 0},
    {3, kDemoHeroWalkSpeed, kWalkRate, kWalkFrames, kLoop, 0},
    {4, kDemoHeroRunSpeed, kDemoHeroRunRate, kRunFrames, kLoop, 0},
    {5, kDemoHeroRunSpeed, kDemoHeroRunRate, kRunFrames, kLoop, 0},
    {6, kDemoHeroRunSpeed, kDemoHeroRunRate, kRunFrames, kLoop, 0},
    {7, 0.0f, kStillRate, kUTurnFrames, kOnce, kHoldsMovement},
    {11, 0.0f, kStillRate, kUTurnFrames, kOnce, kHoldsMovement},
    {14, 0.0f, kStillRate, kUTurnFrames, kOnce, kHoldsMovement},
};
constexpr int kSlots = 15; // actions 0 to 14

// A root track from the origin to the point, over the frames.
std::vector<uint8_t> RootLine(uint16_t frames, float y) {
    datakit::TrackRecord track;
    track.flags = 0x8000 | 0x0001 | 0x0002; // no object key: the root
    track.keySize = 2 * 16;
    track.events.push_back({frames, 0x0080, datakit::KeyFields(16, 1, datakit::FloatFields({0.0f, 0.0f, 0.0f}))});
    track.events.push_back({0, 0x0080, datakit::KeyFields(16, 1, datakit::FloatFields({0.0f, y, 0.0f}))});
    datakit::TrackList list;
    list.tracks = {track};
    return datakit::WriteTrackList(list);
}

} // namespace

uint32_t AddDemoHeroKit(datakit::ArchiveWriter &archive) {
    std::vector<uint32_t> slots(kSlots, 0);
    for (const Action &a : kKit) {
        const uint32_t list = kLists + uint32_t(a.number), action = kActions + uint32_t(a.number);
        // The sight is -y: the root goes that way by speed x the item's length in seconds.
        archive.AddFile(list, RootLine(a.frames, -a.speed * float(a.frames) / a.rate));
        datakit::ActionItemFile item;
        item.lists[0] = list;
        item.frequency = a.rate;
        item.itemFlags = a.flags;
        datakit::ActionFile file;
        file.loopItem = a.loop;
        file.items = {item};
        archive.AddFile(action, datakit::WriteAction(file));
        slots[size_t(a.number)] = action;
    }
    archive.AddFile(kDemoHeroKitKey, datakit::WriteActionKit(slots));
    return kDemoHeroKitKey;
}

} // namespace mkdemo
