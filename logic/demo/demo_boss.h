// The boss start's scripts, compiled only (their files hold no nodes; the
// twins are among demo_scripts.cpp's): the fight's trigger and the defeat
// listener, which tools/mkdemo's boss arena (demo_boss.h) runs.
//
// The trigger drives the antagonist (object DEMO_C_BossAntagonistKey) through
// his fight with the messages a level sends him, one a run, since his message
// track takes the latest message first: the equip scene message (7/2) at its
// first run, the start (7/3) at its second; then, whenever no double is
// summoned (his word 9 is empty) and his stage is one that waits for a
// double's death (1, 3 or 5), the summon command (2/1/4) and at the next run
// the materialise command (2/1/5). A stage that only talks (2, 4) summons
// none: a double summoned then would clear the death the next waiting stage
// still has to see. When his stage reaches 6 (vulnerable) it brings him
// before the hero: it moves his teleport point 1 DEMO_C_BossStandDistance
// ahead of the hero along the hero's sight and sends him there
// (Morrak_fn_TeleportToPoint); till then he stands beyond the hero's reach
// for targets, so the hero fights the doubles. When his stage reaches 7 (the
// final blow of the vulnerable phase) it sends the second start, which arms
// his defeat track, and gives the hero his controls back, which the final
// blow took: the defeat track waits for his word 19, which the final blow
// clears and four more counted blows set again. Armed before, while the
// vulnerable phase runs, the defeat track would take that phase's steps for
// its own: both keep their steps in his word 39. It keeps its runs, whether a materialise is due and whether the
// second start went in its variables.
//
// The listener is the antagonist's defeat receiver (his word 116): at each
// message DEMO_C_BossDefeatMessage it logs "Demo: antagonist defeated".
#pragma once

#include <cstdint>

constexpr uint32_t DEMO_C_BossTriggerInstanceKey = 0x3E00B001;
constexpr uint32_t DEMO_C_BossTriggerTrackKey = DEMO_C_BossTriggerInstanceKey + 3;
constexpr uint32_t DEMO_C_BossListenerInstanceKey = 0x3E00B011;
constexpr uint32_t DEMO_C_BossListenerTrackKey = DEMO_C_BossListenerInstanceKey + 3;
constexpr uint32_t DEMO_C_BossAntagonistKey = 0x3E00B020;
constexpr int32_t DEMO_C_BossDefeatMessage = 110;
// The trigger's variables by byte offset: its runs, a materialise due, the second start sent.
constexpr uint32_t DEMO_C_BossRuns = 0, DEMO_C_BossMaterialiseDue = 4, DEMO_C_BossSecondStartSent = 8,
                   DEMO_C_BossBroughtForward = 12;
constexpr float DEMO_C_BossStandDistance = 1.4f; // m
