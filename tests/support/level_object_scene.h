// LevelObjectScene: the hero's test world with what the level objects reach:
// the object registry (0xb60024a9), GlobalState and Global, the hero (his
// zone 2 a victim's zone, kind bit 1, health 100), traps of the trap
// controller's model with weapon channels 10 and 20 and a trap zone 3 (and
// 2) that meets the victims' zone 2, the part templates and effect
// generators the traps duplicate (plain objects bound to their keys), and
// other victims (zone 2 tagged 1) that keep the hurt messages they get, and
// floor plates whose zone 2 meets the victims' and the hero's, and on
// demand a floor grid of 64 x 64 one-metre cells from the origin, all 0.
// Delayed messages arrive at the pass after they are due.
#pragma once

#include <memory>
#include <vector>

#include "IO_TrapsLayout.h"
#include "ai/AIstruct.h"
#include "engine/WORld/WORnetwork.h"
#include "engine/OBJects/OBJstruct.h"
#include "support/hero_test_world.h"
#include "tests/engine/gri_grid_fixture.h"

class LevelObjectScene : public HeroTestWorld {
protected:
    void SetUp() override;
    void TearDown() override;

    // A trap of the type at the point (facing +y), its initialisation on
    // track 0 and its set-up on track 4, the data set before its first frame.
    OBJ_tdst_GameObject *Trap(int32_t type, const MATH_tdst_Vector &at);
    static AI_tdst_Instance *TrapVars(OBJ_tdst_GameObject *trap);
    // A floor plate at the point, its initialisation on track 2 (the data set before its first frame).
    OBJ_tdst_GameObject *Plate(const MATH_tdst_Vector &at);
    // An actor a trap can hurt: a zone 2 box of half size 0.4 tagged 1.
    OBJ_tdst_GameObject *Victim(const MATH_tdst_Vector &at);
    // The hurt messages waiting at the object, oldest first, taken out.
    static std::vector<AI_tdst_Message> Hurts(OBJ_tdst_GameObject *object);
    // Frames until the trap's run mode is the mode (at most the frames), the
    // trap's actions ending at once; true when reached.
    bool RunUntilMode(OBJ_tdst_GameObject *trap, int32_t mode, int frames = 400);
    // The floor grid, added to the world; the cell under the point (x and y 0 to 64).
    void MakeGrid();
    uint8_t &Cell(const MATH_tdst_Vector &at);
    // A one-way network through the points, rooted at the first, each node
    // linked to the next only (chainNodes); it replaces the last chain, whose
    // nodes lose their links.
    NET_tdst_Network *Chain(const std::vector<MATH_tdst_Vector> &at);
    // A solid part at the point (a lift's platform or plate, a gate's
    // collision object): a collision map whose instance flags start at 0.
    OBJ_tdst_GameObject *SolidPart(const MATH_tdst_Vector &at);
    // Gives the object a sphere of the radius round its origin, as a portal's owner needs.
    static void GiveSphere(OBJ_tdst_GameObject *object, float radius);

    OBJ_tdst_GameObject *registry = nullptr;
    std::vector<OBJ_tdst_GameObject *> chainNodes;
    AI_tdst_Function *messageRow = nullptr, *warmUpRow = nullptr, *attackRow = nullptr, *resetRow = nullptr;

private:
    void UnlinkChain();
    std::unique_ptr<MemoryGrid> m_grid;
    NET_tdst_Network *m_chain = nullptr; // engine memory: scripts hold its word
    std::vector<NET_tdst_Link> m_chainLinks;
    std::vector<NET_tdst_Entry> m_chainEntries;
    std::vector<OBJ_tdst_Links> m_chainTables;
};
