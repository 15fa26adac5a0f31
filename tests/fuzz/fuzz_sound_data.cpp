// Fuzz target: the input is loaded as a sound table of contents image and
// names taken from it and from the input are looked up and resolved against
// a master, a partial and a language directory over an in-memory disk. Then
// it goes through the project load of both kinds (the input with a valid
// version and kind written over it), and, under small valid projects of each
// kind, it is a maps file (the descriptor list, its first map and a submap of
// it) and a bank file run through the bank loader to its end, with stand-ins
// for the sound manager and the renderer. Every resource the bank loaded
// (composites included) is played, updated, polled and stopped through a
// recording tool whose voices end after a few polls. A second bank, written
// by the data kit with every composite kind (one nesting itself), has the
// input laid over its records and data, so composites load and play.
#include "sound/library/SNDbank.h"
#include "sound/library/SNDerror.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDmaps.h"
#include "sound/library/SNDparams.h"
#include "sound/library/SNDproject.h"
#include "sound/library/SNDres.h"
#include "sound/library/SNDthread.h"
#include "sound/library/SNDtool.h"
#include "sound/library/SNDvoice.h"

#include "sound/sound_interface.h"
#include "support/snd_memory_disk.h"
#include "tools/datakit/sound_writer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

snd_test::MemoryDisks g_Disks;
std::map<std::string, std::vector<uint8_t>> *g_pFiles = nullptr;

using Bytes = std::vector<uint8_t>;

