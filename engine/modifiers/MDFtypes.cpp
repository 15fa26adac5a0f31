// The type table's rows: every built type registers its callbacks here.
#include "engine/modifiers/MDFblades.h"
#include "engine/modifiers/MDFbonechain.h"
#include "engine/modifiers/MDFcloth.h"
#include "engine/modifiers/MDFdeformers.h"
#include "engine/modifiers/MDFeffect.h"
#include "engine/modifiers/MDFflare.h"
#include "engine/modifiers/MDFfollower.h"
#include "engine/modifiers/MDFgeneral.h"
#include "engine/modifiers/MDFhandover.h"
#include "engine/modifiers/MDFik.h"
#include "engine/modifiers/MDFinstances.h"
#include "engine/modifiers/MDFmorph.h"
#include "engine/modifiers/MDFpendulum.h"
#include "engine/modifiers/MDFplacement.h"
#include "engine/modifiers/MDFripple.h"
#include "engine/modifiers/MDFportal.h"
#include "engine/modifiers/MDFrope.h"
#include "engine/modifiers/MDFropebridge.h"
#include "engine/modifiers/MDFshadow.h"
#include "engine/modifiers/MDFsoundzone.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/modifiers/MDFsurfacesprites.h"
#include "engine/modifiers/MDFtrail.h"
#include "engine/modifiers/MDFwake.h"
#include "engine/modifiers/MDFwater.h"
#include "engine/modifiers/MDFwindzone.h"

namespace {

// One row per type, 0 to 36 (id, create, destroy, apply, unapply, load,
// reinit, mark used textures); a null entry is a step the type has none of.
const MDF_tdst_ModifierType kRows[] = {
    {0, MDF_VertexLink_Create, MDF_VertexLink_Destroy, MDF_VertexLink_Apply, MDF_VertexLink_Unapply,
     MDF_VertexLink_Load, nullptr, nullptr},
    {1, MDF_VertexWave_Create, MDF_DestroyData, MDF_VertexWave_Apply, nullptr, MDF_VertexWave_Load, nullptr, nullptr},
    {2, MDF_Explode_Create, MDF_Explode_Destroy, MDF_Explode_Apply, MDF_Explode_Unapply, MDF_AtDraw_Load,
     MDF_Explode_Reinit, nullptr},
    {3, MDF_TwoBoneIK_Create, MDF_DestroyData, MDF_TwoBoneIK_Apply, nullptr, MDF_TwoBoneIK_Load, MDF_TwoBoneIK_Reinit,
     nullptr},
    {4, MDF_Morph_Create, MDF_Morph_Destroy, MDF_Morph_Apply, nullptr, MDF_Morph_Load, nullptr, nullptr},
    {5, MDF_AxisBillboard_Create, nullptr, MDF_AxisBillboard_Apply, nullptr, MDF_AtDraw_Load, nullptr, nullptr},
    {6, MDF_Shadow_Create, MDF_Shadow_Destroy, nullptr, nullptr, MDF_Shadow_Load, nullptr, nullptr},
    {7, MDF_CameraPlacement_Create, MDF_DestroyData, MDF_CameraPlacement_Apply, nullptr, MDF_CameraPlacement_Load,
     nullptr, nullptr},
    {8, MDF_Sound_Create, MDF_Sound_Destroy, nullptr, nullptr, MDF_Sound_Load, MDF_Sound_Reinit, nullptr},
    {9, MDF_Trail_Create, MDF_Trail_Destroy, MDF_Trail_Apply, nullptr, MDF_Trail_Load, nullptr,
     MDF_Trail_MarkUsedTextures},
    {10, MDF_BoneChain_Create, MDF_DestroyData, MDF_BoneChain_Apply, nullptr, MDF_BoneChain_Load,
     MDF_BoneChain_Reinit, nullptr},
    {11, MDF_SurfaceSprites_Create, MDF_DestroyData, nullptr, MDF_SurfaceSprites_Unapply, MDF_SurfaceSprites_Load,
     nullptr, MDF_SurfaceSprites_MarkUsedTextures},
    {12, MDF_Mirror_Create, MDF_DestroyData, MDF_Mirror_Apply, MDF_Mirror_Unapply, MDF_Mirror_Load, nullptr, nullptr},
    {13, MDF_MotionTilt_Create, MDF_DestroyData, MDF_MotionTilt_Apply, nullptr, MDF_MotionTilt_Load,
     MDF_MotionTilt_Reinit, nullptr},
    {14, MDF_FollowChain_Create, MDF_DestroyData, MDF_FollowChain_Apply, nullptr, MDF_FollowChain_Load,
     MDF_FollowChain_Reinit, nullptr},
    {15, MDF_SoundZone_Create, MDF_SoundZone_Destroy, MDF_SoundZone_Apply, nullptr, MDF_SoundZone_Load,
     MDF_SoundZone_Reinit, nullptr},
    {16, MDF_ParamBlock_Create, MDF_ParamBlock_Destroy, nullptr, nullptr, MDF_ParamBlock_Load, MDF_ParamBlock_Reinit,
     nullptr},
    {17, MDF_RippleTexture_Create, MDF_RippleTexture_Destroy, nullptr, MDF_RippleTexture_Unapply,
     MDF_RippleTexture_Load, nullptr, nullptr},
    {18, MDF_Cloth_Create, MDF_Cloth_Destroy, MDF_Cloth_Apply, nullptr, MDF_Cloth_Load, MDF_Cloth_Reinit, nullptr},
    {19, MDF_Dangle_Create, MDF_DestroyData, MDF_Dangle_Apply, nullptr, MDF_Dangle_Load, MDF_Dangle_Reinit, nullptr},
    {20, MDF_Rope_Create, MDF_Rope_Destroy, MDF_Rope_Apply, nullptr, MDF_Rope_Load, MDF_Rope_Reinit, nullptr},
    {21, MDF_Water_Create, MDF_Water_Destroy, MDF_Water_Apply, nullptr, MDF_Water_Load, nullptr, nullptr},
    {22, MDF_Pendulum_Create, MDF_Pendulum_Destroy, MDF_Pendulum_Apply, nullptr, MDF_Pendulum_Load,
     MDF_Pendulum_Reinit, nullptr},
    {23, MDF_Blades_Create, MDF_Blades_Destroy, nullptr, MDF_Blades_Unapply, MDF_Blades_Load, nullptr,
     MDF_Blades_MarkUsedTextures},
    {24, MDF_Wake_Create, MDF_Wake_Destroy, MDF_Wake_Apply, MDF_Wake_Unapply, MDF_Wake_Load, nullptr, nullptr},
    {25, MDF_ChainIK_Create, MDF_DestroyData, MDF_ChainIK_Apply, nullptr, MDF_ChainIK_Load, nullptr, nullptr},
    {26, MDF_NoiseScale_Create, MDF_NoiseScale_Destroy, MDF_NoiseScale_Apply, MDF_NoiseScale_Unapply,
     MDF_NoiseScale_Load, nullptr, nullptr},
    {27, MDF_WindZone_Create, MDF_WindZone_Destroy, MDF_WindZone_Apply, nullptr, MDF_WindZone_Load,
     MDF_WindZone_Reinit, nullptr},
    {28, MDF_ObjectEffect_Create, MDF_ObjectEffect_Destroy, MDF_ObjectEffect_Apply, nullptr, MDF_ObjectEffect_Load,
     MDF_ObjectEffect_Reinit, nullptr},
    {29, MDF_RopeBridge_Create, MDF_RopeBridge_Destroy, MDF_RopeBridge_Apply, nullptr, MDF_RopeBridge_Load,
     MDF_RopeBridge_Reinit, nullptr},
    {30, MDF_ParticleSource_Create, MDF_DestroyData, nullptr, MDF_ParticleSource_Unapply, MDF_ParticleSource_Load,
     nullptr, nullptr},
    {31, MDF_Instances_Create, MDF_Instances_Destroy, MDF_Instances_Apply, nullptr, MDF_Instances_Load, nullptr,
     nullptr},
    {32, MDF_Flare_Create, MDF_Flare_Destroy, MDF_Flare_Apply, MDF_Flare_Unapply, MDF_Flare_Load, nullptr,
     MDF_Flare_MarkUsedTextures},
    {33, MDF_BonePendulums_Create, MDF_BonePendulums_Destroy, MDF_BonePendulums_Apply, nullptr,
     MDF_BonePendulums_Load, MDF_BonePendulums_Reinit, nullptr},
    {34, MDF_PendulumField_Create, MDF_PendulumField_Destroy, MDF_PendulumField_Apply, nullptr,
     MDF_PendulumField_Load, MDF_PendulumField_Reinit, nullptr},
    {35, MDF_VoiceList_Create, MDF_VoiceList_Destroy, nullptr, nullptr, MDF_VoiceList_Load, nullptr, nullptr},
    {36, MDF_PortalZone_Create, MDF_PortalZone_Destroy, MDF_PortalZone_Apply, nullptr, MDF_PortalZone_Load, nullptr,
     nullptr},
};

} // namespace

