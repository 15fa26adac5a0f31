// The engine's side of the renderer's engine links (graphics/engine_links.h),
// filled with the program's statics. Every program that links the engine
// brings this file in (engine/CMakeLists.txt asks the linker for
// ENG_gb_RenderLinked), so the renderer below draws game objects without
// naming them.
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJsoundslots.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORrender.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIbones.h"
#include "engine/collision/COLbv.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFflare.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/modifiers/MDFwater.h"
#include "engine/recorder_playback.h"
#include "engine/render/object_draw.h"
#include "graphics/display.h"
#include "graphics/engine_links.h"
#include "graphics/graphic_object.h"
#include "sound/sound_interface.h"

#include <cstring>

namespace {

// Adapts game objects, worlds, modifiers and sound to the plain function pointers through which
// the renderer asks about an object it never reads itself. Many of these functions are single
// reads. Those that change an object for a draw or a test save its state first and put it back
// before they return, so the renderer sees no lasting change. The occlusion functions work as a
// sequence on one flare: the begin call sets the sprite to its query size and the end call returns
// it to its drawn size. The initializer at the end hands the functions over during static
// initialization.
const MATH_tdst_Matrix *ObjectMatrix(OBJ_tdst_GameObject *object, int bone) {
    // A negative bone asks for the object's own matrix. That is also the answer when the object
    // carries no additional matrices or no skeleton entry is found. The number is narrowed to a
    // byte for the lookup, so it must stay within 0 to 255.
    if (bone >= 0 && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix))
        if (OBJ_tdst_GameObject *entry = ANI_FindSkeletonEntry(object, uint8_t(bone))) object = entry;
    return object->pst_Matrices;
}

// Played back, the frames run backwards.
float UVTimeStep() { return REC_IsPlayingBack() ? -TIM_gf_FrameDelta : TIM_gf_FrameDelta; }

// Returns the address of the slot inside the world, not the effect in it, so the caller can
// replace the pointer as well as read it. A list outside 0 to 2 gives null.
SpecialEffect **WorldEffects(WOR_tdst_World *world, int list) {
    return list >= 0 && list < 3 ? &world->apst_Effects[list] : nullptr;
}

// The visual is used without a null check, which relies on the Visu flag passed at creation.
// GRO_AddRef takes a reference for the new object, beside the one the caller may hold.
OBJ_tdst_GameObject *CreateDrawObject(GraphicObject *graphicObject) {
    OBJ_tdst_GameObject *object = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    OBJ_pst_GetVisual(object)->pst_GraphicObject = graphicObject;
    GRO_AddRef(graphicObject);
    OBJ_ComputeBV(object, 1, OBJ_C_BV_Current);
    return object;
}

void RemoveObject(OBJ_tdst_GameObject *object) { OBJ_GameObject_Remove(object); }
OBJ_tdst_Visual *ObjectVisual(OBJ_tdst_GameObject *object) { return OBJ_pst_GetVisual(object); }
uint8_t ObjectVisibility(OBJ_tdst_GameObject *object) { return object->uc_DisplaySize; }
// The flag marks removal, so the test is inverted: a clear bit means the object is still listed.
bool InWorldLists(OBJ_tdst_GameObject *object) {
    return !(object->ul_ControlFlags & OBJ_C_ControlFlag_RemovedFromLists);
}

// The base is tested before its visual is read, so an object without a base simply answers false.
bool HasBaseVisual(OBJ_tdst_GameObject *object) { return object->pst_Base && object->pst_Base->pst_Visual; }

// The object drawn once more elsewhere, as a redraw (control bit 0x2), forced
// visible; its translation, visibility byte and control flags are put back.
// An animated object with its record draws its skeleton, as the display list
// draws it.
void RedrawObjectAt(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *at, bool relative) {
    // Leaves before anything is changed, so there is nothing to put back on this path.
    if (!object->pst_Matrices) return;
    // The whole word is saved, not just bit 0x2, so a control flag changed during the draw is
    // undone as well, and an object that already had the bit keeps it.
    const uint32_t control = object->ul_ControlFlags;
    const uint8_t visibility = object->uc_DisplaySize;
    const MATH_tdst_Vector translation = object->pst_Matrices->T;
    object->ul_ControlFlags |= 0x2;
    // Only a zero is raised: 0 is drawn as 1, while 200 stays 200.
    if (!visibility) object->uc_DisplaySize = 1;
    // Relative adds to the current place: an object at (10, 0, 0) with `at` (0, 0, 2) is drawn at
    // (10, 0, 2). Otherwise `at` is the new place itself.
    if (relative) Vec3_AddInPlace(&object->pst_Matrices->T, at);
    else OBJ_SetTranslation(object, at);
    if ((object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) && HasBaseVisual(object))
        WOR_DrawAnimatedObject(object, GFX_gpst_CurrentDisplay);
    else
        GFX_DrawObject(object);
    object->pst_Matrices->T = translation;
    object->uc_DisplaySize = visibility;
    object->ul_ControlFlags = control;
}

