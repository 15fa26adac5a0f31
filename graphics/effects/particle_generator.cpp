// The generator record, its file body and row 11; see particle_generator.h.
#include "graphics/effects/particle_generator.h"

#include <cstring>
#include <initializer_list>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "graphics/effects/particle_draw.h"
#include "graphics/effects/particle_state.h"
#include "graphics/engine_links.h"
#include "graphics/material.h"
#include "graphics/visual.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/stubs.h"

// Turns the stored body of a particle generator into a shared heap record and supplies the
// operations that row 11 of the type table calls. Loading runs in stages: ReadBody fills a local
// record and a set of keys, ParticleGen_Load adjusts and copies the record, and QueueKey then asks
// for the referenced game objects. Reset and trigger raise the record's change stamp and can
// resynchronise the particle state of the object held in ParticleGen_gpst_TriggerObject, so that
// global must be set before them. ParticleGen_Register has to run before the table can dispatch
// here.
OBJ_tdst_GameObject *ParticleGen_gpst_TriggerObject = nullptr;
GraphicObject GFX_gst_Type7Object;

namespace {

// The archive keys of the body, queued only once the whole body is accepted.
struct BodyKeys {
    uint32_t emitter, lifeEnd, deathA, deathB, mesh;
};

// Both ends are included: 0 to 3 reads four floats.
void ReadParams(LOA_tdst_Cursor *cursor, float *params, int first, int last) {
    for (int i = first; i <= last; ++i) params[i] = LOA_ReadFloat(cursor, 0);
}

// The shift moves each channel's lowest bit into the top of the channel below, and the mask
// removes it. 0xFF804020 shifts to 0x7FC02010 and ends as 0x7F402010.
uint32_t HalveChannels(uint32_t colour) { return (colour >> 1) & 0x7F7F7F7F; }

// A child count stored in 16 bits; the high bit set is a negative count.
bool ReadCount(LOA_tdst_Cursor *cursor, uint16_t *count) {
    *count = LOA_ReadUShort(cursor, 0);
    return *count < 0x8000;
}

// The body from the particle count on, at its own version; false when the
// data is damaged (the reason is logged).
bool ReadBody(LOA_tdst_Cursor *cursor, uint32_t version, ParticleGenerator *g, BodyKeys *keys) {
    // Reads must follow the stored order exactly, since the cursor only moves forward and a
    // skipped or extra field shifts everything after it.
    g->l_ParticlesPerInstance = int32_t(LOA_ReadULong(cursor, 0));
    // Below 21 the body carries its own version, which replaces the caller's for every later test
    // in this function.
    if (version < 21) version = LOA_ReadULong(cursor, 0);
    bool countsOk = g->l_ParticlesPerInstance >= 0;
    // A body below version 9 ends after the count (and its own version), so the remaining fields
    // keep the caller's defaults.
    if (version >= 9) {
        // Version 9 stores 16 flag bits and sign-extends them: 0x8040 becomes 0xFFFF8040.
        g->ul_Flags = version == 9 ? uint32_t(int32_t(int16_t(LOA_ReadUShort(cursor, 0)))) : LOA_ReadULong(cursor, 0);
        if (version >= 21) g->ul_Flags2 = LOA_ReadULong(cursor, 0);
        if (version < 16) g->ul_Flags |= ParticleGen_Flag_RestBySize;
        g->uc_Shape = LOA_ReadUChar(cursor, 0);
        g->uc_VelocityMode = LOA_ReadUChar(cursor, 0);
        ReadParams(cursor, g->af_Params, 0, 3);
        g->f_Rate = LOA_ReadFloat(cursor, 0);
        ReadParams(cursor, g->af_Params, 4, 17);
        // Parameter 18 is skipped here because it is stored after 22; the two single reads below
        // fetch 22, then 18.
        ReadParams(cursor, g->af_Params, 19, 21);
        g->af_Params[ParticleGen_Damping] = LOA_ReadFloat(cursor, 0);
        g->af_Params[ParticleGen_DeathGrowth] = LOA_ReadFloat(cursor, 0);
        if (version >= 11) {
            g->ul_ColorBirth = LOA_ReadULong(cursor, 0);
            g->ul_ColorLifeStart = LOA_ReadULong(cursor, 0);
            g->ul_ColorLifeEnd = LOA_ReadULong(cursor, 0);
            g->ul_ColorDeath = LOA_ReadULong(cursor, 0);
        } else {
            g->ul_ColorBirth = g->ul_ColorLifeStart = g->ul_ColorLifeEnd = g->ul_ColorDeath = LOA_ReadULong(cursor, 0);
        }
        ReadParams(cursor, g->af_Params, 23, 30);
        if (version >= 12) {
            g->uc_AtlasColumns = LOA_ReadUChar(cursor, 0);
            g->uc_AtlasRows = LOA_ReadUChar(cursor, 0);
            const uint8_t duration = LOA_ReadUChar(cursor, 0);
            // Older durations are scaled by 4 and saturate: 63 gives 252, while 64 would give 256,
            // which does not fit a byte, so it becomes 255.
            g->uc_FrameDuration = version > 20 ? duration : duration < 64 ? uint8_t(duration * 4) : 255;
        }
        keys->emitter = LOA_ReadULong(cursor, 0);
        if (version >= 12) {
            keys->lifeEnd = LOA_ReadULong(cursor, 0);
            // The non-short-circuiting &= keeps reading after a bad count, so the cursor stays
            // aligned with the fields.
            countsOk &= ReadCount(cursor, &g->uw_ChildAtLifeEndCount);
            keys->deathA = LOA_ReadULong(cursor, 0);
            countsOk &= ReadCount(cursor, &g->uw_ChildAtDeathACount);
        }
        if (version >= 16) {
            keys->deathB = LOA_ReadULong(cursor, 0);
            countsOk &= ReadCount(cursor, &g->uw_ChildAtDeathBCount);
        }
        if (version >= 14) keys->mesh = LOA_ReadULong(cursor, 0);
        if (version >= 15)
            for (float &angle : g->af_SecondRotation) angle = LOA_ReadFloat(cursor, 0);
        if (version >= 17) {
            g->uc_AxisA = LOA_ReadUChar(cursor, 0);
            g->uc_AxisB = LOA_ReadUChar(cursor, 0);
        }
        if (version >= 18) g->l_ImpactSound = int32_t(LOA_ReadULong(cursor, 0));
        // The value is dropped, but reading it keeps the following fields in place.
        if (version >= 19) LOA_ReadULong(cursor, 0);
        if (version >= 22) {
            g->uc_MotionMode = LOA_ReadUChar(cursor, 0);
            for (float *f : {&g->f_MotionA, &g->f_MotionB, &g->f_LorenzRho, &g->f_LorenzBeta, &g->f_CaptureRadius2})
                *f = LOA_ReadFloat(cursor, 0);
            if (version >= 23) g->f_MotionScale = LOA_ReadFloat(cursor, 0);
            LOA_ReadVector(cursor, &g->st_MotionTarget, 0);
        }
        if (version <= 12)
            for (uint32_t *colour : {&g->ul_ColorBirth, &g->ul_ColorLifeStart, &g->ul_ColorLifeEnd, &g->ul_ColorDeath})
                *colour = HalveChannels(*colour);
    }
    // Tested once after all reads, and before the counts, so a truncated body is reported as short
    // even if a count is also bad.
    if (cursor->b_Failed) {
        LOG_Printf("GFX: particle generator body of version %u is shorter than its fields\n", version);
        return false;
    }
    if (!countsOk) {
        LOG_Printf("GFX: particle generator body of version %u has a negative particle or child count\n", version);
        return false;
    }
    if (version >= 9 && version <= 11 && keys->emitter && keys->emitter != 0xFFFFFFFF) {
        LOG_Printf("GFX: particle generator of version %u names a graphic object as emitter; it has none\n", version);
        // Clearing the key keeps QueueKey from requesting it; the rest of the body is still
        // accepted.
        keys->emitter = 0;
    }
    return true;
}

// Keys 0 and 0xFFFFFFFF both mean no object and leave the destination null, as does a missing
// loader link.
void QueueKey(uint32_t key, OBJ_tdst_GameObject **destination) {
    if (key && key != 0xFFFFFFFF && GFX_gst_EngineLinks.pfnp_LoadGameObject)
        LOA_AddPendingRef(key, destination, GFX_gst_EngineLinks.pfnp_LoadGameObject, 0);
}

// The cast relies on st_Header being the first member of ParticleGenerator.
ParticleGenerator *AsGenerator(GraphicObject *object) { return reinterpret_cast<ParticleGenerator *>(object); }

// The state of the trigger object, rebuilt for its generator.
void RebuildTriggerState() {
    OBJ_tdst_GameObject *object = ParticleGen_gpst_TriggerObject;
    ParticleGenerator *generator = object ? Particle_GetGenerator(object) : nullptr;
    OBJ_tdst_Visual *visual = generator ? GFX_gst_EngineLinks.pfnpst_ObjectVisual(object) : nullptr;
    // A visual without particle data has no state to bring up to date.
    if (visual && visual->pst_ParticleData)
        ParticleState_Sync(generator, static_cast<ParticleState *>(visual->pst_ParticleData));
}

// The text object's answers serve row 11: the material's textures, always drawn.
void MarkTextures(GraphicObject *, uint8_t *usedTextures, GraphicObject *material) {
    if (material) Material_MarkTexturesUsed(material, usedTextures);
}

int Query(OBJ_tdst_Visual *, GraphicObject **out) {
    *out = nullptr;
    return 1;
}

} // namespace

