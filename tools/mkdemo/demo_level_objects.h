// The demo's first level objects, run by the compiled models of
// logic/objects/ (their function files hold no nodes), all behind view 0's
// camera (its starting picture is unchanged) on the +x side of the hero's
// strip, out of the trap's reach from any of his scripted paths:
// - the rewind manager (object 0x0a000411, its start track on track 0), left
//   out of playbacks like the rewind object, which hands it the player's
//   rewinds (demo_script.h);
// - a trap of type 9 that starts by itself and slides out along its -y axis
//   by its slide length and back, again and again; a plain object stands for
//   its effect generator (0x87004b6b), which its set-up copies and its
//   follow row (on track 3) keeps on it;
// - a rotating lever without a forward limit and a backward limit of
//   kDemoLeverLimit degrees, which a pusher script turns backward
//   (logic/demo/'s compiled twin): it tells a sliding door (code 206) when it
//   reaches its limit and drives a second sliding door by drive messages
//   (kind 1, the fraction of its way to the limit), so that door follows it.
// - a floor switch on the hero's strip, beside his start and off the path of
//   his walk, which tells a sliding door (code 206) when he steps on it;
//   its zone 2 (a tested box, which the switch sizes) meets his.
// - the object registry (0xb60024a9, its procedures called by the others,
//   no track of its own), which lists the level objects while GlobalState's
//   lists are on (demo_level_flow.h turns them on);
// - a push box (the box model 0xb6002471, a cube of kDemoPushBoxSide standing
//   on its origin) on the hero's strip west of his start, which lists itself
//   as IO type 1: a grab line (flags 0x100100) along the top edge of each
//   face, a hand's breadth out from it, its vector out of the face, so the hero takes hold from any side,
//   on its first and third cobs (its set-up switches the first off while it
//   rests); zone 2 a tested box of its size and the actors' kind bit, so a
//   floor switch counts it;
// - a second floor switch further west on the box's way, where a push along
//   -x takes it, which tells a door of its own (code 206) when the box comes
//   onto it.
// The doors rise by kDemoDoorRise when open and collide (a box collision
// map); the code-linked doors wait for their switches, which never answer,
// so they stay open.
#pragma once

#include <cstdint>
#include <vector>

#include "logic/demo/demo_scripts.h"
#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoTrapKey = 0x3E000900;
constexpr uint32_t kDemoTrapEffectKey = 0x87004B6B;
constexpr MATH_tdst_Vector kDemoTrapStart{14.0f, 20.0f, 0.75f};
constexpr float kDemoTrapSlide = 2.0f, kDemoTrapSlideSpeed = 1.0f; // metres, metres a second

constexpr uint32_t kDemoLeverKey = DEMO_C_LeverKey;
constexpr float kDemoLeverLimit = -80.0f; // degrees
constexpr uint32_t kDemoLinkedDoorKey = 0x3E000930;
constexpr uint32_t kDemoDrivenDoorKey = 0x3E000940;
constexpr MATH_tdst_Vector kDemoLeverAt{8.0f, 20.0f, 0.0f};
constexpr MATH_tdst_Vector kDemoLinkedDoorAt{8.0f, 23.0f, 0.0f};
constexpr MATH_tdst_Vector kDemoDrivenDoorAt{8.0f, 17.0f, 0.0f};
constexpr float kDemoDoorRise = 2.5f;

constexpr uint32_t kDemoPlateKey = 0x3E000970;
constexpr uint32_t kDemoPlateDoorKey = 0x3E000980;
constexpr MATH_tdst_Vector kDemoPlateAt{-2.6f, 28.1f, 0.0f};
constexpr MATH_tdst_Vector kDemoPlateDoorAt{-12.0f, 30.0f, 0.0f};

constexpr uint32_t kDemoPushBoxKey = 0x3E000990;
constexpr float kDemoPushBoxSide = 1.0f; // metres: both event-object lengths
constexpr MATH_tdst_Vector kDemoPushBoxAt{-4.5f, 30.0f, 0.0f};
constexpr uint32_t kDemoBoxPlateKey = 0x3E0009A0;
constexpr uint32_t kDemoBoxPlateDoorKey = 0x3E0009B0;
constexpr MATH_tdst_Vector kDemoBoxPlateAt{-8.0f, 30.0f, 0.0f};
constexpr MATH_tdst_Vector kDemoBoxPlateDoorAt{-7.0f, 22.0f, 0.0f};

// Adds the rewind manager, the trap and its stand-in generator, the lever,
// its doors and the pusher, the floor switches and their doors, the object
// registry and the push box with every file they name; answers their object
// keys, for the start world.
std::vector<uint32_t> AddDemoLevelObjects(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
