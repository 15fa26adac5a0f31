/*
 * Keeps linked lists of special effects, finds them by 16-bit key, sets their parameters, and ages
 * and draws them. Creation makes the type's data first and links a record only if that succeeds. A
 * parameter call looks up the effect, then asks for the descriptor of its type, which names either
 * a position in the data or a hook that takes the write. The last effect found or made is cached
 * with its list, so repeated calls on one key skip the walk; code that frees an effect must clear
 * that cache. Effect_RenderList also removes effects that have run out.
 */
#include "graphics/effects/effect.h"

#include "base/memory/allocator.h"
#include "graphics/depth_list.h"
#include "graphics/display.h"
#include "graphics/effects/effect_flare.h"
#include "graphics/effects/effect_types.h"
#include "graphics/engine_links.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/visual.h"

SpecialEffect *Effect_gpst_Current = nullptr;
uint16_t Effect_guw_NextAutoKey = Effect_C_FirstAutoKey;
uint16_t Effect_guw_NextHighKey = Effect_C_FirstHighKey;
// Set at the start of each drawing pass and not cleared after it, so between passes it still names
// the last list drawn.
SpecialEffect **Effect_gppst_RenderedList = nullptr;

namespace {

// The list the cached effect was found or made in: a key of another list
// (or world) never answers it.
SpecialEffect **g_currentList = nullptr;

void Cache(SpecialEffect **list, SpecialEffect *effect) {
    Effect_gpst_Current = effect;
    g_currentList = effect ? list : nullptr;
}

// The key is cut to 16 bits, so 0x10005 finds key 5. A miss clears the cache, so afterwards no
// effect is current.
SpecialEffect *Lookup(SpecialEffect **list, uint32_t key) {
    const uint16_t k = uint16_t(key);
    if (Effect_gpst_Current && g_currentList == list && Effect_gpst_Current->uw_Key == k) return Effect_gpst_Current;
    SpecialEffect *effect = list ? *list : nullptr;
    while (effect && effect->uw_Key != k) effect = effect->pst_Next;
    Cache(list, effect);
    return effect;
}

// Unlinks and frees the effect; the cache is cleared.
void Remove(SpecialEffect **list, SpecialEffect *effect) {
    // Walking the links rather than the effects lets the list head be unlinked like any other
    // element.
    for (SpecialEffect **link = list; *link; link = &(*link)->pst_Next) {
        if (*link != effect) continue;
        *link = effect->pst_Next;
        break;
    }
    // Cleared before the free, so the cache never holds the freed effect.
    Cache(nullptr, nullptr);
    Effect_Free(effect);
}

// The field a descriptor names inside the effect's record, or null for a
// hook descriptor or a missing record.
void *Field(const SpecialEffect *effect, int16_t descriptor) {
    if (!effect->p_Data || (descriptor & Effect_C_DescHook)) return nullptr;
    return static_cast<uint8_t *>(effect->p_Data) + (descriptor & Effect_C_DescPosition);
}

// The same number can mean different fields in different types, so the effect must be found before
// its descriptor. As a side effect the effect becomes the current one.
SpecialEffect *Parameter(SpecialEffect **list, uint32_t key, int kind, int number, int16_t *descriptor) {
    SpecialEffect *effect = Lookup(list, key);
    if (!effect || !EffectType_Descriptor(kind, effect->c_Type, number, descriptor)) return nullptr;
    return effect;
}

void EnsureScratch() {
    if (!Effect_gpst_ScratchGeometry) Effect_ReserveScratchGeometry(4, 4, 1, 2, 1);
}

// The record takes over data, which Effect_Free later releases. It is not linked yet; each creator
// picks the place in its list.
SpecialEffect *NewEffect(int type, uint16_t key, void *data, OBJ_tdst_GameObject *owner) {
    auto *effect = static_cast<SpecialEffect *>(Allocator::Allocate(Mem_GetDefaultAllocator(), sizeof(SpecialEffect)));
    *effect = SpecialEffect{.c_Type = int8_t(type),
                            .uw_State = EffectType_InitialState(type),
                            .uw_Key = key,
                            .p_Data = data,
                            .pst_Material = nullptr,
                            .pst_Owner = owner,
                            .pst_Next = nullptr,
                            .f_Lifetime = Effect_C_Unlimited};
    return effect;
}

bool KnownType(int type) { return type >= Effect_C_FirstType && type <= Effect_C_LastType; }

// Counter keys stay in [first, last]: the counter wraps within its range and
// skips keys still in its list, so a key always routes back to its list.
int CreateCounted(SpecialEffect **list, int type, OBJ_tdst_GameObject *owner, uint16_t *counter, uint32_t first,
                  uint32_t last) {
    EnsureScratch();
    if (!list || !KnownType(type) || !EffectType_AutoKeyAllowed(type)) return -1;
    uint32_t key = *counter;
    // A counter outside its range restarts at the first key.
    if (key < first || key > last) key = first;
    const uint32_t span = last - first + 1;
    uint32_t tried = 0;
    // Effect_FindByKey is used because Lookup would change the cached effect on every try. When
    // the whole span is taken, tried reaches span and creation fails.
    while (tried < span && Effect_FindByKey(list, key)) {
        key = key == last ? first : key + 1;
        ++tried;
    }
    if (tried == span) return -1;
    // A failure here leaves both the list and the counter unchanged.
    void *data = EffectType_Create(type, owner);
    if (!data) return -1;
    SpecialEffect *effect = NewEffect(type, uint16_t(key), data, owner);
    effect->pst_Next = *list;
    *list = effect;
    // The wrap is tested before adding: after 0xFFFF, the last high key, a plain increment cut to
    // 16 bits would give 0, a key outside the range.
    Cache(list, effect);
    *counter = uint16_t(key == last ? first : key + 1);
    return int(key);
}

} // namespace

