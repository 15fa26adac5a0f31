// CompanionScene: the CombatArena's grid with a floor (a solid slab whose top
// is z = 0) and the companion as the game has her: an animated, solid object
// of her model in entry 1 of the global object table, with a kit of one-item
// actions, her supervision on track 0 and her movement track on track 2 (both
// run every frame, in that order; Still() stops them), her tracks bound to
// their keys, a camera object on the camera's key, the arena's stand-in
// companion moved out of her way, the voice manager with her bank (Lines()
// reads back who said which line), and the arrow template and aim marker
// objects. Interaction points are objects of the point's layout; event lines
// (ledges, ladders, edges) lie on owners of their own.
#pragma once

#include <vector>

#include "InteractionPointLayout.h"
#include "TaliseLayout.h"
#include "support/combat_arena.h"

class CompanionScene : public CombatArena {
protected:
    static constexpr int32_t kBank = 7;
    static constexpr uint32_t kArrowTemplateKey = 0x33000767, kMarkerKey = 0xbb0000dd;

    void SetUp() override;
    void TearDown() override;

    // A point of the kind, priority and destination.
    OBJ_tdst_GameObject *Point(int32_t kind, int32_t priority, OBJ_tdst_GameObject *destination);
    // A plain object at the position.
    OBJ_tdst_GameObject *Spot(const MATH_tdst_Vector &at);
    AI_tdst_Instance *Her() const { return Vars(her); }
    // Runs one of her procedures' tracks on her directly (its context set).
    int Run(int (*track)());
    int32_t Action() const;
    // A message from the sender with the id, code and argument.
    void Send(OBJ_tdst_GameObject *sender, int32_t id, int32_t code, int32_t argument = 0);

    struct Line {
        OBJ_tdst_GameObject *pst_Speaker;
        int32_t i_Line;
    };
    std::vector<Line> Lines() const;
    // Empties the voice queue, so the next line is spoken.
    void QuietVoices();

    // Her tracks off: her procedures run only when the test calls them.
    void Still();
    // Puts her at the point, facing the sight, with her reference point (feet) there too.
    void Stand(const MATH_tdst_Vector &at, const MATH_tdst_Vector &sight = {0.0f, -1.0f, 0.0f});

    OBJ_tdst_GameObject *her = nullptr, *camera = nullptr, *arrowTemplate = nullptr, *marker = nullptr;
};
