// The demo hero's action kit: the actions his ground movement plays, each one
// item whose root track carries him along his sight (his -y axis), played in
// the dynamics' root mode (the root's move becomes his speed, so gravity and
// the floor still act): standing (1, and 2 with the sword drawn, its hand at
// his side) without a move, walking (3) at kDemoHeroWalkSpeed, running (4; 5
// with the sword, 6 in water) at kDemoHeroRunSpeed, and the U-turns (7 from a
// walk or a stand, 11 from a run, 14 the quick one) in place, each played
// once and holding the movement's decisions until it ends (item flag 1). The
// moves loop. The run
// is keyed for kDemoHeroRunRate frames a second, the middle of the rates the
// movement gives a run (12 rising to 16): its speed is kDemoHeroRunSpeed there.
// A bone an action keys is placed by it (the others stay at his origin): the
// ground actions hold the scabbard's place on his back (entry 2), so the
// sheathed sword hangs there clear of his body.
// The hang's actions, in the same root mode: the plain hang entry (115) and
// the edge set (123 to 141) in place, but for the shimmy (124 left, 125
// right) at kDemoHeroShimmySpeed along his side and the climb (128) up
// kDemoHeroClimbRise and on onto the ledge; the hang idle (123) keeps him at
// the line's height only (item flag 8).
// The push-pull hold's actions, in the same root mode and looping: holding
// still (277) in place, the push (278), the pull (279) and the side steps
// (281 to his left, 282 to his right) at kDemoHeroPushSpeed.
// The air's actions (the long jump, falls, landings, catches of a ledge in
// flight) and the sword's (the stance, the draw, the guard, the combo's swing)
// are listed where the kit is made. Every other action his behaviours can
// play is a placeholder that stands him in place for a moment.
#pragma once

#include <cstdint>
#include <vector>

#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/archive_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoHeroKitKey = 0x3E000410; // actions from +0x10, their track lists from +0x20
// Hang, push, air and sword action n at +n, its track list at +kDemoHeroListsOffset+n
// (a second channel's list a further kDemoHeroListsOffset on): the numbers
// reach 450, so the ranges are 0x200 apart.
constexpr uint32_t kDemoHeroHangActionsKey = 0x3E000B00, kDemoHeroListsOffset = 0x200;
constexpr float kDemoHeroWalkSpeed = 1.5f;       // m/s
constexpr float kDemoHeroRunSpeed = 5.0f;        // m/s at kDemoHeroRunRate
constexpr float kDemoHeroRunRate = 14.0f;
constexpr float kDemoHeroShimmySpeed = 1.0f;     // m/s
constexpr float kDemoHeroPushSpeed = 1.0f;       // m/s, the push-pull hold's moves
constexpr float kDemoHeroShortJump = 2.8f;       // m along the sight: the long jump's arc at its least run-up
constexpr float kDemoHeroLongJump = 5.0f;        // and at its most (channel 1 at full weight)
constexpr float kDemoHeroClimbRise = 1.4f;       // m, the edge hang's hands over the body (its offset's z)
// The sword button's blows in the combat stance, each the same swing: the
// blow at a target beyond the combo's reach (597), the combo's (598 to 603)
// and the blow at a staggered target in reach (604), which every blow that
// lands leaves so, past the ranges above: blow n's action at kDemoHeroBlowsKey +
// 2 (n - 597), its track list at the key after; the recoil of a parried
// blow (593) follows them, its action and list, then the throws (409, 411,
// 413, 415), each its action and its two items' lists. The
// swing's events' frames from the action's start (the trail on, the blade
// on, off, the trail off) and the skeleton slot of the sword hand (entry 20,
// where the drawn sword hangs).
constexpr int kDemoHeroFirstBlow = 597, kDemoHeroBlows = 8;
constexpr uint32_t kDemoHeroBlowsKey = 0x3E001160;
constexpr uint16_t kDemoHeroTrailOnFrame = 1, kDemoHeroBladeOnFrame = 10, kDemoHeroBladeOffFrame = 24,
                   kDemoHeroTrailOffFrame = 32;
constexpr uint16_t kDemoHeroSwordHandBone = 16;

// Adds the kit, its actions and their track lists; answers the kit's key.
uint32_t AddDemoHeroKit(datakit::ArchiveWriter &archive);

// What the actors' kits are made of. A keyed point of a root track, in the
// actor's frame (x its left, -y its sight, z up), reached after its frames.
struct DemoRootKey {
    uint16_t frames;
    MATH_tdst_Vector at;
};
constexpr uint8_t kDemoRootMode = 0; // the root's move becomes the actor's speed
// A root track through the points from the origin, each after its frames.
std::vector<uint8_t> RootPath(const std::vector<DemoRootKey> &path);
// A root track from the origin to (0, y, 0), over the frames.
std::vector<uint8_t> RootLine(uint16_t frames, float y);
// The action of one item playing the track list (keys of the number in the
// action and list ranges), at the rate, looping to its loop item, with the
// item flags and mode. With a second list, its track list goes to the key
// kDemoHeroListsOffset after the first's, played on channel 1.
uint32_t AddAction(datakit::ArchiveWriter &archive, uint32_t actions, uint32_t lists, int number,
                   std::vector<uint8_t> list, float rate, uint8_t loop, uint8_t flags, uint8_t mode = kDemoRootMode,
                   std::vector<uint8_t> second = {});
// The track list of an object's own path through the points from start (in
// the world), which a script starts (EVE play) and which stops at its end.
std::vector<uint8_t> ObjectPath(const MATH_tdst_Vector &start, const std::vector<DemoRootKey> &path);
// A bone's keyed points, from its start, in the actor's frame.
struct DemoBonePath {
    uint16_t bone;
    MATH_tdst_Vector start;
    std::vector<DemoRootKey> path;
};
// A track list of the root track through the points and a track for each bone along its path, each played
// once or looping.
std::vector<uint8_t> RootAndBonePaths(const std::vector<DemoRootKey> &root, const std::vector<DemoBonePath> &bones,
                                      bool once);
// One item of a several-item action: its track list and the item flags and word the scripts read.
struct DemoActionItem {
    std::vector<uint8_t> list;
    uint8_t flags = 0;
    uint16_t word = 0;
};
// The action under the key of the items in order (item i's track list at the key firstList + i), all at the
// rate, looping to the loop item, in the root mode.
uint32_t AddItemsAction(datakit::ArchiveWriter &archive, uint32_t action, uint32_t firstList,
                        std::vector<DemoActionItem> items, float rate, uint8_t loop);

} // namespace mkdemo
