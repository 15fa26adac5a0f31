/*
 * Attaches the hero's sword and second item in his hands or at their resting places, exchanges the
 * sword, and fits him with a weapon set read from a holder object. SetSword goes through
 * ExchangeSword, which stores the new references and then lets SnapSword attach the items as the
 * combat stance asks. CopyTargetList goes through EquipWeaponSet, which attaches gizmos, shares
 * visuals and switches modifiers. SnapSword resolves the stored item references, so they must be
 * up to date before it runs.
 */
#include "logic/hero/VantorSwords.h"

#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIparticles.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"

using namespace Vantor;

namespace {

constexpr uint32_t kScabbard = 0x3f000e2f;
constexpr uint32_t kBadge = 0x130033fd;
constexpr int32_t kSwordBit = 1, kSecondItemBit = 2;
constexpr int32_t kSecondItemEntry = 18;
constexpr int32_t kVisualEntries[2] = {22, 23};
constexpr int32_t kFirstKindEntry = 50, kKindEntries = 8;
// Entries 50..57 on (1) or off (0) by weapon kind 0..4.
constexpr int8_t kKindModifiers[5][kKindEntries] = {
    {1, 1, 1, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0, 0, 1},
    {0, 0, 0, 0, 0, 0, 0, 1},  {0, 0, 0, 0, 0, 0, 0, 1},
};
// The holder's words: six objects from word 1, the kind at word 7, two visual sources at words 8 and 9.
constexpr uint32_t kHolderObjects = 1, kHolderKind = 7, kHolderVisuals = 8, kHolderWords = 10;

struct Place {
    MATH_tdst_Vector first, sight, third;
};
constexpr Place kSwordSheathed{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
constexpr Place kSwordInHand{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
constexpr Place kSecondItem{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}};

void Hang(OBJ_tdst_GameObject *item, OBJ_tdst_GameObject *father, const Place &place) {
    AttachAt(item, father, {0.0f, 0.0f, 0.0f}, place.first, place.sight, place.third);
}

// The flag works in reverse of the name: 1 hides and disables the object, 0 shows and enables it.
void ShowAndEnable(OBJ_tdst_GameObject *object, int32_t off) {
    if (!object) return;
    AI_EvalFunc_OBJHiddenSet_C(object, off);
    AI_EvalFunc_OBJDisable_C(object, off);
}

void SwitchEntry(OBJ_tdst_GameObject *hero, int32_t entry, int32_t off) {
    if (OBJ_tdst_GameObject *part = AI_EvalFunc_FindEntry_C(hero, entry)) AI_EvalFunc_MDFEnable_C(part, 0, -1, off);
}

} // namespace

void Vantor_fn_SnapSword(OBJ_tdst_GameObject *hero, int32_t position, int32_t drawType) {
    static RefCache<1> refs(std::array<AIModel_tdst_Key, 1>{{{'(', kScabbard}}});
    S::Procedure scope(hero);
    refs.Refresh();
    AI_tdst_Instance *self = Self();
    if (drawType < 1 || drawType > 3) AIModel_Trace("Vantor->fn_SnapSword : invalid draw type.");
    Vantor_fn_SetWeaponModifiers(hero, -1, 0);
    // Another position returns before the stance or the items change, but the call to
    // Vantor_fn_SetWeaponModifiers has already been made.
    if (position != 0 && position != 1) {
        AIModel_Trace("Invalid sword position");
        return;
    }
    // The position alone decides the stance, while drawType is a set of bits: with 1 already
    // drawn, drawing 2 gives 3, and sheathing 1 then leaves 2.
    const bool inHand = position == 1;
    S::b_CombatStance(self) = inHand ? 1 : 0;
    S::i_DrawnItems(self) = inHand ? S::i_DrawnItems(self) | drawType : S::i_DrawnItems(self) & ~drawType;
    if (drawType & kSecondItemBit)
        Hang(AIModel_ResolveRef(S::o_SecondItem(self)),
             inHand ? AIModel_ResolveRef(S::o_HandA(self)) : AI_EvalFunc_FindEntry_C(hero, kSecondItemEntry),
             kSecondItem);
    if (drawType & kSwordBit)
        Hang(AIModel_ResolveRef(S::o_Sword(self)),
             inHand ? AIModel_ResolveRef(S::o_HandB(self)) : AI_EvalFunc_FindEntry_C(refs.Object(0), 0),
             inHand ? kSwordInHand : kSwordSheathed);
}

void Vantor_fn_SetSword(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *sword, int32_t index) {
    if (sword) Vantor::ExchangeSword(hero, sword, index);
}

// The old sword is deactivated and hidden while o_Sword still refers to it. Passing the sword he
// already has hides it and then shows it again.
void Vantor::ExchangeSword(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *sword, int32_t index) {
    static RefCache<1> refs(std::array<AIModel_tdst_Key, 1>{{{'(', kScabbard}}});
    S::Procedure scope(hero);
    refs.Refresh();
    AI_tdst_Instance *self = Self();
    if (index < 0 || index > 3) AIModel_Trace("Vantor : Invalid Weapon index");
    if (OBJ_tdst_GameObject *old = AIModel_ResolveRef(S::o_Sword(self))) {
        Vantor_fn_SetWeaponActivation(hero, 0, 0);
        ShowAndEnable(old, 1);
    }
    S::i_WeaponIndex(self) = index;
    S::o_SwordCopy(self) = S::o_Sword(self) = S::o_SwordRef(self) = AIModel_Ref(sword);
    Vantor_fn_SetWeaponActivation(hero, 0, 0);
    ShowAndEnable(sword, 0);
    // Has to follow the new o_Sword, because SnapSword resolves that field. The present stance
    // picks hand or rest, and the combined bits attach the second item again too.
    Vantor_fn_SnapSword(hero, S::b_CombatStance(self) ? 1 : 0, kSwordBit | kSecondItemBit);
    if (OBJ_tdst_GameObject *scabbard = refs.Object(0)) AI_EvalFunc_ACTActionSet_C(scabbard, index);
}

void Vantor_fn_iGetWeaponIndex(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    *out = S::i_WeaponIndex(Self());
}

void Vantor_fn_EquipWeaponSet(OBJ_tdst_GameObject *hero, uint32_t holder, int32_t kindToRemove) {
    static RefCache<1> refs(std::array<AIModel_tdst_Key, 1>{{{'(', kBadge}}});
    S::Procedure scope(hero);
    refs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *badge = refs.Object(0);
    if (!holder) {
        // Removal goes ahead for -1 or for the kind stored in i_WeaponKind; a request naming
        // another kind must not strip the present set.
        if (kindToRemove != -1 && kindToRemove != S::i_WeaponKind(self)) return;
        for (int32_t i = 0; i < 6; ++i) AI_EvalFunc_OBJGizmoAttach_C(hero, S::ai_WeaponGizmos(self, i), nullptr);
        for (int32_t entry : kVisualEntries) AI_EvalFunc_OBJVisualShare_C(AI_EvalFunc_FindEntry_C(hero, entry), nullptr);
        ShowAndEnable(badge, 1);
        for (int32_t e = 0; e < kKindEntries; ++e) SwitchEntry(hero, kFirstKindEntry + e, 1);
        return;
    }
    const AI_tdst_Instance *h = AIModel_GetRefInstance(holder);
    const AI_tdst_VarsDesc *desc = h && h->pst_Model ? h->pst_Model->pst_VarsDesc : nullptr;
    // The words are read raw from the holder's variable buffer, up to word 9, so it must hold at
    // least 10 words, or 40 bytes. The check comes before i_WeaponKind or an attachment changes.
    if (!desc || !h->pc_VarsBuffer || desc->ul_Size < kHolderWords * 4) {
        AIModel_Trace("Vantor->fn_EquipWeaponSet : the holder keeps no weapon set.");
        return;
    }
    const auto *words = reinterpret_cast<const uint32_t *>(h->pc_VarsBuffer);
    const int32_t kind = int32_t(words[kHolderKind]);
    S::i_WeaponKind(self) = kind;
    for (int32_t i = 0; i < 6; ++i)
        AI_EvalFunc_OBJGizmoAttach_C(hero, S::ai_WeaponGizmos(self, i), AIModel_ResolveRef(words[kHolderObjects + i]));
    for (int32_t v = 0; v < 2; ++v)
        AI_EvalFunc_OBJVisualShare_C(AI_EvalFunc_FindEntry_C(hero, kVisualEntries[v]),
                                    AIModel_ResolveRef(words[kHolderVisuals + v]));
    ShowAndEnable(badge, kind < 1 ? 1 : 0);
    // The range test keeps the index within the five table rows; a kind outside them leaves
    // entries 50 to 57 as they were. The table has 1 for on but the call takes 0 for on, hence the
    // swap: kind 2 switches on 52, 53 and 57.
    if (kind >= 0 && kind <= 4)
        for (int32_t e = 0; e < kKindEntries; ++e) SwitchEntry(hero, kFirstKindEntry + e, kKindModifiers[kind][e] ? 0 : 1);
    for (uint32_t part : {S::o_Body(self), S::o_BodyPart4592(self), S::o_BodyPart3348(self), S::o_BodyPart1908(self)})
        if (OBJ_tdst_GameObject *object = AIModel_ResolveRef(part)) AI_EvalFunc_MDFEnable_C(object, 23, 0, 1);
}

// The target list a caller hands the hero is a weapon set: the source is its
// holder, whose six objects he takes, and without one the set named is the
// kind he drops (-1 any), as the weapon set's own removal decides.
void Vantor_fn_CopyTargetList(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *source, int32_t set) {
    if (hero) Vantor_fn_EquipWeaponSet(hero, source ? AIModel_Ref(source) : 0, set);
}

// Clearing mb_WeaponDrawn makes a repeated call do nothing until it is set again. The items are
// not moved here; SnapSword does the attaching.
void Vantor_fn_SheatheSword(OBJ_tdst_GameObject *hero, int32_t playerAction) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    if (!S::mb_WeaponDrawn(self)) return;
    AI_EvalFunc_ACTPlayerActionSet_C(hero, playerAction);
    S::mb_WeaponDrawn(self) = 0;
}