GraphicObject *ParticleGen_Load(const GraphicObject *, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *,
                                uint32_t version) {
    ParticleGenerator body{};
    // Zero would count as a sound, so -1 must be set beforehand for versions below 18, which store
    // none.
    body.l_ImpactSound = -1;
    BodyKeys keys{};
    if (!ReadBody(cursor, version, &body, &keys)) return nullptr;
    body.l_InstanceCapacity = 1;
    // An oversized count drops to 32 instead of being capped at the limit: 500 stays 500, 501
    // becomes 32.
    if (body.l_ParticlesPerInstance > ParticleGen_C_MaxParticles)
        body.l_ParticlesPerInstance = ParticleGen_C_OversizedParticles;
    // These bits override the stored On and Scripted flags; below version 21 ul_Flags2 is still
    // zero and neither applies.
    if (body.ul_Flags2 & ParticleGen_Flag2_LoadedOff) body.ul_Flags &= ~ParticleGen_Flag_On;
    if (body.ul_Flags2 & ParticleGen_Flag2_LoadedScripted) body.ul_Flags |= ParticleGen_Flag_Scripted;
    auto *generator = static_cast<ParticleGenerator *>(Mem_AllocZeroed(sizeof(ParticleGenerator)));
    *generator = body;
    // Must follow the copy, which would overwrite the header with the local record's zeroed one.
    // The keys come last because their destinations have to lie in the heap record, not in the
    // local that ends with this call.
    GraphicObject_Init(&generator->st_Header, GRO_C_TypeParticleGenerator);
    QueueKey(keys.emitter, &generator->pst_EmitterObject);
    QueueKey(keys.lifeEnd, &generator->pst_ChildAtLifeEnd);
    QueueKey(keys.deathA, &generator->pst_ChildAtDeathA);
    QueueKey(keys.deathB, &generator->pst_ChildAtDeathB);
    QueueKey(keys.mesh, &generator->pst_MeshObject);
    return &generator->st_Header;
}

