// CameraScene: the ScriptWorld with the camera manager (0xb60024ed), the main
// camera (0xcc000403, the father of view 0), GlobalState, the Global model's
// block (its pad-stick words scripted by the test), a hero stand-in
// (0xcc000431, the hero's block, a 0.6 x 0.6 x 1.8 box, AI global value 0,
// an action kit holding the combat moves 565-568, 591 and 600-617) that a
// test walks along a path of points, the rewind manager as a plain object,
// the combat manager's block (0x08002717: its owner, owner flag and fight
// state), an actor-manager stand-in (0x080003b6)
// whose active list a test fills with enemies, solid balls for the rays,
// and box camera zones built from the zone defaults plus a test's
// parameters; on request view 0 gets a display, so points project. Every track key the camera models install is bound
// to its native. The
// manager starts in state 1 on its normal track, the camera in state 1 on
// its zone dispatcher; objects run in creation order (manager, then
// camera), so a frame scans the zones before the dispatcher chooses.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLstruct.h"
#include "support/recording_driver.h"
#include "support/script_world.h"

class CameraScene : public ScriptWorld {
protected:
    // A box zone's parameters; the rest of its block keeps the defaults.
    struct ZoneSpec {
        MATH_tdst_Vector min{-5.0f, -5.0f, -1.0f}, max{5.0f, 5.0f, 4.0f};
        int32_t type = 4;
        int32_t priority = 1;
        int32_t volumeKind = 0;
        float minStay = 0.0f;
        bool registered = true; // entered in the manager's list
    };

    void SetUp() override;
    void TearDown() override;

    // A zone built from its description, registered with the manager unless told not.
    OBJ_tdst_GameObject *Zone(const ZoneSpec &spec);
    static AI_tdst_Instance *Vars(OBJ_tdst_GameObject *object);
    AI_tdst_Instance *CamVars() const { return Vars(camera); }
    AI_tdst_Instance *MgrVars() const { return Vars(manager); }
    static uint32_t Ref(OBJ_tdst_GameObject *object);
    // Neighbour i of the zone is other with the relation.
    static void Relate(OBJ_tdst_GameObject *zone, int i, OBJ_tdst_GameObject *other, int32_t relation);
    void PlaceHero(const MATH_tdst_Vector &at);
    static void PlaceAt(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &at);
    // Walks the hero to each point in turn, one dispatcher frame per step of the given length.
    void Walk(const std::vector<MATH_tdst_Vector> &points, float step = 0.5f);
    // One frame with the dispatcher on the camera's track 2, put back there
    // when a mode track it handed to holds it.
    void Step();
    // The Global model's stick words of the pad (the pad values negated, as its pad track writes them).
    void Sticks(int pad, const MATH_tdst_Vector &move, const MATH_tdst_Vector &camera);
    // The pad's button masks this frame and the frame before (pads 0 and 1).
    void Buttons(int pad, uint32_t now, uint32_t before = 0);
    // An enemy at the point, appended to the actor manager's active list.
    OBJ_tdst_GameObject *Enemy(const MATH_tdst_Vector &at);
    // An enemy where the screen point of view 0 (0..1, y up) lies at the depth in front of the view.
    OBJ_tdst_GameObject *EnemyOnScreen(float x, float y, float depth = 6.0f);
    // A solid ball 3.0 from the hero along the horizontal direction, 2.0 up: a wall the camera's side rays meet.
    OBJ_tdst_GameObject *Wall(const MATH_tdst_Vector &direction);
    // The hero's current action.
    void HeroAction(int32_t action);
    // A solid ball of radius 1 at the point whose collision material has the surface flags.
    OBJ_tdst_GameObject *Ball(const MATH_tdst_Vector &at, uint32_t surface = 0);
    void SetSurface(OBJ_tdst_GameObject *object, uint32_t surface);
    // View 0 on an 800 x 600 display, freed with the fixture.
    void ShowView();
    // View 0's camera put where the camera object stands now, as the frame's draw does.
    void AimView();
    // A scripted path at the point whose one event track lasts the seconds
    // (a multiple of 1/60) and stops at its end; the path model's tracks are bound.
    OBJ_tdst_GameObject *Path(const MATH_tdst_Vector &at, float seconds);
    // The scene's world becomes the universe's only one (the notices sent to
    // every object, the world-0 built-ins); TearDown puts the universe back.
    void JoinUniverse();
    // A frame of the scripts, then of the event tracks, as the world's frame runs them.
    void Tick();
    // The function a track of the object runs, and the function bound to a key.
    static AI_tdst_Function *TrackOf(OBJ_tdst_GameObject *object, int track);
    AI_tdst_Function *Bound(uint32_t key) const;

    OBJ_tdst_GameObject *manager = nullptr, *camera = nullptr, *hero = nullptr, *globalState = nullptr;
    OBJ_tdst_GameObject *vcr = nullptr, *combat = nullptr, *global = nullptr, *actors = nullptr;
    std::vector<OBJ_tdst_GameObject *> zones;

private:
    // A collision material of one surface-flags word, kept for the ball that uses it.
    struct Surface {
        uint32_t id = 4;
        COL_tdst_Material record{};
        COL_tdst_MaterialList list{};
    };
    std::vector<std::pair<uint32_t, AI_tdst_Function *>> m_bound;
    std::optional<WOR_tdst_WorldTable> m_universe; // the universe before JoinUniverse
    DisplayData *m_display = nullptr, *m_savedDisplay = nullptr;
    std::optional<RecordingDriver> m_driver;
    // Freed with the fixture, after the world's close has let go of the balls' material lists.
    std::vector<std::unique_ptr<Surface>> m_surfaces;
};
