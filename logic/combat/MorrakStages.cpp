// The antagonist's stage tracks 1 to 4 on track 3: dialogue lines between
// him (A), the hero (H, word 142) and the partner (P, word 108), a casting
// pose while a double fights (word 40 with action 94 or 95), and the
// closing action that hands track 3 to the next stage once the double has
// died (word 34). Word 39 is the sub-state; sub-state 0 drains the rewind
// budget every frame while the combat manager is calm. Stage 3's sub-states
// 2 to 5 are reached by no other sub-state (1 leads to 6), but run when
// entered.
#include "MorrakLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/ActionCycler.h"
#include "logic/combat/Morrak.h"
#include "logic/combat/MorrakLocal.h"
#include "logic/shared/AIModel.h"

namespace {

using M = SlotsMorrak;

constexpr float kStageDrain = 1.0f;

// Built anew in each track run, so whatever must last between frames lives in the instance's
// slots, reached through self.
struct Stage {
    OBJ_tdst_GameObject *me;
    AI_tdst_Instance *self;
    // A reference into the instance, so assigning it stores the sub-state for the next run. It is
    // bound through self, which has to stay declared before it because members are initialised in
    // declaration order.
    int32_t &step;

    Stage(int32_t number, const char *track)
        : me(AI_gpst_CurrentGameObject), self(Self()), step(M::mi_SubState(self)) {
        MorrakLocal_CheckStage(number, track);
    }
    OBJ_tdst_GameObject *Hero() const { return AIModel_ResolveRef(M::mo_Hero(self)); }
    OBJ_tdst_GameObject *Partner() const { return AIModel_ResolveRef(M::mo_Partner(self)); }
    bool Finished() const { return MorrakLocal_ActionDone(me); }
    // The query takes no object, so a wait on it does not depend on which of the three speakers
    // had the last line.
    static bool Idle() { return AI_EvalFunc_SNDVoiceIdle_C() != 0; }
    bool DoubleDied() const { return M::mi_DoubleDied(self) != 0; }
    void Action(int32_t action) const { AI_EvalFunc_ACTActionSet_C(me, action); }
    void Own(int32_t index, int32_t mode, float delay) const { MorrakLocal_Voice(me, index, mode, delay); }
    // The flag goes up before the line starts and comes down once the voices are idle, in
    // AfterHeroLine or in stage 3's sub-state 8.
    void HeroLine(int32_t index, float delay) const {
        M::mi_HeroLine(self) = 1;
        MorrakLocal_Voice(Hero(), index, 2, delay);
    }
    // Sub-state 0's wait: the drain while calm, then the pose or line once the action has finished.
    bool Opening() const {
        MorrakLocal_DrainIfCalm(kStageDrain);
        return Finished();
    }
    // A hero line's end: to the closing sub-state when the double died, else on once the voices are idle.
    void AfterHeroLine(int32_t next, int32_t closing) {
        // Death is tested first, so it cuts the dialogue short without waiting for the voices.
        if (DoubleDied()) {
            step = closing;
        } else if (Idle()) {
            M::mi_HeroLine(self) = 0;
            step = next;
        }
    }
    // The four tracks share one sub-state slot, so it must return to 0 with the change. A 10 left
    // over from stage 3, for example, would land in stage 4's default case and move straight on to
    // stage 5.
    void Next(int32_t stage) {
        MorrakLocal_ChangeStage(stage);
        M::mi_Stage(self) = stage;
        step = 0;
    }
};

} // namespace

