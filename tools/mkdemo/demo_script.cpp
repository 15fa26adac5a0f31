/*
 * Writes small scripts as node lists and wraps them in function, variable, model and instance
 * files, with a script object where one is wanted. AddScriptFiles stores the function and hands
 * over to AddModelFiles, which ties the rest together by key. In the lists, operands come before
 * their operator or call, and a forward jump stays open until Land sets its target.
 */
#include "tools/mkdemo/demo_script.h"

#include "tools/datakit/gao_writer.h"
#include "tools/datakit/nodelist_builder.h"
#include "tools/datakit/script_writer.h"
#include "tools/mkdemo/demo_codes.h"

#include <string>
#include <utility>

namespace mkdemo {

namespace {

// if (count == run) play the event in the group (on the called object)
void PlayAtRun(datakit::NodeListBuilder &list, int32_t run, int32_t group, uint32_t event) {
    // The comparison gives 0 unless the count equals run, and the jump then passes over the sound
    // call. As the count grows by one per run, the event does not repeat on the next run.
    list.Var(kInt, 0).Int(run).Keyword(kEqual);
    const size_t skip = list.Jump(kJumpIfZero);
    list.Int(group).Int(int32_t(event)).Call(kSoundPlay);
    list.Land(skip);
}

// count += 1; the music at the first run, the effect at the 120th;
// if (count == 60) { store the block; save it to a new slot (-1) at save point 111 with the count }
datakit::FunctionFile RootTrack0() {
    datakit::NodeListBuilder list;
    // Counting comes before the tests, so the first run, starting from 0, already compares as 1.
    list.Var(kInt, 0).Keyword(kIncrement);
    PlayAtRun(list, 1, DEMO_C_MusicGroup, DEMO_C_MusicEvent);
    PlayAtRun(list, DEMO_C_EffectRun, DEMO_C_EffectGroup, DEMO_C_EffectEvent);
    list.Var(kInt, 0).Int(kDemoSaveRun).Keyword(kEqual);
    size_t skip = list.Jump(kJumpIfZero);
    list.Call(kSaveStore);
    list.Int(DEMO_C_SaveSlot).Int(kDemoSavePoint).Var(kInt, 0).Call(kSaveSave);
    list.Land(skip);
    return {1, list.End(), {}, {}};
}


// if (not recording and not playing back) start the recorder; if (pressed)
// start a playback; if (released) ask it to end; playing = is playing back
datakit::FunctionFile RewindTrack0() {
    datakit::NodeListBuilder list;
    // Comparing with 0 serves as a logical not. Either jump leads past the recorder's start, so it
    // starts only when both answers are 0.
    list.Call(kIsRecording).Int(0).Keyword(kEqual);
    const size_t recording = list.Jump(kJumpIfZero);
    list.Call(kIsPlayingBack).Int(0).Keyword(kEqual);
    const size_t playing = list.Jump(kJumpIfZero);
    list.Call(kRecorderStart);
    list.Land(recording);
    list.Land(playing);
    list.Int(0).Int(DEMO_C_RewindButton).Call(kButtonPressed);
    size_t skip = list.Jump(kJumpIfZero);
    list.Call(kPlaybackStart);
    list.Land(skip);
    list.Int(0).Int(DEMO_C_RewindButton).Call(kButtonReleased);
    skip = list.Jump(kJumpIfZero);
    list.Call(kPlaybackFinish);
    list.Land(skip);
    // Destination, value, then the assignment. It stands last, so the state is read after this
    // run's button handling.
    list.Var(kInt, 0).Call(kIsPlayingBack).Keyword(kAssign);
    return {1, list.End(), {}, {}};
}

} // namespace

datakit::VarsFile OneInt(const char *name) {
    datakit::VarsFile vars;
    vars.variables = {{name, 0, 1, uint16_t(kInt), 0, {0}}};
    vars.blockSize = 4;
    return vars;
}

void AddModelFiles(datakit::ArchiveWriter &archive, uint32_t instanceKey, const std::vector<uint32_t> &functions,
                   datakit::VarsFile vars, datakit::ScriptLayout layout, uint32_t modelKey) {
    const auto order = datakit::ByteOrder::Little;
    const uint32_t model = modelKey ? modelKey : instanceKey + 1, variables = instanceKey + 2;
    std::vector<std::pair<uint32_t, std::string>> entries;
    for (uint32_t function : functions) entries.push_back({function, ".ofc"});
    entries.push_back({variables, ".ova"});
    // Has to happen before the variables are turned into bytes. It changes only this function's
    // copy, and a track the caller has set is kept.
    if (!vars.tracks[0] && !functions.empty()) vars.tracks[0] = functions.front();
    archive.AddFile(variables, datakit::VarsFileBytes(vars, order, layout));
    archive.AddFile(model, datakit::ModelFile(entries, order));
    archive.AddFile(instanceKey, datakit::InstanceFile(model, variables, order));
}

void AddScriptFiles(datakit::ArchiveWriter &archive, uint32_t instanceKey, const datakit::FunctionFile &track,
                    datakit::VarsFile vars, datakit::ScriptLayout layout, const std::vector<uint32_t> &moreFunctions) {
    const uint32_t function = instanceKey + 3;
    archive.AddFile(function, datakit::FunctionFileBytes(track, datakit::ByteOrder::Little, layout));
    // The function goes in front of moreFunctions because AddModelFiles makes the first one track
    // 0.
    std::vector<uint32_t> functions = {function};
    functions.insert(functions.end(), moreFunctions.begin(), moreFunctions.end());
    AddModelFiles(archive, instanceKey, functions, std::move(vars), layout);
}

uint32_t AddDemoScript(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    // AddScriptFiles puts the function at the instance key + 3; the compiled track must have that
    // same key, and a mismatch stops the build.
    static_assert(kDemoInstanceKey + 3 == DEMO_C_RootTrackKey, "the compiled twin's key");
    AddScriptFiles(archive, kDemoInstanceKey, RootTrack0(), OneInt("count"), layout);
    return kDemoInstanceKey;
}

uint32_t AddDemoRewind(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout) {
    // The object sits one key below its instance: object 0x3E000070, instance 0x3E000071, then
    // model, variables and function up to 0x3E000074.
    static_assert(kDemoRewindKey + 1 == DEMO_C_RewindInstanceKey, "the compiled twin's key");
    AddScriptFiles(archive, DEMO_C_RewindInstanceKey, RewindTrack0(), OneInt("playing"), layout);
    AddScriptObject(archive, kDemoRewindKey, "Demo rewind", DEMO_C_RewindInstanceKey, 0, kDemoRecordExcluded);
    return kDemoRewindKey;
}

void AddScriptObject(datakit::ArchiveWriter &archive, uint32_t key, const char *name, uint32_t instanceKey,
                     uint32_t identity, uint16_t extFlags, uint8_t aiPriority, uint32_t controlFlags) {
    datakit::GaoObject gao;
    gao.name = name;
    // The caller's identity bits are added to these three and cannot take one away.
    gao.identity = kBaseRecord | kExtended | kScript | identity;
    gao.extFlags = extFlags;
    gao.aiPriority = aiPriority;
    gao.controlFlags = controlFlags;
    gao.box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    gao.instanceKey = instanceKey;
    archive.AddFile(key, datakit::WriteGao(gao));
}

} // namespace mkdemo