// The object drawn with another matrix (an animator's placement), as a redraw.
void DrawObjectWithMatrix(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix) {
    if (!object->pst_Matrices) return;
    const uint32_t control = object->ul_ControlFlags;
    // A full copy, because the axes are replaced along with the translation. Unlike
    // RedrawObjectAt, this function leaves the visibility byte alone and draws through
    // GFX_DrawObject even when the object is animated.
    const MATH_tdst_Matrix saved = *object->pst_Matrices;
    object->ul_ControlFlags |= 0x2;
    *object->pst_Matrices = *matrix;
    GFX_DrawObject(object);
    *object->pst_Matrices = saved;
    object->ul_ControlFlags = control;
}

float FrameDelta() { return TIM_gf_FrameDelta; }

uint32_t ControlFlags(OBJ_tdst_GameObject *object) { return object->ul_ControlFlags; }

// `use` of the object's volume taken as a sphere; the volume is given back as it was.
template <typename Use> auto WithSphere(OBJ_tdst_GameObject *object, Use use) {
    // The conversion overwrites the volume in place, so its floats are kept here. The buffer must
    // hold the largest count OBJ_BVFloats can give; a bigger volume type needs a bigger buffer.
    float saved[18];
    const size_t bytes = size_t(OBJ_BVFloats(object->ul_IdentityFlags)) * sizeof(float);
    std::memcpy(saved, object->pst_BV, bytes);
    if (OBJ_BV_GetType(object->pst_BV) != OBJ_C_BV_Sphere) OBJ_BV_Convert(object->pst_BV, OBJ_C_BV_Sphere);
    // The result must be a plain value. A pointer into the sphere would refer to the restored
    // volume after the copy below.
    auto result = use(object->pst_BV);
    std::memcpy(object->pst_BV, saved, bytes);
    return result;
}

// The fourth float of a sphere, after its centre, is the radius. An object without a volume has
// radius 0.
float BoundingRadius(OBJ_tdst_GameObject *object) {
    return object->pst_BV ? WithSphere(object, [](const float *sphere) { return sphere[3]; }) : 0.0f;
}

// Only the caster is turned into a sphere; the receiver is tested with the volume it has. Both are
// checked first because WithSphere copies from the volume without a null check. The callback
// ignores its argument since the overlap test reads the volumes from the objects.
bool ShadowVolumesMeet(OBJ_tdst_GameObject *caster, OBJ_tdst_GameObject *receiver) {
    if (!caster->pst_BV || !receiver->pst_BV) return false;
    return WithSphere(caster, [&](const float *) { return COL_BVOverlap(caster, receiver) != 0; });
}

void SetNothingToDraw(OBJ_tdst_GameObject *object, bool nothing) {
    object->uc_MiscFlags = nothing ? object->uc_MiscFlags | OBJ_C_MiscFlag_NothingToDraw
                                   : object->uc_MiscFlags & ~OBJ_C_MiscFlag_NothingToDraw;
}

uint32_t IdentityFlags(OBJ_tdst_GameObject *object) { return object->ul_IdentityFlags; }

bool SoundAvailable() { return SNDITF_SoundOn && SNDITF_SoundDisabled != 1; }

// The sound keeps the point in the object's frame, so it follows the object;
// the particle code does not ask whether a slot took it.
void PlaySoundAt(OBJ_tdst_GameObject *object, int32_t editorId, const MATH_tdst_Vector *at) {
    // Without a slot table the request is dropped silently.
    if (CObjectSlotTable *slots = CObjectSlotTable::GetInstance()) slots->Add(SoundEditorId(editorId), object, at);
}

// The pointer leads into the water modifier's own data, so it must not be kept beyond the life of
// that modifier.
const MATH_tdst_Matrix *WaterTexGenFrame(OBJ_tdst_GameObject *object) {
    const MDF_tdst_WaterData *water = MDF_Water_Find(object);
    return water ? &water->st_TextureMatrix : nullptr;
}

