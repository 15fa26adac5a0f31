// The numbers the demo's files share, each defined once: the script nodes'
// value types and the built-ins the demo's scripts call, and the flags of the
// object, zone, bone, action and texture records they write. The visual
// flags are demo_scenery.h's.
#pragma once

#include <cstdint>

namespace mkdemo {

// Script node value types.
constexpr int16_t kInt = 33, kString = 38, kFunctionRef = 39, kObject = 40;

// Built-ins: keywords and calls, by number.
constexpr int16_t kSelectTarget = 2054, kAssign = 2200, kIncrement = 2203, kEqual = 2209, kAtMost = 2211,
                  kNotEqual = 2214, kJump = 2300, kJumpIfZero = 2304;
constexpr int16_t kVecSet = 6000, kExecute = 6020, kTrackChange = 6021, kGlobalGet = 6032, kVecDistance = 6102,
                  kVecIsNull = 6110, kSaveStore = 6500, kSaveSave = 6501;
constexpr int16_t kStick1 = 7005, kButtonPressed = 7006, kButtonReleased = 7007, kSendInts = 8067, kPosGet = 8101,
                  kPhysicsStep = 8178, kTextStringSet = 8350;
constexpr int16_t kDynFlagsSetMask = 10003, kDynGravitySet = 10006, kViewObjectSet = 12500;
constexpr int16_t kPlaybackStart = 15750, kPlaybackFinish = 15752, kIsPlayingBack = 15753, kRecorderStart = 15786,
                  kIsRecording = 15793, kSoundPlay = 15800;

// Identity flags: the records and parts an object carries.
constexpr uint32_t kAnimated = 0x2, kDynamics = 0x4, kScript = 0x20, kColMap = 0x100, kZonesA = 0x200,
                   kZonesB = 0x400, kSecondPlayer = 0x800, kBaseRecord = 0x1000, kExtended = 0x2000,
                   kVisual = 0x4000, kMessages = 0x8000, kLinks = 0x40000, kHierarchy = 0x400000,
                   kEightChannels = 0x10000000;
// Control flags: in the broad phase, with an overlap list of its own; rays
// pass through it (a blade is no wall); kInitDisabled | kForceInactive keep
// an object disabled from the start, on loading and at every world reset,
// and kInitHidden | kForceInvisible out of the world's display list the same
// way; kAlwaysDrawn draws it whatever the view volume holds.
constexpr uint32_t kInBroadPhase = 0x80, kOverlapList = 0x100000, kForceInvisible = 0x200000,
                   kForceInactive = 0x400000, kCastSkip = 0x1000000, kAlwaysDrawn = 0x10000000,
                   kInitHidden = 0x20000000, kInitDisabled = 0x40000000;
// Extended flags the level objects check for.
constexpr uint16_t kExtLevelObject = 0x1000, kExtTrap = 0x0400, kExtPlate = 0x0100;

// Zone flags and kinds.
constexpr uint8_t kCollides = 0x01, kTested = 0x04;
constexpr uint8_t kZoneBox = 1, kZoneSphere = 2;
// A bone's shape value B.
constexpr uint8_t kShown = 0xFF;
// An action's loop item: the item again, or the end of the action.
constexpr uint8_t kLoop = 0, kOnce = 255;
// A raw texture of 8-bit RGBA texels.
constexpr uint8_t kTextureKindRaw = 6, kTextureFormatRgba = 0x10;

} // namespace mkdemo