// Gives back what the types hold in common rather than in one modifier's data: the trails'
// geometry and the portal manager's state. The type table stays filled, so its callbacks can still
// be reached afterwards. Modifiers that are still alive are not destroyed here; each needs its own
// destroy callback to free its record.
void MDF_CloseTypes() {
    // Trails reach this geometry through MDF_Trail_SharedGeometry, which makes it when first
    // needed, so closing is not final: a trail made or drawn later brings it back, and this has to
    // run again to free it. A pointer obtained from that function must not be kept across this
    // call.
    MDF_Trail_FreeShared();
    PortalMgr_Reset();
}

// Turns the constant rows into the table that is indexed by type number, so it has to run before a
// callback is looked up there. The rows are copied by value and nothing is allocated: a second run
// gives the same table, and the data of existing modifiers is not touched.
void MDF_InitTypes() {
    // Emptying the whole table first leaves a type number that kRows does not name with a blank
    // row, whatever stood there before. A blank row carries id 0, which is also the id of the
    // vertex link, so the id cannot tell the two apart; the null callbacks can.
    for (MDF_tdst_ModifierType &row : MDF_gast_Types) row = {};
    // The row's own id picks the slot, not its place in kRows: the row that starts with 9 lands in
    // MDF_gast_Types[9] wherever it is listed, and of two rows with one id the later would win.
    // The id is not checked against the table's size, so adding a type 37 needs at least 38
    // entries. Null callbacks are copied as they are, so a caller must test a step before calling
    // it: type 6 has no apply or unapply, type 5 no destroy.
    for (const MDF_tdst_ModifierType &row : kRows) MDF_gast_Types[row.ul_Id] = row;
}
