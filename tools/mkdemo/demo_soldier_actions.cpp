// The demo soldier's action kit; see demo_soldier_actions.h.
#include "tools/mkdemo/demo_soldier_actions.h"

#include <vector>

#include "tools/datakit/action_writer.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_hero_actions.h"
#include "tools/mkdemo/demo_soldier_body.h"

namespace mkdemo {

namespace {

constexpr float kRate = 60.0f;

struct SoldierMove {
    int number;
    uint16_t frames;
    MATH_tdst_Vector by; // the root's move over the frames, in his frame
    uint8_t loop;
    uint8_t flags = 0;
};
constexpr float kWalk = kDemoSoldierWalkSpeed, kStep = 1.0f;
constexpr uint8_t kTurns = kDemoSoldierTurns;
constexpr SoldierMove kSoldierMoves[] = {
    {0, 60, {}, kLoop, kTurns},   {1, 60, {}, kLoop, kTurns},   {2, 60, {}, kLoop, kTurns},
    {16, 60, {}, kLoop, kTurns},  {41, 60, {}, kLoop},          {50, 60, {}, kLoop, kTurns},
    {88, 60, {}, kLoop},
    {3, 60, {0.0f, -kWalk, 0.0f}, kLoop, kTurns}, {94, 60, {0.0f, -kWalk, 0.0f}, kLoop, kTurns},
    {19, 30, {0.0f, kStep, 0.0f}, kOnce},        {18, 30, {kStep, 0.0f, 0.0f}, kOnce},
    {20, 30, {kStep, 0.0f, 0.0f}, kOnce},        {21, 30, {-kStep, 0.0f, 0.0f}, kOnce},
    {30, 30, {}, kOnce},  {58, 20, {}, kOnce},  {59, 20, {}, kOnce},  {60, 20, {}, kOnce},
    {23, 20, {}, kOnce},  {24, 20, {}, kOnce},  {27, 20, {}, kOnce},  {28, 20, {}, kOnce},
    {87, 60, {}, kOnce},  {89, 40, {}, kOnce},  {121, 40, {}, kOnce}, {124, 40, {}, kOnce},
    {125, 40, {}, kOnce},
};

// The root along the move and the sword hand held where it is, over the frames.
std::vector<uint8_t> MoveTracks(uint16_t frames, const MATH_tdst_Vector &by, bool once) {
    return RootAndBonePaths({{frames, by}},
                            {{kDemoSoldierSwordHandBone, kDemoSoldierSwordHand, {{frames, kDemoSoldierSwordHand}}}},
                            once);
}

// A combo: wind-up, strike, recovery; the wind-up and the strike carry him forward by the lunge (the wind-up
// the larger share, while he still turns towards his target), the recovery in place; the recovery's word adds the
// blow's break class, through the guard.
uint32_t AddCombo(datakit::ArchiveWriter &archive, int number) {
    constexpr float kWindUpShare = 0.6f, kLunge = kDemoSoldierLunge;
    const MATH_tdst_Vector by[3] = {
        {0.0f, -kLunge * kWindUpShare, 0.0f}, {0.0f, -kLunge * (1.0f - kWindUpShare), 0.0f}, {}};
    const uint16_t frames[3] = {kDemoSoldierWindUpFrames, kDemoSoldierStrikeFrames, kDemoSoldierRecoverFrames};
    const uint8_t flags[3] = {kTurns, kDemoSoldierStrikeFlags, 0};
    const uint16_t words[3] = {kDemoSoldierBlowWord, kDemoSoldierBlowWord,
                               uint16_t(kDemoSoldierBlowWord | kDemoSoldierUnblockable)};
    std::vector<DemoActionItem> items;
    for (int i = 0; i < 3; ++i) items.push_back({MoveTracks(frames[i], by[i], true), flags[i], words[i]});
    return AddItemsAction(archive, kDemoSoldierActionsKey + uint32_t(number),
                          kDemoSoldierItemListsKey + 4 * uint32_t(number), std::move(items), kRate, kOnce);
}

} // namespace

uint32_t AddDemoSoldierKit(datakit::ArchiveWriter &archive) {
    std::vector<uint32_t> slots(kDemoSoldierActions, 0);
    for (const SoldierMove &m : kSoldierMoves)
        slots[size_t(m.number)] = AddAction(archive, kDemoSoldierActionsKey, kDemoSoldierListsKey, m.number,
                                            MoveTracks(m.frames, m.by, m.loop == kOnce), kRate, m.loop, m.flags);
    for (int number : kDemoSoldierAttacks)
        slots[size_t(number)] = AddAction(archive, kDemoSoldierActionsKey, kDemoSoldierListsKey, number,
                                          MoveTracks(kDemoSoldierReadyFrames, {}, false), kRate, kLoop, kTurns);
    for (int number : kDemoSoldierCombos) slots[size_t(number)] = AddCombo(archive, number);
    archive.AddFile(kDemoSoldierKitKey, datakit::WriteActionKit(slots));
    return kDemoSoldierKitKey;
}

} // namespace mkdemo