// Each run handles one sub-state, and a new step takes effect at the next run. From 4 to 14 the
// even sub-states start a line and the odd one after each waits it out. The even ones do not test
// for the double's death, so one more line can still begin after it.
int Morrak_Stage1Track() {
    Stage s(1, "Morrak_Stage1Track");
    constexpr int32_t kClosing = 16;
    switch (s.step) {
    case 0:
        if (!s.Opening()) break;
        M::mi_CastingPose(s.self) = 1;
        s.Action(94);
        s.step = 2;
        break;
    case 2:
        // The double's death ends this wait too, so the track does not hang here when no strike
        // lands. Both lines still start, and sub-state 3 then goes to the closing.
        if (!M::mi_StrikeLanded(s.self) && !s.DoubleDied()) break;
        MorrakLocal_Voice(s.Partner(), 4, 2, 2.0f);
        s.Own(5, 0, 0.5f);
        s.step = 3;
        break;
    // A shared wait: adding 1 leads from 3 to 4 and from 9 to 10, a hero line in both cases.
    case 3:
    case 9:
        if (s.DoubleDied()) s.step = kClosing;
        else if (Stage::Idle()) s.step += 1;
        break;
    case 4: s.HeroLine(6, 2.0f); s.step = 5; break;
    case 5: s.AfterHeroLine(6, kClosing); break;
    case 6: s.HeroLine(7, 2.0f); s.step = 7; break;
    case 7: s.AfterHeroLine(8, kClosing); break;
    case 8: s.Own(8, 2, 2.0f); s.step = 9; break;
    case 10: s.HeroLine(11, 2.0f); s.step = 11; break;
    case 11: s.AfterHeroLine(12, kClosing); break;
    case 12: s.HeroLine(12, 2.0f); s.step = 13; break;
    case 13: s.AfterHeroLine(14, kClosing); break;
    case 14: s.HeroLine(13, 2.0f); s.step = 15; break;
    case 15: s.AfterHeroLine(kClosing, kClosing); break;
    case kClosing:
        // The dialogue can run out while the double still fights, so the closing waits here for
        // the death.
        if (!s.DoubleDied()) break;
        M::mi_CastingPose(s.self) = 0;
        // Not waited for here: sub-state 0 of the next stage holds until this action has finished.
        s.Action(68);
        s.Next(2);
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

int Morrak_Stage2Track() {
    Stage s(2, "Morrak_Stage2Track");
    switch (s.step) {
    case 0:
        if (!s.Opening()) break;
        s.Action(91);
        s.Own(15, 2, 2.0f);
        s.step = 1;
        break;
    case 1:
        if (!Stage::Idle()) break;
        s.Action(65);
        s.step = 2;
        break;
    case 2:
        if (!s.Finished()) break;
        s.Own(16, 2, 0.5f);
        MorrakLocal_Voice(s.Partner(), 17, 0, 3.0f);
        s.Action(71);
        s.step = 3;
        break;
    case 3:
        if (!s.Finished()) break;
        s.Action(85);
        s.step = 4;
        break;
    case 4: s.Next(3); break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

int Morrak_Stage3Track() {
    Stage s(3, "Morrak_Stage3Track");
    constexpr int32_t kClosing = 10;
    switch (s.step) {
    case 0:
        if (!s.Opening()) break;
        M::mi_CastingPose(s.self) = 1;
        s.Action(95);
        s.step = 1;
        break;
    case 1:
        if (s.DoubleDied()) {
            s.step = kClosing;
        } else if (Stage::Idle()) {
            MorrakLocal_Voice(s.Partner(), 18, 2, 5.0f);
            s.Own(19, 0, 0.5f);
            s.step = 6;
        }
        break;
    // Sub-states 2 to 5 drop the casting pose for actions 62, 27 and 85, then take it up again
    // with 95 and join the dialogue at 6.
    case 2:
        if (s.DoubleDied()) {
            s.step = kClosing;
        } else if (Stage::Idle()) {
            M::mi_CastingPose(s.self) = 0;
            s.Action(62);
            s.step = 3;
        }
        break;
    case 3:
        if (!s.Finished()) break;
        s.Own(16, 2, 0.5f);
        s.Action(27);
        s.step = 4;
        break;
    case 4:
        if (!s.Finished()) break;
        Morrak_fn_StartEffectH(s.me, s.Partner());
        if (OBJ_tdst_GameObject *partner = s.Partner()) Partner_fn_StartTimer(partner);
        s.Action(85);
        s.step = 5;
        break;
    case 5:
        if (!s.Finished()) break;
        M::mi_CastingPose(s.self) = 1;
        s.Action(95);
        s.step = 6;
        break;
    case 6:
        // The three lines are handed over in one run, and sub-state 7 waits for them with a single
        // idle test.
        s.Own(22, 0, 2.0f);
        s.Own(23, 0, 0.5f);
        s.Own(24, 0, 2.0f);
        s.step = 7;
        break;
    case 7:
        if (s.DoubleDied()) {
            s.step = kClosing;
        } else if (Stage::Idle()) {
            s.HeroLine(25, 1.0f);
            s.step = 8;
        }
        break;
    case 8:
        if (s.DoubleDied()) {
            s.step = kClosing;
        } else if (Stage::Idle()) {
            M::mi_HeroLine(s.self) = 0;
            s.Own(26, 2, 2.0f);
            s.step = 9;
        }
        break;
    case 9:
        M::mi_StrikeVoice(s.self) = 1;
        s.step = kClosing;
        break;
    case kClosing:
        if (!s.DoubleDied()) break;
        M::mi_CastingPose(s.self) = 0;
        s.Action(69);
        s.Next(4);
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

int Morrak_Stage4Track() {
    Stage s(4, "Morrak_Stage4Track");
    switch (s.step) {
    case 0:
        if (!s.Opening()) break;
        if (const int32_t sound = M::mi_Stage4Sound(s.self)) AI_EvalFunc_SNDCall_C(s.me, 0, uint32_t(sound));
        s.Action(92);
        s.Own(28, 2, 2.0f);
        MorrakLocal_Voice(s.Hero(), 29, 0, 2.0f);
        s.step = 1;
        break;
    case 1:
        if (!Stage::Idle()) break;
        s.Action(66);
        s.step = 2;
        break;
    case 2:
        if (!s.Finished()) break;
        s.Own(14, 2, 0.5f);
        s.Action(71);
        s.step = 3;
        break;
    case 3:
        if (!s.Finished()) break;
        s.Action(86);
        s.step = 4;
        break;
    // Sub-state 4 arrives here, and so does any value without a case, whereas the other three
    // tracks do nothing on such a value.
    default: s.Next(5); break;
    }
    return AIModel_C_TrackDone;
}
