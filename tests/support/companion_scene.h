// CompanionScene: the CombatArena with the companion as a model of her own
// layout in entry 1 of the global object table (an action kit of one-item
// actions, dynamics, solid), her model key bound, the
// arrow template and the aim marker objects, and event lines on owners of
// their own.
#pragma once

#include "TaliseLayout.h"
#include "support/combat_arena.h"

class CompanionScene : public CombatArena {
protected:
    static constexpr uint32_t kArrowTemplateKey = 0x33000767, kMarkerKey = 0xbb0000dd;

    void SetUp() override;

    // An event line of type 1 from a to b with the flags and the line's
    // vector (the face it belongs to), on an owner of the model (null: the
    // fixture's).
    OBJ_tdst_GameObject *EventLine(uint32_t flags, const MATH_tdst_Vector &a, const MATH_tdst_Vector &b,
                                   const MATH_tdst_Vector &vector, AI_tdst_Model *model = nullptr);
    // Puts her at the point, facing the sight, with her reference point (feet) there too.
    void Stand(const MATH_tdst_Vector &at, const MATH_tdst_Vector &sight = {0.0f, -1.0f, 0.0f});
    AI_tdst_Instance *Her() const { return Vars(talise); }

    OBJ_tdst_GameObject *talise = nullptr, *arrowTemplate = nullptr, *marker = nullptr;
};
