// Particle sources and voice lists; see MDFhandover.h.
#include "engine/modifiers/MDFhandover.h"

#include <cstring>

#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFtypehelp.h"
#include "engine/world_change.h"
#include "graphics/effects/particle_emit.h"
#include "graphics/effects/particle_generator.h"
#include "graphics/visual.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sound/library/SNDproject.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"

namespace {

// Two records are kept here, each on its own path. The particle record gets its flags and emitter
// from Load; Unapply then asks for the generator afresh on each call and passes it to Drive, which
// sets it up and steps it. The voice record owns an array of words that Load fills and offers to
// the voice manager. The registered mark left by Load decides whether Destroy takes the list out
// again, so a copy must start with that mark cleared.
constexpr uint32_t kNoSoundId = 0xFFFFFFFF;

MDF_tdst_ParticleSourceData *ParticleSourceOf(const MDF_tdst_Modifier *modifier) {
    return static_cast<MDF_tdst_ParticleSourceData *>(modifier->p_Data);
}

MDF_tdst_VoiceListData *VoiceListOf(const MDF_tdst_Modifier *modifier) {
    return static_cast<MDF_tdst_VoiceListData *>(modifier->p_Data);
}

bool VoiceSoundOn() { return SNDITF_SoundOn && !SNDITF_SoundDisabled; }

// A loop link that has not been set counts as a loop that is not running.
bool MainLoopRunning() { return ENG_gst_AppLinks.pi_LoopRunning && *ENG_gst_AppLinks.pi_LoopRunning; }

uint32_t *CopyVoiceEntries(const uint32_t *entries, uint32_t count) {
    // No entries means a null array, not an empty block, so the source pointer is not touched for
    // a zero count.
    if (!count) return nullptr;
    auto *copy = static_cast<uint32_t *>(Mem_AllocZeroed(count * uint32_t(sizeof(uint32_t))));
    std::memcpy(copy, entries, count * sizeof(uint32_t));
    return copy;
}

// While events are given by their records, a stored editor id becomes its
// event's word (0 for none or an id the sound project does not hold).
uint32_t ResolveVoiceEntry(uint32_t id) {
    // This test comes first: with sound off or editor ids in use, even the no-sound id is kept
    // exactly as stored.
    if (!VoiceSoundOn() || SNDITF_EditorIdsInUse) return id;
    if (id == kNoSoundId) return 0;
    const SoundEvent *event = SND_fn_hGetSoundEventHandleFromEditorId(id);
    return event ? Mem_PtrToWord(event) : 0;
}

} // namespace

void MDF_ParticleSource_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    MDF_NewData<MDF_tdst_ParticleSourceData>(modifier, source, {});
}

void MDF_ParticleSource_Unapply(MDF_tdst_Modifier *modifier, void *) {
    const MDF_tdst_ParticleSourceData *d = ParticleSourceOf(modifier);
    if (!d->pst_Emitter) return;
    // The generator is looked up on every call and never kept in the record, so an emitter that
    // has lost or changed its visual leaves no stale pointer here.
    if (ParticleGenerator *generator = Particle_GetGenerator(d->pst_Emitter))
        MDF_ParticleSource_Drive(generator, d->pst_Emitter, modifier->pst_GO,
                                 d->ul_Flags & MDF_C_ParticleSource_Surface);
}

uint32_t MDF_ParticleSource_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    MDF_tdst_ParticleSourceData *d = ParticleSourceOf(modifier);
    LOA_ReadULong(cursor, 0);
    d->ul_Value = LOA_ReadULong(cursor, 0);
    d->ul_Flags = LOA_ReadULong(cursor, 0);
    const uint32_t key = LOA_ReadULong(cursor, 0);
    d->pst_Emitter = nullptr;
    // The queue receives the address of the field, so the record must stay in place until the
    // reference is filled. A failed read queues nothing and leaves the emitter null.
    if (!cursor->b_Failed && key != BIG_C_NoKey) OBJ_QueueObjectRef(key, &d->pst_Emitter);
    // Four words of 4 bytes each.
    return 16;
}

