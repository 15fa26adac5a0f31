/*
 * Hands the game's compiled script functions to the script system, one model after another. A
 * single function calls the register function of each model in a fixed sequence: the shared
 * procedures first, then the models from the global one to the level objects, then the demo
 * scripts, and a closing call about open stubs. It holds no state and takes no decisions; the
 * tables belong to the models. The includes are there to declare the register functions, so a new
 * model needs both its header and its call.
 */
#include "logic/logic.h"

#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/FlyCamera.h"
#include "logic/camera/Camera.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/companion/CineTrigger.h"
#include "logic/combat/ActionCycler.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/BatSwarm.h"
#include "logic/combat/BirdGroup.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CompanionCue.h"
#include "logic/combat/CreatureDouble.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/Morrak.h"
#include "logic/combat/MorrakBoss.h"
#include "logic/combat/FlockFlyer.h"
#include "logic/combat/HoverFlyerFlight.h"
#include "logic/combat/FlockManager.h"
#include "logic/combat/HoverFlyer.h"
#include "logic/combat/NetworkFlyer.h"
#include "logic/combat/NetworkMover.h"
#include "logic/combat/Projectile.h"
#include "logic/combat/SmallModels.h"
#include "logic/combat/VellGriffin.h"
#include "logic/combat/VellKomodo.h"
#include "logic/combat/Spawner.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManActionTracks.h"
#include "logic/combat/VellManAppear.h"
#include "logic/combat/VellManDecisions.h"
#include "logic/combat/VellManFrame.h"
#include "logic/combat/VellManEngage.h"
#include "logic/combat/VellManPursue.h"
#include "logic/combat/VellManShortTracks.h"
#include "logic/combat/VellManSlice.h"
#include "logic/combat/VellManTracks.h"
#include "logic/companion/Talise.h"
#include "logic/companion/TriggerTracks.h"
#include "logic/demo/demo_scripts.h"
#include "logic/hero/RingBurst.h"
#include "logic/hero/ShockSphere.h"
#include "logic/hero/VantorRows.h"
#include "logic/interface/CreditsSequence.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/interface/MainMenuPage.h"
#include "logic/interface/Menus.h"
#include "logic/interface/StartupSequence.h"
#include "logic/managers/HintManager.h"
#include "logic/managers/SavePoint.h"
#include "logic/managers/SectorManager.h"
#include "logic/managers/ActionKitLending.h"
#include "logic/managers/SmallTriggerModels.h"
#include "logic/managers/VellVision.h"
#include "logic/managers/WorldManagerModels.h"
#include "logic/objects/GlobalMain.h"
#include "logic/objects/EventObject.h"
#include "logic/objects/Breakable.h"
#include "logic/objects/BreakableTarget.h"
#include "logic/objects/CollapseChain.h"
#include "logic/objects/CollapsingFloor.h"
#include "logic/objects/CompanionPoint.h"
#include "logic/objects/ActionPair.h"
#include "logic/objects/CurveDisplay.h"
#include "logic/objects/CyclingLift.h"
#include "logic/objects/DropSpawner.h"
#include "logic/objects/EmitterGroup.h"
#include "logic/objects/DebrisThrower.h"
#include "logic/objects/DrivenWheel.h"
#include "logic/objects/FadingLayer.h"
#include "logic/objects/PositionFollower.h"
#include "logic/objects/StretchSound.h"
#include "logic/objects/EventSequencer.h"
#include "logic/objects/FloorSwitch.h"
#include "logic/objects/Follower.h"
#include "logic/objects/Gate.h"
#include "logic/objects/SetupSequence.h"
#include "logic/objects/LeaningPole.h"
#include "logic/objects/LevelNetworkMover.h"
#include "logic/objects/RelocationPoint.h"
#include "logic/objects/SmallLevelModels.h"
#include "logic/objects/LeverRelay.h"
#include "logic/objects/PortalSwitch.h"
#include "logic/objects/PulsingEmitter.h"
#include "logic/objects/Receptacle.h"
#include "logic/objects/Relay.h"
#include "logic/objects/TrapezeTrigger.h"
#include "logic/objects/HealthSource.h"
#include "logic/objects/IOTraps.h"
#include "logic/objects/IOListManagerTracks.h"
#include "logic/objects/ViewSpawner.h"
#include "logic/objects/PressureSwitch.h"
#include "logic/objects/ForgePuzzle.h"
#include "logic/objects/GridBlocker.h"
#include "logic/objects/HurtVolume.h"
#include "logic/objects/PartMover.h"
#include "logic/objects/ProximityGlow.h"
#include "logic/objects/RodPuzzle.h"
#include "logic/story/LevelEvent_700000D9.h"
#include "logic/objects/SplashVolume.h"
#include "logic/objects/SpringSlider.h"
#include "logic/objects/IOBox.h"
#include "logic/objects/RotatingLever.h"
#include "logic/objects/SwingPole.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/story/LevelEventModel.h"
#include "logic/story/CompanionSpotPreview.h"
#include "logic/story/VisibilityRooms.h"