// Unlike Lookup it neither reads nor changes the cache, so a search leaves the current effect
// alone.
SpecialEffect *Effect_FindByKey(SpecialEffect **list, uint32_t key) {
    const uint16_t k = uint16_t(key);
    SpecialEffect *effect = list ? *list : nullptr;
    while (effect && effect->uw_Key != k) effect = effect->pst_Next;
    return effect;
}

// Makes the effect current for later calls, or leaves none current when the key is not in the
// list.
void Effect_SelectByKey(SpecialEffect **list, uint32_t key) { Lookup(list, key); }

SpecialEffect *Effect_SetActiveBit(SpecialEffect **list, uint32_t key, int bit, int on) {
    SpecialEffect *effect = Lookup(list, key);
    if (!effect) return nullptr;
    // The number wraps at 32 while the state has 16 bits: bit 33 acts on bit 1, and bit 20 changes
    // nothing but still returns the effect.
    const int n = bit & 31;
    if (n >= 16) return effect;
    if (on) effect->uw_State = uint16_t(effect->uw_State | (1u << n));
    else effect->uw_State = uint16_t(effect->uw_State & ~(1u << n));
    return effect;
}

void Effect_SetMaterial(SpecialEffect **list, uint32_t key, GraphicObject *material) {
    if (SpecialEffect *effect = Lookup(list, key)) effect->pst_Material = material;
}

int Effect_QueryZero(int, int, int, int) { return 0; }

// A hook parameter has no field to read and gives 0, the same answer as a missing effect, so 0
// does not prove that the effect exists.
float Effect_GetFloatParam(SpecialEffect **list, uint32_t key, int number) {
    int16_t d;
    SpecialEffect *effect = Parameter(list, key, Effect_C_ParamFloat, number, &d);
    const void *field = effect ? Field(effect, d) : nullptr;
    return field ? *static_cast<const float *>(field) : 0.0f;
}

void Effect_SetFloatParam(SpecialEffect **list, uint32_t key, int number, float value) {
    int16_t d;
    SpecialEffect *effect = Parameter(list, key, Effect_C_ParamFloat, number, &d);
    if (!effect) return;
    if (d & Effect_C_DescHook) EffectType_FloatHook(effect, number, d, value);
    else if (void *field = Field(effect, d)) *static_cast<float *>(field) = value;
}

int32_t Effect_GetIntParam(SpecialEffect **list, uint32_t key, int number) {
    int16_t d;
    SpecialEffect *effect = Parameter(list, key, Effect_C_ParamInt, number, &d);
    const void *field = effect ? Field(effect, d) : nullptr;
    if (!field) return 0;
    // Narrow fields are read as signed values: a stored byte of 0xFF comes back as -1.
    if (d & Effect_C_DescByte) return *static_cast<const int8_t *>(field);
    if (d & Effect_C_DescHalf) return *static_cast<const int16_t *>(field);
    return *static_cast<const int32_t *>(field);
}

void Effect_SetIntParam(SpecialEffect **list, uint32_t key, int number, int32_t value) {
    int16_t d;
    SpecialEffect *effect = Parameter(list, key, Effect_C_ParamInt, number, &d);
    if (!effect) return;
    // Hooks go first, because Field returns null for them and the write would be lost.
    if (d & Effect_C_DescHook) return EffectType_IntHook(effect, number, d, value);
    void *field = Field(effect, d);
    if (!field) return;
    // Values wider than the field lose their upper bits: 300 written to a byte field is stored as
    // 44.
    if (d & Effect_C_DescByte) *static_cast<int8_t *>(field) = int8_t(value);
    else if (d & Effect_C_DescHalf) *static_cast<int16_t *>(field) = int16_t(value);
    else *static_cast<int32_t *>(field) = value;
}