GraphicObject *ParticleGen_Duplicate(GraphicObject *object) {
    auto *copy = static_cast<ParticleGenerator *>(Mem_AllocZeroed(sizeof(ParticleGenerator)));
    *copy = *AsGenerator(object);
    // Holders of the source do not hold the copy, so its count starts at zero. The object pointers
    // are copied as they are, so both records refer to the same emitter, mesh and children.
    copy->st_Header.l_UseCount = 0;
    return &copy->st_Header;
}

int ParticleGen_Release(GraphicObject *object) {
    return GraphicObject_ReleaseOfKind(object, GRO_C_TypeParticleGenerator);
}

void ParticleGen_Reset(GraphicObject *object) {
    ++AsGenerator(object)->l_ChangeStamp;
    RebuildTriggerState();
}

void ParticleGen_Trigger(ParticleGenerator *generator, int n) {
    ++generator->l_ChangeStamp;
    // With n at -1 only the stamp changes; any other value also rebuilds the trigger object's
    // state.
    if (n != -1) RebuildTriggerState();
}

void ParticleGen_Register() {
    // Particle states take their runs from this pool, so register before any object owns one.
    ParticlePool_Clear();
    GraphicObjectType &row = GFX_gast_TypeTable[GRO_C_TypeParticleGenerator];
    row.pfn_Load = ParticleGen_Load;
    row.pfn_Duplicate = ParticleGen_Duplicate;
    row.pfn_Release = ParticleGen_Release;
    row.pfn_Reset = ParticleGen_Reset;
    row.pfn_Render = ParticleGen_Render;
    row.pfn_MarkTextures = MarkTextures;
    row.pfn_Query = Query;
}

void GFX_RegisterType7() {
    // The type-7 object is a static, not an allocation, so its release does nothing.
    GFX_gast_TypeTable[7].pfn_Release = Stub_As<int (*)(GraphicObject *), Stub_Nop>();
    GraphicObject_Init(&GFX_gst_Type7Object, 7);
}

ParticleGenerator *Particle_GetGenerator(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Visual *visual = object ? GFX_gst_EngineLinks.pfnpst_ObjectVisual(object) : nullptr;
    auto *graphic = visual ? static_cast<GraphicObject *>(visual->pst_GraphicObject) : nullptr;
    // The type test must precede the cast, since a visual may point at any kind of graphic object.
    return graphic && graphic->pst_Type->l_Type == GRO_C_TypeParticleGenerator ? AsGenerator(graphic) : nullptr;
}
