#include "logic/hero/VantorRows.h"

#include "VantorLayout.h"
#include "logic/hero/VantorControl.h"
#include "logic/hero/VantorGrabs.h"

#include <cstring>
#include <iterator>

#include "logic/hero/ShockSphere.h"
#include "logic/hero/VantorAir.h"
#include "logic/hero/VantorBalance.h"
#include "logic/hero/VantorBar.h"
#include "logic/hero/VantorBeam.h"
#include "logic/hero/VantorColumn.h"
#include "logic/hero/VantorHang.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorKnocks.h"
#include "logic/hero/VantorLever.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorMovement.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorPoleRope.h"
#include "logic/hero/VantorPushPull.h"
#include "logic/hero/VantorRope.h"
#include "logic/hero/VantorSaveValues.h"
#include "logic/hero/VantorShortTracks.h"
#include "logic/hero/VantorStance.h"
#include "logic/hero/VantorUpgrade.h"
#include "logic/hero/VantorVault.h"
#include "logic/hero/VantorWalling.h"
#include "logic/hero/VantorWallFinish.h"

const Vantor_tdst_Row Vantor_gast_Rows[] = {
    {354, ShockSphere_C_WaitKey, nullptr, "ShockSphere_bhv_Wait", nullptr},
    {355, ShockSphere_C_ExpandKey, nullptr, "ShockSphere_bhv_Expand", nullptr},
    {359, Vantor_RowKey(359), nullptr, "Vantor_bhv_Init", Vantor_bhv_Init},
    {360, 0xbb000013, "Vantor_trk_Movement", "Vantor_bhv_Movement", Vantor_bhv_Movement},
    {361, 0xbb000014, nullptr, "Vantor_bhv_OrientToObject", Vantor_bhv_OrientToObject},
    {362, 0x330009f6, "Vantor_trk_PushLever", "Vantor_bhv_TurnLever", Vantor_trk_PushLever},
    {363, 0xbb000016, "Vantor_trk_Airborne", "Vantor_bhv_Airborne", Vantor_trk_Airborne},
    {364, 0xbb000017, "Vantor_trk_Dying", "Vantor_bhv_Death", Vantor_trk_Dying},
    {365, 0xbb000019, nullptr, "Vantor_bhv_Hang", Vantor_bhv_Hang},
    {366, 0xbb00001a, "Vantor_trk_HoldLever", nullptr, Vantor_trk_HoldLever},
    // The wall-run ending the orientation hands over to is the walling track,
    // whose state 1051 reaches the wall; its key lies between those of rows
    // 366 and 369.
    {367, 0xbb00001c, "Vantor_trk_Walling", "Vantor_bhv_WallRunEnd", Vantor_trk_Walling},
    {369, 0xbb000021, "Vantor_trk_FreeMove", "Vantor_bhv_DebugFly", Vantor_trk_FreeMove},
    {370, Vantor_RowKey(370), nullptr, "Vantor_bhv_BarSwing", Vantor_bhv_BarSwing},
    {371, 0xbb000023, "Vantor_trk_ProbeDisplay", "Vantor_bhv_DebugDisplay", Vantor_trk_ProbeDisplay},
    {372, 0xbb000024, "Vantor_trk_PoleAndRope", "Vantor_bhv_RopeHang", Vantor_trk_PoleAndRope},
    {374, 0xbb000028, "Vantor_trk_TakeOff", "Vantor_bhv_JumpTo", Vantor_trk_TakeOff},
    {375, Vantor_RowKey(375), nullptr, "Vantor_bhv_SideLandingProbe", Vantor_bhv_SideLandingProbe},
    {376, Vantor_RowKey(376), nullptr, "Vantor_bhv_FrameControl", Vantor_bhv_FrameControl},
    {377, 0xbb000030, "Vantor_trk_FrameUpkeep", "Vantor_bhv_FrameUpkeep", Vantor_bhv_FrameUpkeep},
    {378, Vantor_C_BalanceWalkKey, nullptr, "Vantor_bhv_BalanceWalk", Vantor_bhv_BalanceWalk},
    {379, 0x057cc71e, nullptr, "Vantor_bhv_PushPull", Vantor_bhv_PushPull},
    {380, Vantor_RowKey(380), nullptr, "Vantor_bhv_Button3Action", Vantor_bhv_Button3Action},
    {381, 0x057cc848, "Vantor_trk_Column", "Vantor_bhv_ColumnClimb", Vantor_trk_Column},
    {382, Vantor_RowKey(382), nullptr, "Vantor_bhv_AirborneAlt", Vantor_bhv_AirborneAlt},
    // The swing-bar track and the bar release are one track under two names.
    {386, 0x057cc9cb, "Vantor_trk_SwingBar", "Vantor_bhv_BarSwingRelease", Vantor_trk_SwingBar},
    {387, Vantor_C_BeamWalkKey, nullptr, "Vantor_bhv_BeamWalk", Vantor_bhv_BeamWalk},
    // The orbit is the pole's jump-away track: the pole hold fills the orbit's
    // five inputs and switches to it by this key.
    {388, 0x33000bb9, nullptr, "Vantor_bhv_OrbitAndRelease", Vantor_bhv_OrbitAndRelease},
    {389, Vantor_RowKey(389), nullptr, "Vantor_bhv_ClimbUp", Vantor_bhv_ClimbUp},
    {390, 0x057ccb4d, nullptr, "Vantor_bhv_Combat", Vantor_bhv_Combat},
    {391, Vantor_RowKey(391), nullptr, "Vantor_bhv_HealthSource", Vantor_bhv_HealthSource},
    {392, 0x33001341, nullptr, "Vantor_bhv_HealthUpgrade", Vantor_bhv_HealthUpgrade},
    {393, Vantor_RowKey(393), nullptr, "Vantor_bhv_Setup", Vantor_bhv_Setup},
    {394, 0x33000166, "Vantor_trk_EnemyVault", "Vantor_bhv_WallingAttack", Vantor_trk_EnemyVault},
    {399, 0x0a000529, "Vantor_trk_AirAttackLanding", "Vantor_bhv_GrabEnemy", Vantor_trk_AirAttackLanding},
    {400, Vantor_RowKey(400), nullptr, "Vantor_bhv_BalanceLanding", Vantor_bhv_BalanceLanding},
    {401, Vantor_RowKey(401), nullptr, "Vantor_bhv_KnockBack", Vantor_bhv_KnockBack},
    {402, 0x330008d9, nullptr, "Vantor_bhv_KnockedDown", Vantor_bhv_KnockedDown},
    {405, 0x33000c23, "Vantor_trk_Stumble", "Vantor_bhv_HurtRecover", Vantor_trk_Stumble},
    {406, Vantor_RowKey(406), nullptr, "Vantor_bhv_HangAttack", Vantor_bhv_HangAttack},
    {407, Vantor_RowKey(407), nullptr, "Vantor_bhv_BalanceAttack", Vantor_bhv_BalanceAttack},
    {408, Vantor_RowKey(408), nullptr, "Vantor_bhv_BeamAttack", Vantor_bhv_BeamAttack},
    {409, Vantor_RowKey(409), nullptr, "Vantor_bhv_FindJumpLanding", Vantor_bhv_FindJumpLanding},
    {410, 0x0a0007b9, nullptr, "Vantor_bhv_BoxGrabSnap", Vantor_bhv_BoxGrabSnap},
    {411, 0x33000f20, "Vantor_trk_ShortDash", "Vantor_bhv_ApproachWall", Vantor_trk_ShortDash},
    {412, Vantor_RowKey(412), nullptr, "Vantor_bhv_WallAttackFinish", Vantor_bhv_WallAttackFinish},
    // The second landing search is reached only through the table: a row neither file numbers.
    {413, Vantor_RowKey(413), nullptr, "Vantor_bhv_FindJumpLandingAlt", Vantor_bhv_FindJumpLandingAlt},
    {414, Vantor_RowKey(414), nullptr, "Vantor_bhv_EndScriptedWalk", Vantor_bhv_EndScriptedWalk},
    // The combat time power is reached only by the stance's track change: a row neither file numbers.
    {415, Vantor_RowKey(415), nullptr, "Vantor_bhv_CombatTimePower", Vantor_bhv_CombatTimePower},
    // Tracks the table numbers not, by their stated keys.
    {0, 0x33000b82, "Vantor_trk_ColumnAttack", nullptr, Vantor_trk_ColumnAttack},
    {0, 0x330001bb, "Vantor_trk_FrameEffects", nullptr, Vantor_trk_FrameEffects},
    {0, 0x0a0001fa, "Vantor_trk_EdgeRecovery", nullptr, Vantor_trk_EdgeRecovery},
    {0, 0x057cc96f, "Vantor_trk_EnterBeamOrLedge", nullptr, Vantor_trk_EnterBeamOrLedge},
    {0, 0x0a000434, "Vantor_trk_HandBlend", nullptr, Vantor_trk_HandBlend},
    {0, Vantor_C_CinematicTrackKey, "Vantor_trk_CinematicHold", nullptr, Vantor_trk_CinematicHold},
    {0, Vantor_C_RewindEffectEndKey, "Vantor_trk_RewindEffectEnd", nullptr, Vantor_trk_RewindEffectEnd},
    // The rope hold's jump-off track (its actions 264 and 266 are the ones the
    // rope swing waits for) and its strike track (the strike from the line,
    // back to the rope hang): the rope swing and the rope strike.
    {0, 0x33000641, nullptr, "Vantor_bhv_RopeSwing", Vantor_bhv_RopeSwing},
    {0, 0x33000926, nullptr, "Vantor_bhv_RopeAttack", Vantor_bhv_RopeAttack},
    // The state restore runs as the model's rewind-playback callback (kind 7,
    // after the hero's instance ran in a playback frame): its weapon step acts
    // on the playback's last frame, when his words are back at the rewound
    // time. The model data names it by this key.
    {0, Vantor_C_RestoreStateKey, nullptr, "Vantor_bhv_RestoreState", Vantor_bhv_RestoreState},
    // Behaviours that neither a row nor a key is given for: named here so the
    // name map is whole, kept out of the compiled table. The frame control
    // runs the message dispatch inline. Nothing runs the column snap or the
    // run resume: the column grab's orientation hands the hero straight to
    // the column climb, no procedure switches a track to either, and no data
    // names them without a key.
    {0, 0, nullptr, "Vantor_bhv_ColumnSnap", Vantor_bhv_ColumnSnap},
    {0, 0, nullptr, "Vantor_bhv_ResumeRun", Vantor_bhv_ResumeRun},
    {0, 0, nullptr, "Vantor_bhv_ProcessMessages", Vantor_bhv_ProcessMessages},
};
const int32_t Vantor_gi_RowCount = int32_t(std::size(Vantor_gast_Rows));

const Vantor_tdst_StartTrack Vantor_gast_StartTracks[3] = {
    {0, Vantor_RowKey(393)}, {2, Vantor_RowKey(359)}, {4, 0x330001bb}};

const Vantor_tdst_Row *Vantor_FindRow(const char *name) {
    for (const Vantor_tdst_Row &row : Vantor_gast_Rows)
        if ((row.psz_TrackName && std::strcmp(row.psz_TrackName, name) == 0) ||
            (row.psz_BehaviourName && std::strcmp(row.psz_BehaviourName, name) == 0))
            return &row;
    return nullptr;
}

namespace {

AI_tdst_CompiledRow g_built[std::size(Vantor_gast_Rows)];
AI_tdst_CompiledList g_list{g_built, 0, nullptr, SlotsVantor::Info().ul_Words};

} // namespace

void Vantor_RegisterRows() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    int32_t n = 0;
    for (const Vantor_tdst_Row &row : Vantor_gast_Rows)
        if (row.pfn_Native && row.ul_Key) g_built[n++] = {row.ul_Key, row.pfn_Native};
    g_list.i_Count = n;
    if (n) AI_RegisterCompiledList(&g_list);
}