// The pointer leads into the effect's own data, so writing through it changes the effect, and it
// must not be kept once the effect is removed. Hook parameters give null.
MATH_tdst_Vector *Effect_GetVectorParam(SpecialEffect **list, uint32_t key, int number) {
    int16_t d;
    SpecialEffect *effect = Parameter(list, key, Effect_C_ParamVector, number, &d);
    return effect ? static_cast<MATH_tdst_Vector *>(Field(effect, d)) : nullptr;
}

void Effect_SetVectorParam(SpecialEffect **list, uint32_t key, int number, const MATH_tdst_Vector *value) {
    int16_t d;
    SpecialEffect *effect = Parameter(list, key, Effect_C_ParamVector, number, &d);
    if (!effect || !value) return;
    if (d & Effect_C_DescHook) EffectType_VectorHook(effect, number, d, value);
    else if (void *field = Field(effect, d)) *static_cast<MATH_tdst_Vector *>(field) = *value;
}

void Effect_SetObjectParam(SpecialEffect **list, uint32_t key, int number, OBJ_tdst_GameObject *object) {
    int16_t d;
    SpecialEffect *effect = Parameter(list, key, Effect_C_ParamObject, number, &d);
    // Object descriptors are always positions: no hook bit.
    if (effect && effect->p_Data)
        *reinterpret_cast<OBJ_tdst_GameObject **>(static_cast<uint8_t *>(effect->p_Data) + d) = object;
}

// Chosen keys must lie below the counter ranges. They are kept in descending order, behind any
// counted effects, whose larger keys were pushed on the front.
int Effect_CreateWithKey(SpecialEffect **list, int type, uint32_t key, OBJ_tdst_GameObject *owner) {
    EnsureScratch();
    const uint16_t k = uint16_t(key);
    if (!list || k >= Effect_C_FirstAutoKey || !KnownType(type)) return -1;
    SpecialEffect **link = list;
    // With keys 9, 5, 2 in the list, key 7 passes 9 and stops at 5, taking the place between them.
    // Because of the order, a duplicate is met before the walk stops.
    while (*link && (*link)->uw_Key >= k) {
        if ((*link)->uw_Key == k) return -1;
        link = &(*link)->pst_Next;
    }
    void *data = EffectType_Create(type, owner);
    if (!data) return -1;
    SpecialEffect *effect = NewEffect(type, k, data, owner);
    effect->pst_Next = *link;
    *link = effect;
    Cache(list, effect);
    return k;
}

// The range ends just below the first high key, so the two counters can never hand out the same
// key.
int Effect_CreateAutoKey(SpecialEffect **list, int type, OBJ_tdst_GameObject *owner) {
    return CreateCounted(list, type, owner, &Effect_guw_NextAutoKey, Effect_C_FirstAutoKey, Effect_C_FirstHighKey - 1);
}

int Effect_CreateAutoKeyHigh(SpecialEffect **list, int type, OBJ_tdst_GameObject *owner) {
    return CreateCounted(list, type, owner, &Effect_guw_NextHighKey, Effect_C_FirstHighKey, 0xFFFF);
}

// A result of 1 means that the effect is still in its list and goes later; 0 means that it is gone
// or was null.
int Effect_Destroy(SpecialEffect **list, SpecialEffect *effect) {
    if (!effect) return 0;
    // A flare that fades out before it goes removes itself once faded.
    if (EffectFlare_DeferDestroy(effect)) return 1;
    Remove(list, effect);
    return 0;
}

// Removes at once, without the fade that Effect_Destroy allows a flare.
void Effect_RemoveByKey(SpecialEffect **list, uint32_t key) {
    if (SpecialEffect *effect = Lookup(list, key)) Remove(list, effect);
    Cache(nullptr, nullptr);
}

void Effect_Free(SpecialEffect *effect) {
    // The type's teardown runs while the data still exists; the data and the record are freed
    // after it. The caller must have unlinked the effect.
    EffectType_Destroy(effect);
    if (effect->p_Data) Mem_Free(effect->p_Data);
    Mem_Free(effect);
}

void Effect_DestroyList(SpecialEffect **list, int mode) {
    if (!list) return;
    SpecialEffect **link = list;
    while (SpecialEffect *effect = *link) {
        // Mode 20 spares effects whose owner is still in the world lists. Other modes free the
        // whole list, and so does mode 20 for effects without an owner.
        if (mode == 20 && effect->pst_Owner && GFX_gst_EngineLinks.pfnb_ObjectInWorldLists(effect->pst_Owner)) {
            link = &effect->pst_Next;
            continue;
        }
        *link = effect->pst_Next;
        Effect_Free(effect);
    }
    Cache(nullptr, nullptr);
}

