#include "tools/mkdemo/demo_hero_actions.h"

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "logic/demo/demo_scripts.h"
#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/action_writer.h"
#include "tools/datakit/nodelist_builder.h"
#include "tools/datakit/track_writer.h"
#include "tools/mkdemo/demo_codes.h"

namespace mkdemo {

namespace {

constexpr uint32_t kHeroActions = kDemoHeroKitKey + 0x10, kHeroLists = kDemoHeroKitKey + 0x20;
constexpr uint32_t kHangActions = kDemoHeroHangActionsKey, kHangLists = kDemoHeroHangActionsKey + kDemoHeroListsOffset;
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
constexpr Action kHeroKit[] = {
    {1, 0.0f, kStillRate, kStandFrames, kLoop, 0},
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
// The hold of a push-pull object, in the same root mode, looping: holding
// still (277) in place, the push (278) along his sight, the pull (279) back,
// the side steps (281 to his left, 282 to his right), each at
// kDemoHeroPushSpeed; the object he holds is his child, so it goes along.
constexpr uint16_t kPushFrames = 60;
constexpr float kPushStep = kDemoHeroPushSpeed * float(kPushFrames) / 60.0f;
const PathAction kPushKit[] = {
    {277, kLoop, 0, {{kPushFrames, {0.0f, 0.0f, 0.0f}}}},
    {278, kLoop, 0, {{kPushFrames, {0.0f, -kPushStep, 0.0f}}}},
    {279, kLoop, 0, {{kPushFrames, {0.0f, kPushStep, 0.0f}}}},
    {281, kLoop, 0, {{kPushFrames, {kPushStep, 0.0f, 0.0f}}}},
    {282, kLoop, 0, {{kPushFrames, {-kPushStep, 0.0f, 0.0f}}}},
};
// The air's actions. The falls play in place in the free mode (item mode 1:
// the root moves nothing, so the speed the air keeps and gravity alone carry
// him): the fall (59) after a jump and the falls off an edge (69, 70). The
// landings after a drop are on the ground again, in the root mode: the roll
// (60) and the hard landing (61); so are the catches of a ledge in flight
// (179 to 188), in place as the hang's. The second player's arms' reach for
// a ledge (222) has no tracks: a root track there would move him too. The
// sheathing (437, at a jump or a grab) holds the scabbard's place for a
// moment and ends, so the second player is idle again: a push-pull hold
// moves only while it is. The long jump (54)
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
constexpr int kSecondPlayerActions[] = {222, 439};
constexpr int kSheathe = 437;
constexpr uint16_t kSheatheFrames = 20;
// A blow that hurts him throws him from ahead, his sides or behind (409, 411, 413, 415), each throw ending in
// its landing (410, 412, 414, 416): in place, played once. A throw is two items, the flight and its end: the
// thrown hero lands once the end item has played the blow's share of its frames, so a throw of one item
// would hold him thrown for good.
constexpr int kThrows[] = {409, 411, 413, 415}, kLandings[] = {410, 412, 414, 416};
constexpr uint16_t kHitFrames = 20, kThrowEndFrames = 10;
constexpr int kLongJump = 54;
constexpr uint16_t kLongJumpThird = 12; // frames of each third of the arc
// The arc of a jump of the length, rising and then dropping below the take-off.
std::vector<Key> LongJumpArc(float length) {
    return {{kLongJumpThird, {0.0f, -length / 3.0f, 0.5f}},
            {kLongJumpThird, {0.0f, -2.0f * length / 3.0f, 0.3f}},
            {kLongJumpThird, {0.0f, -length, -0.8f}}};
}
constexpr int kCatchFirst = 179, kCatchLast = 188;
// The sword's actions. The draw (440, the second player's) snaps the sword
// into his hand as it starts; its event track is let run on the second
// player's channel (track flag 0x0008). Its first two tracks hold the sword
// hand and the scabbard's place on his back (entry 2) where they are: a
// player's first track, and its second when that is the object's own, are
// root tracks, which each frame plays again from the same start, and an event
// there would fire every frame. The combat stance's guard (450) stands him
// in place with his sword hand at his side, as standing with the sword does.
// Each combo blow, played once and holding the stance's decisions until it
// ends (item flag 1: the stance would take the guard back at once), stands
// him in place while his sword hand (kDemoHeroSwordHandBone) raises the blade
// over his shoulder, chops it down ahead of him, level through the space an
// opponent within reach stands in, on down across his front, and brings it
// back to his side upright; its event track switches the sword's trail on,
// the blade on for the cut, then both off. The sword hangs on the hand with
// its blade up the hand's z axis, so the hand's keys turn it too. The events
// run the hero's sword event functions (logic/demo/demo_scripts.h) through
// the execute built-in.
constexpr int kStandWithSword = 2, kDraw = 440, kGuard = 450, kRecoil = 593;
constexpr uint16_t kRecoilFrames = 20;
constexpr uint16_t kSwingFrames = 50;
struct Event {
    uint16_t at; // frames from the action's start
    DEMO_tdst_HeroEvent event;
};
const std::vector<Event> kDrawEvents = {{1, DEMO_C_SwordInHand}};
const std::vector<Event> kSwingEvents = {
    {kDemoHeroTrailOnFrame, DEMO_C_TrailOn}, {kDemoHeroBladeOnFrame, DEMO_C_BladeOn},
    {kDemoHeroBladeOffFrame, DEMO_C_BladeOff}, {kDemoHeroTrailOffFrame, DEMO_C_TrailOff}};
// The sword hand's path in the hero's frame, from its place at his side,
// each key with the way the blade points.
struct HandKey {
    uint16_t frames;
    MATH_tdst_Vector at, blade;
};
const MATH_tdst_Vector kHandRest{0.35f, 0.0f, 0.95f}, kScabbardPlace{0.15f, 0.1f, 1.0f}, kBladeUp{0.0f, 0.0f, 1.0f};
constexpr uint16_t kScabbardBone = 2;
constexpr uint16_t kChopFrame = (kDemoHeroBladeOnFrame + kDemoHeroBladeOffFrame) / 2; // the blade level ahead
// The blow's root: still until the blade is on, a step ahead into the cut, then still again.
constexpr float kLungeStep = 0.4f;
// The hand's keys lie in the blow's frame at its start: the root's step is taken off the bones as it moves
// him, so a hand that steps with him is the step further ahead.
const std::vector<HandKey> kSwing = {
    {kDemoHeroBladeOnFrame, {0.4f, 0.05f, 1.6f}, {0.2f, 0.5f, 0.85f}},
    {kChopFrame - kDemoHeroBladeOnFrame, {0.1f, -0.45f - kLungeStep, 1.2f}, {0.0f, -1.0f, -0.1f}},
    {kDemoHeroBladeOffFrame - kChopFrame, {-0.45f, -0.4f - kLungeStep, 0.85f}, {-0.7f, -0.6f, -0.4f}},
    {uint16_t(kSwingFrames - kDemoHeroBladeOffFrame), {kHandRest.x, kHandRest.y - kLungeStep, kHandRest.z}, kBladeUp}};
const std::vector<Key> kLunge = {{kDemoHeroBladeOnFrame, {0.0f, 0.0f, 0.0f}},
                                 {kChopFrame - kDemoHeroBladeOnFrame, {0.0f, -kLungeStep, 0.0f}},
                                 {uint16_t(kSwingFrames - kChopFrame), {0.0f, -kLungeStep, 0.0f}}};
// The kit reaches past the highest action number the hero's behaviours play
// (the combat input's grabs, 605 to 618; the block compares 619).
constexpr int kHeroSlots = 620;
// Every other number of the kit plays a placeholder: in place, once, its
// action at kPlaceholderActions + n and its track list at kPlaceholderLists + n.
constexpr uint32_t kPlaceholderActions = 0x3E006000, kPlaceholderLists = 0x3E006400;
static_assert(kHeroSlots <= int(kPlaceholderLists - kPlaceholderActions), "the placeholder ranges stay apart");
constexpr uint16_t kPlaceholderFrames = 20;

constexpr uint16_t kNoObjectKey = 0x8000, kStartsRunning = 0x0001, kLoops = 0x0002, kAllowsScripts = 0x0008;
constexpr uint16_t kStopsAtEnd = 0x0004;
constexpr uint16_t kKeyEvent = 0x0080, kScriptEvent = 0x0040, kOneShot = 0x0001;

constexpr uint16_t kTranslation = 0x1, kQuaternion = 0x10; // key flags: a key holds one or the other
constexpr uint16_t kPointKeyBytes = 16, kTurnKeyBytes = 20;

// A key of the point alone.
std::vector<datakit::TrackField> TranslationKey(const MATH_tdst_Vector &at) {
    return datakit::KeyFields(kPointKeyBytes, kTranslation, datakit::FloatFields({at.x, at.y, at.z}));
}

// A key of the turn that takes the z axis onto the blade's way (about z x
// blade, by the angle between them).
std::vector<datakit::TrackField> TurnKey(const MATH_tdst_Vector &blade) {
    const float length = std::sqrt(blade.x * blade.x + blade.y * blade.y + blade.z * blade.z);
    const float side = std::hypot(blade.x, blade.y), angle = std::acos(blade.z / length);
    const float s = side > 0.0f ? std::sin(angle / 2.0f) / side : 0.0f;
    return datakit::KeyFields(kTurnKeyBytes, kQuaternion,
                              datakit::FloatFields({-blade.y * s, blade.x * s, 0.0f, std::cos(angle / 2.0f)}));
}

// A track of the keys, each lasting its frames (the last one, of none, ends
// it): the root's (no gizmo) or a bone's; looping unless played once.
datakit::TrackRecord KeyTrack(std::vector<datakit::TrackEvent> keys, uint16_t keyBytes, uint16_t gizmo, bool once) {
    datakit::TrackRecord track;
    track.flags = kNoObjectKey | kStartsRunning | (once ? 0 : kLoops);
    track.gizmo = gizmo;
    track.keySize = uint16_t(keys.size() * keyBytes);
    track.events = std::move(keys);
    return track;
}

// A track of translation keys through the points from the start, each after its frames.
datakit::TrackRecord PathTrack(const MATH_tdst_Vector &start, const std::vector<Key> &path, uint16_t gizmo = 0xFFFF,
                               bool once = false) {
    std::vector<datakit::TrackEvent> keys;
    MATH_tdst_Vector from = start;
    for (const Key &key : path) {
        keys.push_back({key.frames, kKeyEvent, TranslationKey(from)});
        from = key.at;
    }
    keys.push_back({0, kKeyEvent, TranslationKey(from)});
    return KeyTrack(std::move(keys), kPointKeyBytes, gizmo, once);
}

// The sword hand's tracks through the keys from its rest at his side, the
// blade up: its path, and its turns on a track of their own.
std::vector<datakit::TrackRecord> HandTracks(const std::vector<HandKey> &path, bool once) {
    std::vector<Key> points;
    std::vector<datakit::TrackEvent> turns;
    MATH_tdst_Vector blade = kBladeUp;
    for (const HandKey &key : path) {
        points.push_back({key.frames, key.at});
        turns.push_back({key.frames, kKeyEvent, TurnKey(blade)});
        blade = key.blade;
    }
    turns.push_back({0, kKeyEvent, TurnKey(blade)});
    return {PathTrack(kHandRest, points, kDemoHeroSwordHandBone, once),
            KeyTrack(std::move(turns), kTurnKeyBytes, kDemoHeroSwordHandBone, once)};
}

// The hand at rest for the frames, the blade up.
std::vector<datakit::TrackRecord> HandAtRest(uint16_t frames, bool once) {
    return HandTracks({{frames, kHandRest, kBladeUp}}, once);
}

// The tracks of the lists in order, as one.
std::vector<datakit::TrackRecord> Tracks(std::initializer_list<std::vector<datakit::TrackRecord>> lists) {
    std::vector<datakit::TrackRecord> all;
    for (const std::vector<datakit::TrackRecord> &list : lists) all.insert(all.end(), list.begin(), list.end());
    return all;
}

// The track list of the tracks.
std::vector<uint8_t> TrackList(std::vector<datakit::TrackRecord> tracks) {
    datakit::TrackList list;
    list.tracks = std::move(tracks);
    return datakit::WriteTrackList(list);
}

// An event track running each event's function once at its frame (after
// the first frame: the player comes back to the track's first event as the
// action ends, so that one is an empty lead), the last lasting to the end,
// where an empty event ends the track; flags adds to the track's own.
datakit::TrackRecord EventTrack(const std::vector<Event> &events, uint16_t end, uint16_t flags = 0) {
    datakit::TrackRecord track;
    track.flags = kNoObjectKey | kStartsRunning | flags;
    track.events.push_back({events.at(0).at, 0, {}});
    for (size_t i = 0; i < events.size(); ++i) {
        const std::vector<datakit::StoredNode> stored =
            datakit::NodeListBuilder().Constant(kFunctionRef, int32_t(events[i].event.ul_Key)).Call(kExecute).End();
        std::vector<datakit::TrackNode> nodes;
        for (const datakit::StoredNode &n : stored) nodes.push_back({n.value, n.param, n.flags, n.category});
        const uint16_t next = i + 1 < events.size() ? events[i + 1].at : end;
        track.events.push_back(
            {uint16_t(next - events[i].at), uint16_t(kScriptEvent | kOneShot), datakit::NodeFields(nodes)});
        track.keySize += uint32_t(4 + 8 * nodes.size());
    }
    track.events.push_back({0, 0, {}});
    return track;
}

} // namespace

std::vector<uint8_t> RootPath(const std::vector<DemoRootKey> &path) {
    return TrackList({PathTrack({0.0f, 0.0f, 0.0f}, path)});
}

std::vector<uint8_t> ObjectPath(const MATH_tdst_Vector &start, const std::vector<DemoRootKey> &path) {
    datakit::TrackRecord track = PathTrack(start, path, 0xFFFF, true);
    track.flags = kNoObjectKey | kStopsAtEnd;
    return TrackList({track});
}

std::vector<uint8_t> RootLine(uint16_t frames, float y) { return RootPath({{frames, {0.0f, y, 0.0f}}}); }

std::vector<uint8_t> RootAndBonePaths(const std::vector<DemoRootKey> &root, const std::vector<DemoBonePath> &bones,
                                      bool once) {
    std::vector<datakit::TrackRecord> tracks = {PathTrack({0.0f, 0.0f, 0.0f}, root, 0xFFFF, once)};
    for (const DemoBonePath &bone : bones) tracks.push_back(PathTrack(bone.start, bone.path, bone.bone, once));
    return TrackList(std::move(tracks));
}

uint32_t AddItemsAction(datakit::ArchiveWriter &archive, uint32_t action, uint32_t firstList,
                        std::vector<DemoActionItem> items, float rate, uint8_t loop) {
    datakit::ActionFile file;
    file.loopItem = loop;
    for (size_t i = 0; i < items.size(); ++i) {
        archive.AddFile(firstList + uint32_t(i), std::move(items[i].list));
        datakit::ActionItemFile item;
        item.lists[0] = firstList + uint32_t(i);
        item.frequency = rate;
        item.itemFlags = items[i].flags;
        item.itemWord = items[i].word;
        item.mode = kDemoRootMode;
        file.items.push_back(item);
    }
    archive.AddFile(action, datakit::WriteAction(file));
    return action;
}

uint32_t AddAction(datakit::ArchiveWriter &archive, uint32_t actions, uint32_t lists, int number,
                   std::vector<uint8_t> list, float rate, uint8_t loop, uint8_t flags, uint8_t mode,
                   std::vector<uint8_t> second) {
    const uint32_t listKey = lists + uint32_t(number), action = actions + uint32_t(number);
    archive.AddFile(listKey, std::move(list));
    datakit::ActionItemFile item;
    item.lists[0] = listKey;
    if (!second.empty()) {
        item.lists[1] = listKey + kDemoHeroListsOffset;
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
    std::vector<uint32_t> slots(kHeroSlots, 0);
    for (const Action &a : kHeroKit) {
        // The sight is -y: the root goes that way by speed x the item's length in seconds.
        const float y = -a.speed * float(a.frames) / a.rate;
        slots[size_t(a.number)] =
            AddAction(archive, kHeroActions, kHeroLists, a.number,
                      TrackList({PathTrack({0.0f, 0.0f, 0.0f}, {{a.frames, {0.0f, y, 0.0f}}}),
                                 PathTrack(kScabbardPlace, {{a.frames, kScabbardPlace}}, kScabbardBone)}),
                      a.rate, a.loop, a.flags);
    }
    // Standing with the sword drawn, and the guard, keep his sword hand at his side, where the drawn sword hangs.
    const auto standWithSword = [] {
        return TrackList(Tracks({{PathTrack({0.0f, 0.0f, 0.0f}, {{kStandFrames, {0.0f, 0.0f, 0.0f}}}),
                                  PathTrack(kScabbardPlace, {{kStandFrames, kScabbardPlace}}, kScabbardBone)},
                                 HandAtRest(kStandFrames, false)}));
    };
    slots[kStandWithSword] =
        AddAction(archive, kHeroActions, kHeroLists, kStandWithSword, standWithSword(), kStillRate, kLoop, 0);
    slots[kGuard] = AddAction(archive, kHangActions, kHangLists, kGuard, standWithSword(), kStillRate, kLoop, 0);
    for (const std::span<const PathAction> kit : {std::span<const PathAction>(kHangKit), std::span<const PathAction>(kPushKit)})
        for (const PathAction &a : kit)
            slots[size_t(a.number)] =
                AddAction(archive, kHangActions, kHangLists, a.number, RootPath(a.path), kStillRate, a.loop, a.flags);
    for (const AirAction &a : kAirKit)
        slots[size_t(a.number)] = AddAction(archive, kHangActions, kHangLists, a.number,
                                            RootPath({{a.frames, {0.0f, 0.0f, 0.0f}}}), kStillRate, a.loop, 0, a.mode);
    for (int number : kLandings)
        slots[size_t(number)] = AddAction(archive, kHangActions, kHangLists, number,
                                          RootPath({{kHitFrames, {0.0f, 0.0f, 0.0f}}}), kStillRate, kOnce, 0);
    for (int number : kSecondPlayerActions)
        slots[size_t(number)] = AddAction(archive, kHangActions, kHangLists, number,
                                          datakit::WriteTrackList(datakit::TrackList{}), kStillRate, kOnce, 0, kFreeMode);
    slots[kSheathe] = AddAction(
        archive, kHangActions, kHangLists, kSheathe,
        TrackList({PathTrack(kScabbardPlace, {{kSheatheFrames, kScabbardPlace}}, kScabbardBone, true)}), kStillRate,
        kOnce, 0, kFreeMode);
    slots[kLongJump] = AddAction(archive, kHangActions, kHangLists, kLongJump, RootPath(LongJumpArc(kDemoHeroShortJump)),
                                 kStillRate, kOnce, 0, kRootMode, RootPath(LongJumpArc(kDemoHeroLongJump)));
    constexpr uint16_t kDrawFrames = 20;
    slots[kDraw] = AddAction(archive, kHangActions, kHangLists, kDraw,
                             TrackList(Tracks({HandAtRest(kDrawFrames, true),
                                               {PathTrack(kScabbardPlace, {{kDrawFrames, kScabbardPlace}}, kScabbardBone, true),
                                                EventTrack(kDrawEvents, kDrawFrames, kAllowsScripts)}})),
                             kStillRate, kOnce, 0, kFreeMode);
    for (int i = 0; i < kDemoHeroBlows; ++i) {
        // AddAction keys an action by its number: the bases put blow i at its two keys.
        const int number = kDemoHeroFirstBlow + i;
        const uint32_t action = kDemoHeroBlowsKey + uint32_t(2 * i);
        slots[size_t(number)] =
            AddAction(archive, action - uint32_t(number), action + 1 - uint32_t(number), number,
                      TrackList(Tracks({{PathTrack({0.0f, 0.0f, 0.0f}, kLunge, 0xFFFF, true)},
                                        HandTracks(kSwing, true),
                                        {EventTrack(kSwingEvents, kSwingFrames)}})),
                      kStillRate, kOnce, kHoldsMovement);
    }
    // The recoil of a parried or rebounding blow, after the blows' keys: the hand falls back to his side.
    const uint32_t recoil = kDemoHeroBlowsKey + uint32_t(2 * kDemoHeroBlows);
    slots[kRecoil] = AddAction(archive, recoil - uint32_t(kRecoil), recoil + 1 - uint32_t(kRecoil), kRecoil,
                               TrackList(Tracks({{PathTrack({0.0f, 0.0f, 0.0f}, {{kRecoilFrames, {0.0f, 0.0f, 0.0f}}}, 0xFFFF, true)},
                                                 HandTracks({{kRecoilFrames, kHandRest, kBladeUp}}, true)})),
                               kStillRate, kOnce, kHoldsMovement);
    // The throws after the recoil: each its action and its two items' lists.
    for (size_t i = 0; i < std::size(kThrows); ++i) {
        const uint32_t action = recoil + 2 + 3 * uint32_t(i);
        std::vector<DemoActionItem> items = {{RootPath({{kHitFrames, {0.0f, 0.0f, 0.0f}}})},
                                             {RootPath({{kThrowEndFrames, {0.0f, 0.0f, 0.0f}}})}};
        slots[size_t(kThrows[i])] = AddItemsAction(archive, action, action + 1, std::move(items), kStillRate, kOnce);
    }
    for (int number = kCatchFirst; number <= kCatchLast; ++number)
        slots[size_t(number)] = AddAction(archive, kHangActions, kHangLists, number,
                                          RootPath({{kHangFrames, {0.0f, 0.0f, 0.0f}}}), kStillRate, kOnce, 0);
    // The rest of the edge set: in place, played once.
    for (int number = kEdgeSetFirst; number <= kEdgeSetLast; ++number)
        if (!slots[size_t(number)])
            slots[size_t(number)] = AddAction(archive, kHangActions, kHangLists, number,
                                              RootPath({{kHangFrames, {0.0f, 0.0f, 0.0f}}}), kStillRate, kOnce, 0);
    for (int number = 0; number < kHeroSlots; ++number)
        if (!slots[size_t(number)])
            slots[size_t(number)] = AddAction(archive, kPlaceholderActions, kPlaceholderLists, number,
                                              RootPath({{kPlaceholderFrames, {0.0f, 0.0f, 0.0f}}}), kStillRate, kOnce, 0);
    archive.AddFile(kDemoHeroKitKey, datakit::WriteActionKit(slots));
    return kDemoHeroKitKey;
}

} // namespace mkdemo