// Each call passes on tables that pair a function key with a C++ function. The start-up sequence,
// for example, keeps its list private to its own source file, so its register function is the one
// way for that list to get out. A model whose call is left out here still builds without an error,
// but its list is not handed over. Nothing is returned or checked, so the caller learns nothing
// about a registration that did not work. A second call would pass the same lists again.
void LOGIC_RegisterModels() {
    // The shared procedures go in ahead of the models; new model calls belong after this one.
    AIModel_RegisterShared();
    Global_RegisterTracks();
    Vantor_RegisterRows();
    ShockSphere_RegisterTracks();
    RingBurst_RegisterTracks();
    Talise_RegisterTracks();
    CAM_Manager_RegisterTracks();
    Camera_RegisterTracks();
    CamZone_RegisterTracks();
    FlyCamera_RegisterTracks();
    TriggerTracks_Register();
    ScriptedPath_RegisterTracks();
    CineTrigger_RegisterTracks();
    GameInterfaceManager_RegisterTracks();
    Menus_RegisterTracks();
    MainMenuPage_RegisterTracks();
    // Passes one list of seven rows, such as key 0x0b015ce1 for StartupSequence_LayoutsTrack,
    // together with the size of the model's block.
    StartupSequence_RegisterTracks();
    CreditsSequence_RegisterTracks();
    VCR_Manager_RegisterTracks();
    IO_Traps_RegisterTracks();
    IO_RotatingLever_RegisterTracks();
    IO_Box_RegisterTracks();
    FloorSwitch_RegisterTracks();
    IO_PressureSwitch_RegisterTracks();
    // No include above bears this model's name; the declaration comes in through one of the other
    // headers, so take care when removing an include that looks unneeded.
    IO_PowerOrb_RegisterTracks();
    Breakable_RegisterTracks();
    SwingPole_RegisterTracks();
    IO_Relay_RegisterTracks();
    IO_CollapseChain_RegisterTracks();
    IO_EventSequencer_RegisterTracks();
    IO_CompanionPoint_RegisterTracks();
    CurveDisplay_RegisterTracks();
    IO_TrapezeTrigger_RegisterTracks();
    LeaningPole_RegisterTracks();
    IO_Receptacle_RegisterTracks();
    IO_BreakableTarget_RegisterTracks();
    CollapsingFloor_RegisterTracks();
    IO_GridBlocker_RegisterTracks();
    IO_HurtVolume_RegisterTracks();
    IO_PartMover_RegisterTracks();
    IO_ProximityGlow_RegisterTracks();
    RodPuzzle_RegisterTracks();
    ForgePuzzle_RegisterTracks();
    IO_SplashVolume_RegisterTracks();
    // Separate from LevelEvent_RegisterTracks further down: this single event has its own header
    // and its own call, and neither call stands in for the other.
    LevelEvent_700000D9_RegisterTracks();
    IO_SpringSlider_RegisterTracks();
    EventObject_RegisterTracks();
    SavePoint_RegisterTracks();
    Sector_RegisterTracks();
    LevelEvent_RegisterTracks();
    VisibilityRooms_RegisterTracks();
    CompanionSpotPreview_RegisterTracks();
    Actor_Manager_RegisterTracks();
    ActionCycler_RegisterTracks();
    BatSwarm_RegisterTracks();
    BirdGroup_RegisterTracks();
    // This model takes two calls, one for its tracks and the next for its housekeeping; keep both
    // when moving or removing it.
    CombatMgr_RegisterTracks();
    CombatMgr_RegisterHousekeeping();
    CompanionCue_RegisterTracks();
    CreatureDouble_RegisterTracks();
    EnemyBehaviour_RegisterTracks();
    FlockFlyer_RegisterTracks();
    FlockManager_RegisterTracks();
    // The flyer and its flight are registered apart, each from its own header.
    HoverFlyer_RegisterTracks();
    HoverFlyerFlight_RegisterTracks();
    Morrak_RegisterTracks();
    Morrak_Boss_RegisterTracks();
    NetworkFlyer_RegisterTracks();
    NetworkMover_RegisterTracks();
    Projectile_RegisterTracks();
    SmallModels_RegisterTracks();
    VellGriffin_RegisterTracks();
    VellKomodo_RegisterTracks();
    Spawner_RegisterTracks();
    // This model is split over ten source headers and as many calls, from here to
    // VellManSlice_Register. Most of them end in plain Register, so a search for RegisterTracks
    // finds only the first. Dropping one of the ten loses that part of the model and leaves the
    // others registered.
    VellMan_RegisterTracks();
    VellManActionTracks_Register();
    VellManTracks_Register();
    VellManAppear_Register();
    VellManDecisions_Register();
    VellManFrame_Register();
    VellManEngage_Register();
    VellManPursue_Register();
    VellManShortTracks_Register();
    VellManSlice_Register();
    HintManager_RegisterTracks();
    ActionKitLending_RegisterTracks();
    WorldManagerModels_RegisterTracks();
    SmallTriggerModels_RegisterTracks();
    VellVision_RegisterTracks();
    // Not a repeat of NetworkMover_RegisterTracks above: the two names differ by the IO prefix and
    // both calls are needed.
    IO_NetworkMover_RegisterTracks();
    SmallLevelModels_RegisterTracks();
    IO_RelocationPoint_RegisterTracks();
    Gate_RegisterTracks();
    Setup_RegisterTracks();
    DropSpawner_RegisterTracks();
    LeverRelay_RegisterTracks();
    CyclingLift_RegisterTracks();
    PortalSwitch_RegisterTracks();
    EmitterGroup_RegisterTracks();
    Follower_RegisterTracks();
    PulsingEmitter_RegisterTracks();
    IO_DrivenWheel_RegisterTracks();
    IOListManager_RegisterTracks();
    IO_ViewSpawner_RegisterTracks();
    IO_DebrisThrower_RegisterTracks();
    IO_ActionPair_RegisterTracks();
    IO_FadingLayer_RegisterTracks();
    IO_PositionFollower_RegisterTracks();
    IO_StretchSound_RegisterTracks();
    // The demo scripts come after the last of the model registrations.
    DEMO_RegisterCompiledScripts();
    // Kept at the very end, so that it runs when the registrations above are complete; a model
    // added below it would come too late for this call.
    AIModel_LogOpenStubs();
}