void Effect_ForgetOwner(SpecialEffect **list, const OBJ_tdst_GameObject *object) {
    for (SpecialEffect *effect = list ? *list : nullptr; effect; effect = effect->pst_Next) {
        if (effect->pst_Owner == object) effect->pst_Owner = nullptr;
        // Called for effects with another owner too, since an object can also be held as a
        // parameter.
        EffectType_ForgetObject(effect, object);
    }
}

void Effect_RenderList(SpecialEffect **list, int mode) {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!list || !*list || !display) return;
    Effect_gppst_RenderedList = list;
    // The flags, matrix stack and current matrix are saved here and put back at the end, because
    // the pass changes them all.
    const uint32_t savedRender = display->ul_RenderFlags, savedDraw = display->ul_DrawFlags;
    MATH_tdst_Matrix *savedCurrent = display->pst_CurrentMatrix;
    const uint32_t listRender = display->ul_RenderMask & ~0x10000u;
    MatrixStack &stack = display->st_MatrixStack;
    MatrixStack_Save(&stack);
    // The pass's own state, which an object redraw (type 17) replaces with the object's.
    auto loadBase = [&] {
        display->ul_RenderFlags = listRender;
        display->pst_Object = Effect_gpst_ScratchObject;
        display->pst_CurrentMatrix = stack.pst_Top = &stack.ast_Matrices[0];
        if (display->st_Driver.SetMatrix) display->st_Driver.SetMatrix(display->pst_CurrentMatrix);
    };
    loadBase();
    display->pst_OverlayMaterial = nullptr;
    // While locked, DepthList_Alloc refuses every node, so nothing drawn in this pass ends up in
    // the sorted list.
    if (mode == 1) DepthList_Lock();
    if (mode == 0) display->ul_DrawFlags |= GFX_C_DrawFlag_DrawAtOnce;
    // Taken after the mode's flag is added, so each effect starts from the same flags and none
    // inherits the transparent bit of the one before.
    const uint32_t base = display->ul_DrawFlags;
    PCShaderState_ResetKey();
    const float delta = GFX_gst_EngineLinks.pfnf_FrameDelta();

    SpecialEffect *next;
    for (SpecialEffect *effect = *list; effect; effect = next) {
        // Read before anything can free this effect. Effects pushed on the front during the pass
        // wait for the next one.
        next = effect->pst_Next;
        // Time also runs for inactive effects, so one can expire without being drawn.
        effect->f_Lifetime -= delta;
        const bool finished = effect->uw_State & Effect_State_Finished;
        // The flare is asked only once its time is up; if it defers, it stays and can go on
        // drawing its fade.
        const bool expired = effect->f_Lifetime <= 0.0f && !EffectFlare_DeferDestroy(effect);
        // A finished effect without the auto-destroy bit stays in the list undrawn, and its key
        // stays taken.
        if (expired || (finished && (effect->uw_State & Effect_State_AutoDestroy))) {
            Remove(list, effect);
            continue;
        }
        if (!(effect->uw_State & Effect_State_Active) || finished) continue;
        // The scratch object is shared by the whole list, so it gets each effect's own material
        // just before the draw.
        if (Effect_gpst_ScratchObject)
            if (OBJ_tdst_Visual *visual = GFX_gst_EngineLinks.pfnpst_ObjectVisual(Effect_gpst_ScratchObject))
                visual->pst_Material = effect->pst_Material;
        const bool transparent = mode != 0 || ((effect->uw_State & Effect_State_DrawA) && (effect->uw_State & Effect_State_DrawB));
        display->ul_DrawFlags = transparent ? base | GFX_C_DrawFlag_Transparent : base;
        // Makes the effect being drawn the current one for the code that its rendering calls.
        Cache(list, effect);
        const int type = effect->c_Type;
        const int result = EffectType_Render(effect);
        // Finishing is only marked here; removal waits for the next pass. The effect must
        // therefore outlive its own render call.
        if (EffectType_RenderEnds(type) && result == 0) effect->uw_State |= Effect_State_Finished;
        if (type == 17) loadBase();
    }

    display->ul_RenderFlags = savedRender;
    display->ul_DrawFlags = savedDraw;
    MatrixStack_Restore(&stack);
    display->pst_CurrentMatrix = savedCurrent;
    // The driver still holds the pass's matrix, so the restored stack top is sent again.
    if (display->st_Driver.SetMatrix) display->st_Driver.SetMatrix(stack.pst_Top);
    if (mode == 1) DepthList_Unlock();
}

void Effect_ResetType16Cache(SpecialEffect **list) {
    for (SpecialEffect *effect = list ? *list : nullptr; effect; effect = effect->pst_Next)
        if (effect->c_Type == 16) EffectType_ResetPaletteMask(effect);
}

SpecialEffect **Effect_WorldList(WOR_tdst_World *world, int list) {
    return world ? GFX_gst_EngineLinks.pfnppst_WorldEffects(world, list) : nullptr;
}