void MDF_ParticleSource_Drive(ParticleGenerator *generator, OBJ_tdst_GameObject *emitter,
                              OBJ_tdst_GameObject *source, bool surface) {
    generator->pst_EmitterObject = source;
    generator->ul_Flags |= ParticleGen_Flag_NoEmission | ParticleGen_Flag_NoSimulation;
    // The bit is cleared as well as set, because the generator keeps its flags between calls and a
    // former surface setting would otherwise stay.
    if (surface)
        generator->ul_Flags |= ParticleGen_Flag_OnTriangles;
    else
        generator->ul_Flags &= ~ParticleGen_Flag_OnTriangles;
    OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(emitter);
    if (!visual) return;
    ParticleState *state = ParticleState_Ready(visual, generator);
    // The state is made ready even while the loop stands still; only the time step is left out.
    if (!MainLoopRunning()) return;
    ParticleGen_Emit(emitter, generator, state, TIM_gf_FrameDelta, 0, 1);
    ParticleGen_Simulate(emitter, generator, state, TIM_gf_FrameDelta, 1);
}

void MDF_VoiceList_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    modifier->ul_Flags = MDF_C_Flag_ApplyAtDraw;
    MDF_tdst_VoiceListData *d = MDF_NewData<MDF_tdst_VoiceListData>(modifier, source, {});
    // A copied record still holds the source's array pointer. It is replaced without a free, since
    // the source goes on owning that array.
    d->pul_Sounds = source ? CopyVoiceEntries(d->pul_Sounds, d->ul_Count) : nullptr;
    // A copy is not known to the manager. With the source's mark kept, destroying the copy would
    // remove the source's list, which has the same id.
    d->ul_Registered = 0;
}

void MDF_VoiceList_Destroy(MDF_tdst_Modifier *modifier) {
    MDF_tdst_VoiceListData *d = VoiceListOf(modifier);
    if (d->ul_Registered)
        if (CVoiceManager *voices = CVoiceManager::GetInstance()) voices->RemoveVoiceList(int(d->ul_ListId));
    Mem_Free(d->pul_Sounds);
    MDF_DestroyData(modifier);
}

uint32_t MDF_VoiceList_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    MDF_tdst_VoiceListData *d = VoiceListOf(modifier);
    LOA_ReadULong(cursor, 0);
    d->ul_ListId = LOA_ReadULong(cursor, 0);
    const uint32_t count = LOA_ReadULong(cursor, 0);
    if (cursor->b_Failed) return MDF_Consumed(cursor, start);
    // The count is checked before anything is allocated or freed: 3 entries need 12 more bytes. A
    // refused payload leaves the former array and count in place.
    if (!Fits(cursor, count, sizeof(uint32_t))) {
        MDF_RefusePayload(cursor, "MDF_VoiceList: its entry count runs past the data");
        return MDF_Consumed(cursor, start);
    }
    Mem_Free(d->pul_Sounds);
    d->ul_Count = count;
    d->pul_Sounds = count ? static_cast<uint32_t *>(Mem_AllocZeroed(count * uint32_t(sizeof(uint32_t)))) : nullptr;
    for (uint32_t i = 0; i < count; ++i) d->pul_Sounds[i] = ResolveVoiceEntry(LOA_ReadULong(cursor, 0));
    CVoiceManager *voices = VoiceSoundOn() ? CVoiceManager::GetInstance() : nullptr;
    if (voices) {
        const int before = voices->ListCount();
        // The last argument tells the manager which kind of word it gets, and must agree with the
        // choice made in ResolveVoiceEntry: 0 for editor ids, 1 for event words.
        voices->AddVoiceList(modifier->pst_GO, int(d->ul_ListId), int(count),
                             reinterpret_cast<const int32_t *>(d->pul_Sounds), SNDITF_EditorIdsInUse ? 0 : 1);
        // Acceptance is read from the growth of the manager's list count: 4 before and 5 after
        // stores 1, while 4 and 4 stores 0.
        d->ul_Registered = voices->ListCount() > before;
    }
    return MDF_Consumed(cursor, start);
}
