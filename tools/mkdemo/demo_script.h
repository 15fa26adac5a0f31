// The demo's first script: the start world's root object runs an instance
// whose track 0 counts its runs in a variable, plays the music at the first
// and the effect at the 120th (demo_sound.h) and, at the 60th, stores the
// saved-game block and saves it (a new save, save point 111, the count as the
// caller's value). Its compiled twin is in logic/demo/, which the game runs:
// the game reads the speed layout, where node lists are not kept.
#pragma once

#include <cstdint>
#include <vector>

#include "logic/demo/demo_scripts.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoInstanceKey = DEMO_C_RootInstanceKey;
constexpr int32_t kDemoSaveRun = DEMO_C_SaveRun;
constexpr int32_t kDemoSavePoint = DEMO_C_SavePoint;

constexpr uint32_t kDemoRewindKey = 0x3E000070;
// The extended record's recording flags: position, rotation and dynamics
// recorded; left out of playbacks (its script keeps running).
constexpr uint16_t kDemoRecordMoves = 0x0100 | 0x0200 | 0x2000;
// An actor's: its moves, its action and its script's words and tracks too, so
// a playback takes it back to what it was doing.
constexpr uint16_t kDemoRecordActor = kDemoRecordMoves | 0x0400 | 0x1000;
constexpr uint16_t kDemoRecordExcluded = 0x0800;

// Adds the instance, model, variable and function files; answers the instance key.
uint32_t AddDemoScript(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

// Adds the rewind object (left out of playbacks) and its script, which starts
// a playback when pad 0's rewind button goes down (its compiled twin through
// the rewind manager, logic/demo/demo_scripts.h); answers the object key.
uint32_t AddDemoRewind(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

// A unit-box object with base and extended records and a script instance,
// plus the identity and extended flags and the AI priority given.
void AddScriptObject(datakit::ArchiveWriter &archive, uint32_t key, const char *name, uint32_t instanceKey,
                     uint32_t identity = 0, uint16_t extFlags = 0, uint8_t aiPriority = 127,
                     uint32_t controlFlags = 0);

// Variables of one integer, 0 at first.
datakit::VarsFile OneInt(const char *name);

// A script model and its instance under consecutive keys: the instance, its
// model (+1, or the model key given) naming the functions (written by the
// caller) and the variables (+2, their track 0 set to the first function
// unless vars names it; a model of no functions, whose procedures other
// models call, runs no track).
void AddModelFiles(datakit::ArchiveWriter &archive, uint32_t instanceKey, const std::vector<uint32_t> &functions,
                   datakit::VarsFile vars, datakit::ScriptLayout layout, uint32_t modelKey = 0);
// A one-track script under consecutive keys: the files of AddModelFiles and
// the track's function (+3); the model also names moreFunctions.
void AddScriptFiles(datakit::ArchiveWriter &archive, uint32_t instanceKey, const datakit::FunctionFile &track,
                    datakit::VarsFile vars, datakit::ScriptLayout layout,
                    const std::vector<uint32_t> &moreFunctions = {});

} // namespace mkdemo