void WaterClearDrawn(OBJ_tdst_GameObject *object) {
    if (MDF_tdst_WaterData *water = MDF_Water_Find(object)) water->b_Drawn = 0;
}

// The occlusion queries' keys are flare modifiers.
MDF_tdst_FlareData *Flare(void *key) { return static_cast<MDF_tdst_FlareData *>(static_cast<MDF_tdst_Modifier *>(key)->p_Data); }

// The sprite size is set as half of the flare's query size, so 4 becomes 2. Each begin needs its
// OccludedEndQuery, or the flare keeps the query size when it is next drawn.
float OccludedBeginQuery(void *key) {
    MDF_tdst_FlareData *flare = Flare(key);
    MDF_Flare_SetSpriteSize(flare, flare->f_QuerySize * 0.5f);
    return flare->f_CameraPull;
}

// Sets half of f_Size, not a value saved by the begin call, so a change of f_Size between the two
// takes effect here.
void OccludedEndQuery(void *key) {
    MDF_tdst_FlareData *flare = Flare(key);
    MDF_Flare_SetSpriteSize(flare, flare->f_Size * 0.5f);
}

void OccludedDraw(void *key, float ratio) { MDF_Flare_DrawFaded(static_cast<MDF_tdst_Modifier *>(key), ratio); }

// On false, x and y are left unwritten, so the caller must test the result before using them.
bool FirstViewHeading(float *x, float *y) {
    const WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    if (!world || !world->ul_NbViews || !world->pst_View) return false;
    // Only the first view counts. Both horizontal parts of its J axis are negated: a J of (0.6,
    // 0.8) gives (-0.6, -0.8).
    const MATH_tdst_Matrix &matrix = world->pst_View[0].st_CameraMatrix;
    *x = -matrix.Jx;
    *y = -matrix.Jy;
    return true;
}

} // namespace

// A const at namespace scope has internal linkage by default; `extern` makes the symbol visible so
// that the linker can be asked for it. The lambda runs once, to initialize the constant.
extern const bool ENG_gb_RenderLinked = [] {
    // The whole record is assigned at once, so a link added to it must be named here too. The
    // order of static initializers across files is not fixed, so no other static's initializer may
    // count on these links being filled.
    GFX_gst_EngineLinks = {
        .pfnv_RenderGeometry = Geometry_Render,
        .pfnv_RenderSharedGeometry = Geometry_RenderShared,
        .pfnv_DrawQueuedObject = DepthList_DrawObjectEntry,
        .pfnpuc_CollectWorldTextures = Display_CollectWorldTextures,
        .pfnpst_ObjectMatrix = ObjectMatrix,
        .pfnf_UVTimeStep = UVTimeStep,
        .pfnppst_WorldEffects = WorldEffects,
        .pfnpst_CreateDrawObject = CreateDrawObject,
        .pfnv_RemoveObject = RemoveObject,
        .pfnpst_ObjectVisual = ObjectVisual,
        .pfnuc_ObjectVisibility = ObjectVisibility,
        .pfnb_ObjectInWorldLists = InWorldLists,
        .pfnul_ControlFlags = ControlFlags,
        .pfnf_BoundingRadius = BoundingRadius,
        .pfnb_ShadowVolumesMeet = ShadowVolumesMeet,
        .pfnb_HasBaseVisual = HasBaseVisual,
        .pfnv_RedrawObjectAt = RedrawObjectAt,
        .pfnv_DrawObjectWithMatrix = DrawObjectWithMatrix,
        .pfnf_FrameDelta = FrameDelta,
        .pfnp_LoadGameObject = OBJ_ul_GameObjectCallback,
        .pfnv_SetNothingToDraw = SetNothingToDraw,
        .pfnul_IdentityFlags = IdentityFlags,
        .pfnb_SoundAvailable = SoundAvailable,
        .pfnv_PlaySoundAt = PlaySoundAt,
        .pfnv_ApplyModifiers = MDF_ApplyAll,
        .pfnpst_WaterTexGenFrame = WaterTexGenFrame,
        .pfnv_WaterDraw = MDF_Water_Draw,
        .pfnv_WaterClearDrawn = WaterClearDrawn,
        .pfnf_OccludedBeginQuery = OccludedBeginQuery,
        .pfnv_OccludedEndQuery = OccludedEndQuery,
        .pfnv_OccludedDraw = OccludedDraw,
        .pfnb_FirstViewHeading = FirstViewHeading,
    };
    return true;
}();
