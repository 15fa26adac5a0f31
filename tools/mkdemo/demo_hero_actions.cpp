#include "tools/mkdemo/demo_hero_actions.h"

#include <vector>

#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/action_writer.h"
#include "tools/datakit/track_writer.h"

namespace mkdemo {

namespace {

constexpr uint32_t kActions = kDemoHeroKitKey + 0x10, kLists = kDemoHeroKitKey + 0x20;
constexpr uint32_t kHangActions = kDemoHeroHangActionsKey, kHangLists = kDemoHeroHangActionsKey + 0x100;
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
// The hang's actions: the root's keyed points in the hero's frame (x his
// left, -y his sight, z up), each reached after its frames.
using Key = DemoRootKey;
struct PathAction {
    int number;
    uint8_t loop, flags;
    std::vector<Key> path; // from the origin
};
constexpr uint8_t kLineHeightOnly = 0x8; // item flag: the hang keeps only the line's height
constexpr uint16_t kHangFrames = 20, kShimmyFrames = 60, kClimbUp = 40, kClimbOn = 20;
constexpr float kShimmyStep = kDemoHeroShimmySpeed * float(kShimmyFrames) / 60.0f, kClimbForward = 0.6f;
const PathAction kHangKit[] = {
    {115, kOnce, 0, {{kHangFrames, {0.0f, 0.0f, 0.0f}}}},
    {123, kLoop, kLineHeightOnly, {{kShimmyFrames, {0.0f, 0.0f, 0.0f}}}},
    {124, kLoop, 0, {{kShimmyFrames, {kShimmyStep, 0.0f, 0.0f}}}},
    {125, kLoop, 0, {{kShimmyFrames, {-kShimmyStep, 0.0f, 0.0f}}}},
    {128, kOnce, 0, {{kClimbUp, {0.0f, 0.0f, kDemoHeroClimbRise}}, {kClimbOn, {0.0f, -kClimbForward, kDemoHeroClimbRise}}}},
};
constexpr int kEdgeSetFirst = 123, kEdgeSetLast = 141;
// The air's actions. The falls play in place in the free mode (item mode 1:
// the root moves nothing, so the speed the air keeps and gravity alone carry
// him): the fall (59) after a jump and the falls off an edge (69, 70). The
// landings after a drop are on the ground again, in the root mode: the roll
// (60) and the hard landing (61); so are the catches of a ledge in flight
// (179 to 188), in place as the hang's. The second player's actions, the
// arms' reach for a ledge (222) and the sword's sheathing at a jump (437),
// have no tracks: a root track there would move him too. The long jump (54)
// is the one that carries him, in the root mode (its arc becomes his speed):
// up and forward and down below the take-off's height, kDemoHeroShortJump
// long on channel 0 and kDemoHeroLongJump on channel 1, which the run-up's
// weight blends in; the fall after it keeps the speed its end had.
struct AirAction {
    int number;
    uint16_t frames;
    uint8_t loop, mode;
};
constexpr uint8_t kRootMode = kDemoRootMode, kFreeMode = 1;
constexpr AirAction kAirKit[] = {
    {59, 30, kLoop, kFreeMode}, {60, 30, kOnce, kRootMode}, {61, 45, kOnce, kRootMode},  {69, 30, kLoop, kFreeMode},
    {70, 30, kLoop, kFreeMode},
};
constexpr int kSecondPlayerActions[] = {222, 437};
constexpr int kLongJump = 54;
constexpr uint16_t kLongJumpThird = 12; // frames of each third of the arc
// The arc of a jump of the length, rising and then dropping below the take-off.
std::vector<Key> LongJumpArc(float length) {
    return {{kLongJumpThird, {0.0f, -length / 3.0f, 0.5f}},
            {kLongJumpThird, {0.0f, -2.0f * length / 3.0f, 0.3f}},
            {kLongJumpThird, {0.0f, -length, -0.8f}}};
}
constexpr int kCatchFirst = 179, kCatchLast = 188;
constexpr int kSlots = 438; // actions 0 to 437

} // namespace

std::vector<uint8_t> RootPath(const std::vector<DemoRootKey> &path) {
    datakit::TrackRecord track;
    track.flags = 0x8000 | 0x0001 | 0x0002; // no object key: the root
    track.keySize = uint16_t((path.size() + 1) * 16);
    MATH_tdst_Vector from{0.0f, 0.0f, 0.0f};
    for (const DemoRootKey &key : path) {
        track.events.push_back({key.frames, 0x0080, datakit::KeyFields(16, 1, datakit::FloatFields({from.x, from.y, from.z}))});
        from = key.at;
    }
    track.events.push_back({0, 0x0080, datakit::KeyFields(16, 1, datakit::FloatFields({from.x, from.y, from.z}))});
    datakit::TrackList list;
    list.tracks = {track};
    return datakit::WriteTrackList(list);
}

std::vector<uint8_t> RootLine(uint16_t frames, float y) { return RootPath({{frames, {0.0f, y, 0.0f}}}); }

uint32_t AddAction(datakit::ArchiveWriter &archive, uint32_t actions, uint32_t lists, int number,
                   std::vector<uint8_t> list, float rate, uint8_t loop, uint8_t flags, uint8_t mode,
                   std::vector<uint8_t> second) {
    const uint32_t listKey = lists + uint32_t(number), action = actions + uint32_t(number);
    archive.AddFile(listKey, std::move(list));
    datakit::ActionItemFile item;
    item.lists[0] = listKey;
    if (!second.empty()) {
        item.lists[1] = listKey + 0x200;
        archive.AddFile(item.lists[1], std::move(second));
    }
    item.frequency = rate;
    item.itemFlags = flags;
    item.mode = mode;
    datakit::ActionFile file;
    file.loopItem = loop;
    file.items = {item};
    archive.AddFile(action, datakit::WriteAction(file));
    return action;
}

uint32_t AddDemoHeroKit(datakit::ArchiveWriter &archive) {
    std::vector<uint32_t> slots(kSlots, 0);
    for (const Action &a : kKit) {
        // The sight is -y: the root goes that way by speed x the item's length in seconds.
        slots[size_t(a.number)] = AddAction(archive, kActions, kLists, a.number,
                                            RootLine(a.frames, -a.speed * float(a.frames) / a.rate), a.rate, a.loop,
                                            a.flags);
    }
    for (const PathAction &a : kHangKit)
        slots[size_t(a.number)] =
            AddAction(archive, kHangActions, kHangLists, a.number, RootPath(a.path), kStillRate, a.loop, a.flags);
    for (const AirAction &a : kAirKit)
        slots[size_t(a.number)] = AddAction(archive, kHangActions, kHangLists, a.number,
                                            RootPath({{a.frames, {0.0f, 0.0f, 0.0f}}}), kStillRate, a.loop, 0, a.mode);
    for (int number : kSecondPlayerActions)
        slots[size_t(number)] = AddAction(archive, kHangActions, kHangLists, number,
                                          datakit::WriteTrackList(datakit::TrackList{}), kStillRate, kOnce, 0, kFreeMode);
    slots[kLongJump] = AddAction(archive, kHangActions, kHangLists, kLongJump, RootPath(LongJumpArc(kDemoHeroShortJump)),
                                 kStillRate, kOnce, 0, kRootMode, RootPath(LongJumpArc(kDemoHeroLongJump)));
    for (int number = kCatchFirst; number <= kCatchLast; ++number)
        slots[size_t(number)] = AddAction(archive, kHangActions, kHangLists, number,
                                          RootPath({{kHangFrames, {0.0f, 0.0f, 0.0f}}}), kStillRate, kOnce, 0);
    // The rest of the edge set: in place, played once.
    for (int number = kEdgeSetFirst; number <= kEdgeSetLast; ++number)
        if (!slots[size_t(number)])
            slots[size_t(number)] = AddAction(archive, kHangActions, kHangLists, number,
                                              RootPath({{kHangFrames, {0.0f, 0.0f, 0.0f}}}), kStillRate, kOnce, 0);
    archive.AddFile(kDemoHeroKitKey, datakit::WriteActionKit(slots));
    return kDemoHeroKitKey;
}

} // namespace mkdemo
