// HeroTestWorld: the ScriptWorld with the hero and the objects the hero's
// procedures reach. The hero (0xcc000431) carries a block of the hero's
// layout (its defaults), dynamics, an action kit of one-item actions (each
// 1 s long; a test sets an item's length, flags and finished state) and
// detection zones 0, 1, 2 and 4 of its own (zone 2 a box, the body zones
// spheres), a skeleton of entries 1-6, 10-23 and 50-57 and two hand
// targets (o_HandA, o_HandB). Beside it: Global running its main track (so button press times
// update), GlobalState, the camera 0xcc000403 as the father of view 0, the
// foot zone carrier 0x33000a12 and the two foot bones, the ray caster
// 0x330057fd (whose overlap list holds the obstacles) and the scabbard
// 0x3f000e2f, each bound by key.
#pragma once

#include "VantorLayout.h"
#include <vector>

#include "engine/animation/ACTstruct.h"
#include "engine/animation/ANIshape.h"
#include "engine/animation/ANIstruct.h"
#include "support/script_world.h"

class HeroTestWorld : public ScriptWorld {
protected:
    static constexpr uint32_t kCameraKey = 0xcc000403;
    static constexpr uint32_t kRayCasterKey = 0x330057fd;
    static constexpr uint32_t kScabbardKey = 0x3f000e2f;
    static constexpr uint32_t kFootCarrierKey = 0x33000a12;
    static constexpr int kActions = 8;

    HeroTestWorld() { VarsSize = VantorLayout::Words * 4; }
    void SetUp() override;
    void TearDown() override;

    // The hero's variable block.
    AI_tdst_Instance *Vars() const;
    // Puts the hero at the position facing the horizontal sight, its zones following.
    void PlaceHero(const MATH_tdst_Vector &position, const MATH_tdst_Vector &sight);
    // Turns the camera to the sight with the up vector.
    void AimCamera(const MATH_tdst_Vector &sight, const MATH_tdst_Vector &up = {0.0f, 0.0f, 1.0f});
    // The hero's zone's centre in the hero's frame, as the zone keeps it.
    MATH_tdst_Vector ZoneCentre(int zone) const;
    // The zone's box extents (max - min) or, for a sphere, its radius in x.
    MATH_tdst_Vector ZoneSize(int zone) const;
    // The only item of the hero's action.
    ACT_tdst_ActionItem &Item(int action) const;
    // Makes the action's item last the seconds.
    void SetItemLength(int action, float seconds) const;
    // The bone of the object's skeleton entry (the hero's 1-6, 10-23,
    // 50-57; the scabbard's 0), or null.
    static OBJ_tdst_GameObject *Entry(OBJ_tdst_GameObject *object, int entry);
    // A solid ball: an object with a unit sphere cob centred at the point,
    // listed among the ray caster's overlaps (the objects world rays meet).
    OBJ_tdst_GameObject *Obstacle(const MATH_tdst_Vector &at);

    OBJ_tdst_GameObject *hero = nullptr, *camera = nullptr, *global = nullptr, *globalState = nullptr;
    OBJ_tdst_GameObject *footCarrier = nullptr, *foot1 = nullptr, *foot2 = nullptr;
    OBJ_tdst_GameObject *rayCaster = nullptr, *scabbard = nullptr;
    OBJ_tdst_GameObject *handA = nullptr, *handB = nullptr;

private:
    // Gives the animated object a skeleton of one bone per entry.
    void GiveSkeleton(OBJ_tdst_GameObject *object, const std::vector<int> &entries);
    struct Skeleton {
        OBJ_tdst_GameObject *owner;
        GRP_tdst_Group *bones;
        ANI_tdst_Shape *shape;
    };
    std::vector<Skeleton> m_skeletons;
};