uint32_t Word(const Bytes &bytes, uint32_t offset) {
    uint32_t value = 0;
    if (offset <= bytes.size() && bytes.size() - offset >= 4) std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void PutWord(Bytes &bytes, uint32_t offset, uint32_t value) {
    if (bytes.size() < offset + 4) bytes.resize(offset + 4);
    std::memcpy(bytes.data() + offset, &value, 4);
}

// A project of the kind with an empty table of contents and nothing else.
Bytes SmallProject(const char *kind) {
    Bytes project(160 + 1024);
    PutWord(project, 0, uint32_t(SND_fn_lDataVersionSnd()));
    std::memcpy(project.data() + 4, kind, 4);
    PutWord(project, 32, 160);
    PutWord(project, 36, 1024);
    PutWord(project, 68, 1024);
    PutWord(project, 144, 32768);
    return project;
}

Bytes WithVersion(const uint8_t *data, size_t size) {
    Bytes bytes(data, data + size);
    PutWord(bytes, 0, uint32_t(SND_fn_lDataVersionSnd()));
    return bytes;
}

// Tool voices: polls left before each ends (index + 1 is the handle).
std::vector<int32_t> g_ToolVoices;
int32_t &Polls(SND_tdhToolVoice voice) { return g_ToolVoices[size_t(reinterpret_cast<intptr_t>(voice)) - 1]; }

const SND_tdstSoundManagerOps &Manager() {
    static const SND_tdstSoundManagerOps ops = [] {
        SND_tdstSoundManagerOps m{};
        m.p_fn_Create = [](const SND_tdstOutputFormat *, const void *) { return int32_t(1); };
        m.p_fn_Destroy = [] {};
        m.p_fn_SetDistanceDefaults = [](const RollOffParams *) {};
        m.p_fn_SetEnvironmentBlock = [](const void *) { return int32_t(1); };
        m.p_fn_ProjectLoaded = [] { return int32_t(1); };
        m.p_fn_ProjectUnloaded = [] {};
        m.p_fn_Play = [](void *, const SoundPlayParams *, int32_t) {
            g_ToolVoices.push_back(3);
            return reinterpret_cast<SND_tdhToolVoice>(intptr_t(g_ToolVoices.size()));
        };
        m.p_fn_Pause = [](SND_tdhToolVoice) {};
        m.p_fn_Resume = [](SND_tdhToolVoice) {};
        m.p_fn_Stop = [](SND_tdhToolVoice voice) { Polls(voice) = 0; };
        m.p_fn_IsPlaying = [](SND_tdhToolVoice voice) { return int32_t(Polls(voice)-- > 0); };
        m.p_fn_Update = [](SND_tdhToolVoice voice, const SoundPlayParams *) { return int32_t(Polls(voice) > 0); };
        m.p_fn_GetPosition = [](SND_tdhToolVoice) { return SND_tdstReal(0); };
        m.p_fn_FrameUpdate = [] {};
        m.p_fn_SetTrackVolume = [](SND_tdstReal, SND_tdstReal, int32_t, int32_t, int32_t) {};
        // Theme players play their parts as transitions.
        m.p_fn_SetTransitionNotifications = [](SND_tdpfn_TransitionNotify, SND_tdpfn_TransitionNotify) {};
        m.p_fn_TransitionPlay = [](void *first, void *, const SoundPlayParams *params, int32_t, int32_t) {
            return Manager().p_fn_Play(first, params, 0);
        };
        m.p_fn_TransitionUpdate = [](SND_tdhToolVoice voice, const SoundPlayParams *) { return int32_t(Polls(voice) > 0); };
        m.p_fn_TransitionPosition = [](SND_tdhToolVoice) { return SND_tdstReal(0); };
        m.p_fn_TransitionSetNext = [](SND_tdhToolVoice, void *) { return int32_t(1); };
        m.p_fn_TransitionStop = [](SND_tdhToolVoice voice) { Polls(voice) = 0; };
        m.p_fn_TransitionPause = [](SND_tdhToolVoice) {};
        m.p_fn_TransitionResume = [](SND_tdhToolVoice) {};
        m.p_fn_SetTrackFade = [](SND_tdstReal, SND_tdstReal, int32_t, int32_t, int32_t) {};
        return m;
    }();
    return ops;
}

// The renderer reads the sample bytes it is handed, so the sanitizers see where they lie.
const SND_tdstRendererOps g_Renderer = {
    [](SND_tdstSampleRecord *record, const void *) {
        volatile uint8_t sum = 0;
        if (!record->st_Part.l_Streamed)
            for (uint32_t i = 0; i < record->st_Part.ul_Length; ++i) sum = uint8_t(sum + record->st_Part.p_Data[i]);
        return int32_t(1);
    },
    [](SND_tdstSampleRecord *) { return int32_t(3); },
    [](SND_tdstSampleRecord *record, const void *stored) {
        std::memcpy(&record->l_Id, stored, 8);
        std::memcpy(&record->st_Part.l_Streamed, static_cast<const uint8_t *>(stored) + 36, 4);
        std::memcpy(&record->st_Part.ul_Length, static_cast<const uint8_t *>(stored) + 52, 4);
        return int32_t(1);
    },
    [](SND_tdstSampleRecord *, int32_t) {},
};

void MapsRun(const Bytes &maps) {
    (*g_pFiles)["maps.sm0"] = maps;
    (*g_pFiles)["gamesnd.sp0"] = SmallProject("MAP ");
    if (!SND_fn_bLoadProjectSnd("gamesnd")) return;
    // The first descriptor's name and the id of its block's first submap.
    uint32_t list = Word(maps, 4), block = Word(maps, list + 8);
    char name[36] = "m";
    if (list <= maps.size() && maps.size() - list >= 52) std::memcpy(name, maps.data() + list + 16, 35);
    name[35] = 0;
    SND_fn_bLoadMapSnd(name, nullptr, 0, nullptr, 0);
    SND_fn_bChangeSubMapSnd(int32_t(Word(maps, block + Word(maps, block + 20))));
    SND_fn_hGetSoundEventHandleFromEditorId(Word(maps, 8));
    SND_fn_bUnLoadProjectSnd();
}

// Plays, updates, polls and stops every loaded resource (nested plays included).
void PlayEvery(SoundResource *resources, uint32_t count) {
    SoundPlayParams params{};
    params.r_Pitch = SND_C_One;
    params.ul_Flags = SND_C_ParamNot3D;
    SND_tdstLayerValues values{};
    for (uint32_t i = 0; i < count && i < 64; ++i) {
        SoundResource *resource = &resources[i];
        SND_fn_rGetResDurationSnd(resource);
        SND_fn_lGetResLengthClassSnd(resource);
        uint32_t flags = 0;
        SND_fn_vGetResRendererFlagsSnd(resource, &flags);
        values.al_Values[i % 32] = int32_t(i * 7) - 20;
        values.ul_Switches = i * 0x9E3779B9u;
        SND_tdhSndVoice voice = SND_fn_lPlayResSnd(resource, -1, &params, 0, &values);
        for (int poll = 0; poll < 12 && SND_fn_bUpdateVoiceSnd(voice, &params, &values); ++poll) {
            SND_fn_vPauseVoiceSnd(voice);
            SND_fn_vResumeVoiceSnd(voice);
            SND_fn_rGetVoicePositionSnd(voice);
            SND_fn_bIsVoicePlayingSnd(voice);
        }
        SND_fn_vStopVoiceSnd(voice);
    }
    g_ToolVoices.clear();
}

void BankRun(const Bytes &bank, uint32_t step) {
    (*g_pFiles)["b1.sb0"] = bank;
    (*g_pFiles)["gamesnd.sp0"] = SmallProject("BANK");
    if (!SND_fn_bLoadProjectSnd("gamesnd")) return;
    g_Disks.m_ulStep = step;
    SND_tdstBank *loaded = SND_fn_hLoadBankSnd("b1");
    for (int i = 0; i < 200000 && SND_fn_bIsBankLoadingBusySnd(); ++i) SND_fn_vUpdateBankLoading();
    SND_fn_hGetSoundEventHandleFromEditorId(Word(bank, 28));
    if (loaded && loaded->p_Header && loaded->p_Resources) PlayEvery(loaded->p_Resources, loaded->p_Header->ul_ResourceCount);
    SND_fn_bUnLoadProjectSnd();
    g_Disks.m_ulStep = 0xFFFFFFFF;
}

// A bank of a silence and the five composite kinds over it; the random holds
// itself, so its plays run into the nesting bound.
Bytes CompositeBank() {
    using namespace datakit;
    BankFile bank;
    bank.m_Resources = {BuildSilenceRecord(40, 0, 65536)};
    auto add = [&bank](StoredComposite composite) { bank.m_Resources.push_back(BuildCompositeRecord(composite, bank.m_Data)); };
    auto make = [](int32_t id, int32_t kind) {
        StoredComposite composite;
        composite.m_Id = id;
        composite.m_Kind = kind;
        return composite;
    };
    StoredComposite sequence = make(41, 4);
    sequence.m_Elements = {0, 0, 0};
    sequence.m_Words = {{24, 1}, {28, 1}, {32, 2}, {36, 1}};
    add(sequence);
    StoredComposite switchRecord = make(42, 8);
    switchRecord.m_Cases = {{0, 0}, {1, 1}};
    add(switchRecord);
    StoredComposite random = make(43, 10);
    random.m_Entries = {{0, 30000, 0}, {3, 30000, 1}, {1, 5536, 0}};
    add(random);
    StoredComposite theme = make(44, 12);
    theme.m_Parts = {{0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}};
    theme.m_Special = 1;
    add(theme);
    StoredComposite layers = make(45, 14);
    layers.m_Layers = {{1, 3, 0, {{0, 2, {{0, -65536}, {50, 0}}}, {2, 4, {{-10, 0}, {10, 200}}}}}, {2, -1, 0, {}}};
    add(layers);
    return BuildBank(bank);
}

Bytes g_CompositeBank;

// The input XORed over the composite bank after its header.
Bytes OverCompositeBank(const uint8_t *data, size_t size) {
    Bytes bank = g_CompositeBank;
    for (size_t i = 0; i < size && 28 + i < bank.size(); ++i) bank[28 + i] ^= data[i];
    return bank;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g_Disks.m_Disks["sound/sound"] = {{"master/a.wav", {1, 2, 3}}, {"part/english/b.wav", {4}}};
    g_pFiles = &g_Disks.m_Disks["sound/sound"];
    snd_test::InstallMemoryDisks(&g_Disks);
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    SND_fn_vSetMasterDirectory("master/");
    SND_fn_vAddPartialDirectory("part/");
    SND_fn_vSetCurrentLangDirectory("english");
    SND_fn_vInitToolState();
    SND_SetSoundManagerOps(&Manager());
    SND_SetRendererOps(&g_Renderer);
    SND_fn_vInitResourceLayerSnd(nullptr);
    g_CompositeBank = CompositeBank();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SND_fn_bInitSndTocSnd();
    SND_fn_vLoadSndTocSnd(uint32_t(size), data);
    char path[SND_C_PathSize];
    // Every name field of the image as a name, then the input's own text.
    for (size_t at = 4; at + 40 <= size && at < 4 + 44 * 64; at += 44) {
        char name[41] = {};
        std::memcpy(name, data + at, 40);
        SND_fn_lFindInSndTocSnd(name);
        SND_fn_vResolveFileName(name, path, sizeof path);
    }
    std::string text(reinterpret_cast<const char *>(data), std::min<size_t>(size, 300));
    SND_fn_vResolveFileName(text.c_str(), path, sizeof path);
    SND_fn_vResolveInMasterDirSnd(text.c_str(), path, sizeof path);
    SND_fn_bFileNameExist(text.c_str());
    SND_fn_vFreeSndTocSnd();

    // The project files live in the master directory; the table of contents stays empty.
    SND_fn_vSetMasterDirectory("");
    SND_fn_bInitSndTocSnd();
    for (const char *kind : {"MAP ", "BANK"}) {
        Bytes project = WithVersion(data, size);
        if (project.size() < 12) project.resize(12);
        std::memcpy(project.data() + 4, kind, 4);
        (*g_pFiles)["gamesnd.sp0"] = project;
        if (SND_fn_bLoadProjectSnd("gamesnd")) SND_fn_bUnLoadProjectSnd();
    }
    MapsRun(WithVersion(data, size));
    BankRun(WithVersion(data, size), size ? 1 + uint32_t(data[0]) * 257 : 1);
    BankRun(OverCompositeBank(data, size), 0xFFFFFFFF);
    SND_fn_vFreeSndTocSnd();
    SND_fn_vSetMasterDirectory("master/");
    return 0;
}
