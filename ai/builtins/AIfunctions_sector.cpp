// Sectors, portal culling, the sight cone and the shape query.
#include <algorithm>
#include <cstring>

#include "ai/AIerror.h"
#include "ai/ai_sector.h"
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AIsector.h"
#include "ai/builtins/AIview.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJpositionsource.h"
#include "engine/WORld/WORshapelist.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/GRPgroup.h"
#include "engine/collision/COLbv.h"
#include "engine/collision/GEOfrustum.h"
#include "engine/collision/GEOportal.h"
#include "graphics/camera.h"
#include "graphics/display.h"

// The sector tables are parallel arrays in which only indices below this count are in use. Each
// object stores its place in them: w_Id1 is the sector and w_Id2 the slot, so whoever moves an
// entry must update both sides.
int32_t AI_gi_NumberOfSectors = 0;
OBJ_tdst_GameObject *AI_gapst_SectorOwners[AI_C_MaxSectors];
int32_t AI_gai_SectorObjectCount[AI_C_MaxSectors];
OBJ_tdst_GameObject *AI_gapst_SectorObjects[AI_C_MaxSectors][AI_C_MaxSectorObjects];

namespace {

using Obj = AI_ArgCalledObject;
using Int = AI_ArgInt;
using Float = AI_ArgFloat;

// Occlusion has no bit of its own here: it is the ShownByReset control flag, so any change to that
// flag also changes the occlusion state.
constexpr uint32_t kOccluded = OBJ_C_ControlFlag_ShownByReset;
constexpr int16_t kNone = -1;
// The error texts further down spell out the limits 50 and 1000, so they have to be changed along
// with these constants.
constexpr int kMaxPortals = 50;
constexpr int kMaxCandidates = 1000;

// Both forms of "no sector" are accepted: 0xFFFF is what a 16-bit -1 becomes when it is widened
// without its sign.
bool NoSector(int32_t sector) { return sector == -1 || sector == 0xFFFF; }
bool ValidSector(int32_t sector) { return sector >= 0 && sector < AI_gi_NumberOfSectors; }

void SetOccluded(OBJ_tdst_GameObject *object, bool on) {
    if (on)
        object->ul_ControlFlags |= kOccluded;
    else
        object->ul_ControlFlags &= ~kOccluded;
}

// Takes the object out of sector g's slot k: the last object moves in.
void Vacate(int g, int k) {
    // The count drops first, so it directly gives the index of the last object. With 5 objects and
    // k = 1, the object in slot 4 moves to slot 1, gets w_Id2 = 1, and slot 4 is cleared.
    const int last = --AI_gai_SectorObjectCount[g];
    OBJ_tdst_GameObject *moved = AI_gapst_SectorObjects[g][last];
    AI_gapst_SectorObjects[g][k] = moved;
    if (moved && moved->pst_Extended) moved->pst_Extended->w_Id2 = int16_t(k);
    // Clearing comes last so that it also works when k is the last slot: the object is then copied
    // onto itself and removed here.
    AI_gapst_SectorObjects[g][last] = nullptr;
}

// Removes the object from the slot its ids name, but does not reset those ids; that is left to the
// caller.
void Leave(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Extended *ext = object->pst_Extended;
    if (!ext || !ValidSector(ext->w_Id1)) return;
    const int g = ext->w_Id1, k = ext->w_Id2;
    // The ids are checked against the current count before use, since an id outside the list would
    // make Vacate move the wrong entry or take the count below zero.
    if (AI_gai_SectorObjectCount[g] <= 0 || k < 0 || k >= AI_gai_SectorObjectCount[g]) return;
    Vacate(g, k);
}

int FindSector(const OBJ_tdst_GameObject *owner) {
    for (int g = 0; g < AI_gi_NumberOfSectors; ++g)
        if (AI_gapst_SectorOwners[g] == owner) return g;
    return -1;
}

template <class F> void ForEachInSector(int32_t sector, F visit) {
    // The sector number must already be valid. The count is read again on each pass, so the
    // visitor must not add or remove objects. Slots are passed on as they are, and visitors test
    // for null.
    for (int i = 0; i < AI_gai_SectorObjectCount[sector]; ++i) visit(AI_gapst_SectorObjects[sector][i]);
}

MATH_tdst_Vector Sub(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
MATH_tdst_Vector Unit(MATH_tdst_Vector v) {
    Vec3_NormalizeInPlace(&v);
    return v;
}

// The candidates of the culling: a bounded list, refused beyond its size.
struct Candidates {
    // An object that is both a group member and in the sector can be listed twice. This does no
    // harm, because both entries go through the same tests and end with the same flag.
    OBJ_tdst_GameObject *apst[kMaxCandidates];
    int n = 0;
    void Add(OBJ_tdst_GameObject *object) {
        if (n < kMaxCandidates)
            apst[n++] = object;
        else
            AI_ScriptError("portal culling: more than 1000 candidates");
    }
};

// The numbering matters to NarrowToPortal: 0 top, 1 bottom, 2 right, 3 left. Sides below 2 are
// built with matrix row 0 and the others with row 1, and the odd sides have their normal reversed.
MATH_tdst_Vector *Side(DisplayCamera &camera, int n) {
    MATH_tdst_Vector *sides[4] = {&camera.st_PlaneTop, &camera.st_PlaneBottom, &camera.st_PlaneRight,
                                  &camera.st_PlaneLeft};
    return sides[n];
}

// Narrows the private camera's sides to the portal; false when a corner lies
// more than about 72.5 degrees off the viewing axis.
bool NarrowToPortal(DisplayCamera &own, const DisplayCamera &camera, const MATH_tdst_Vector saved[4],
                    const OBJ_tdst_GameObject *portal) {
    MATH_tdst_Vector corners[8], directions[8];
    GEO_PortalCorners(portal->pst_BV, &portal->pst_Matrices->T, corners);
    // Fails before any side of the private camera is written, so the camera is never left half
    // narrowed.
    if (!GEO_PortalCornersInView(corners, &camera.st_Matrix, directions)) return false;
    const MATH_tdst_Vector a1 = Matrix_GetRow(&camera.st_Matrix, 0), a2 = Matrix_GetRow(&camera.st_Matrix, 1);
    for (int side : {3, 0, 2, 1}) {
        // Each side starts from the full view, not from the previous portal, so one portal's
        // narrowing does not carry over to the next.
        MATH_tdst_Vector normal = saved[side];
        float best = 10.0f;
        const MATH_tdst_Vector *chosen = nullptr;
        bool behind = false;
        for (const MATH_tdst_Vector &d : directions) {
            const float v = Vec3_Dot(&d, &saved[side]);
            // A corner on the outer side of this plane means the portal reaches past the edge of
            // the view there, so the view's own side is kept.
            if (v < 0.0f) {
                behind = true;
                break;
            }
            // Picks the corner closest to the plane. With products 0.6, 0.2 and 0.4 the second one
            // wins, and the new side is laid through that corner.
            if (v < best) {
                best = v;
                chosen = &d;
            }
        }
        if (!behind && chosen) {
            // The cross product gives a normal at right angles to both the corner's direction and
            // the camera axis, so the new side contains them both.
            Vec3_Cross(&normal, chosen, side < 2 ? &a1 : &a2);
            if (side & 1) normal = {-normal.x, -normal.y, -normal.z};
        }
        // The work is done in the space that st_Matrix maps to, where the saved sides and the
        // corner directions are; the inverse matrix brings the normal back to the camera's own
        // space.
        Matrix_TransformDirection(Side(own, side), &camera.st_InverseMatrix, &normal);
    }
    // The loop writes whole vectors, so these four components are put back from the unnarrowed
    // camera afterwards; moving this before the loop would undo it.
    own.st_PlaneTop.x = camera.st_PlaneTop.x;
    own.st_PlaneBottom.x = camera.st_PlaneBottom.x;
    own.st_PlaneRight.y = camera.st_PlaneRight.y;
    own.st_PlaneLeft.y = camera.st_PlaneLeft.y;
    return true;
}

// The null-terminated portal words, read no further than their array.
int KeptPortals(const uint32_t *words, const DisplayCamera &camera, OBJ_tdst_GameObject *kept[kMaxPortals]) {
    AI_tdst_Bounds bounds{};
    const bool bounded = AI_ArrayBounds(words, &bounds);
    int n = 0;
    for (const uint32_t *w = words; w; ++w) {
        // Checked before the word is read: w + 1 is the end of the current word, so an array
        // without a terminating zero stops at its last complete word. If no bounds are known, only
        // the zero word ends the loop.
        if (bounded && reinterpret_cast<const uint8_t *>(w + 1) > bounds.pc_End) break;
        if (!*w) break;
        OBJ_tdst_GameObject *portal = AI_ObjectFromWord(*w);
        // A nonzero result from the frustum test means the object is outside the view. Such
        // portals are skipped without ending the list, as are words that give no object and
        // portals that are forced invisible.
        if (!portal || GEO_Frustum_TestObjectBV(portal, &camera) ||
            (portal->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible))
            continue;
        // The limit is tested only when one more portal qualifies, so exactly 50 portals pass
        // without an error.
        if (n == kMaxPortals) {
            AI_ScriptError("portal culling: more than 50 portals in view");
            break;
        }
        kept[n++] = portal;
    }
    return n;
}

} // namespace

// Puts the object into the first sector, in index order, whose owner's bounding volume overlaps
// it. Overlapping sectors are therefore decided by creation order, as long as no removal has
// renumbered them.
void AI_UpdateObjectSector(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Extended *ext = object ? object->pst_Extended : nullptr;
    if (!ext) return;
    int found = -1;
    if (!(object->ul_ControlFlags & OBJ_C_ControlFlag_NeverInSector))
        for (int g = 0; g < AI_gi_NumberOfSectors && found < 0; ++g)
            if (AI_gapst_SectorOwners[g] && COL_BVOverlap(AI_gapst_SectorOwners[g], object)) found = g;
    // Staying in the same sector keeps the slot and the occluded flag. An object that is in no
    // sector goes on instead and has its flag cleared on each call.
    if (found >= 0 && found == ext->w_Id1) return;
    // The old slot must be given up while the ids still name it, so this comes before they are
    // reset.
    Leave(object);
    ext->w_Id1 = ext->w_Id2 = kNone;
    object->ul_ControlFlags &= ~kOccluded;
    if (found < 0) return;
    int32_t &count = AI_gai_SectorObjectCount[found];
    // A full sector turns the object away; its ids are already kNone, so it counts as being in no
    // sector.
    if (count >= AI_C_MaxSectorObjects) {
        AI_ScriptError("sector: more than 100 objects");
        return;
    }
    AI_gapst_SectorObjects[found][count] = object;
    ext->w_Id1 = int16_t(found);
    // The slot is the count before the increment, and because count is a reference the same
    // statement makes the list one longer.
    ext->w_Id2 = int16_t(count++);
}

// Handles both roles an object can have: a member of a sector and the owner of one.
void AI_ObjectSectorLeave(OBJ_tdst_GameObject *object) {
    if (!object) return;
    Leave(object);
    // Sectors outlive a world-list switch that may free their owners.
    AI_EvalFunc_OBJSectorRemove_C(object);
}

// Only the count is reset. Entries above it are ignored, and OBJSectorCreate_C sets the owner and
// the object count again when an index is reused.
void AI_ResetSectors() { AI_gi_NumberOfSectors = 0; }

// Returns the new sector's index, or -1 when the flag is 0 or the table is full.
int32_t AI_EvalFunc_OBJSectorCreate_C(OBJ_tdst_GameObject *owner, int32_t flag) {
    if (!flag) return -1;
    if (AI_gi_NumberOfSectors >= AI_C_MaxSectors) {
        AI_ScriptError("sector: more than 50 sectors");
        return -1;
    }
    const int32_t g = AI_gi_NumberOfSectors++;
    AI_gapst_SectorOwners[g] = owner;
    AI_gai_SectorObjectCount[g] = 0;
    return g;
}

// Closes the gap by moving the last sector into the freed index. With 4 sectors, removing number 1
// turns number 3 into number 1, so an index is not a lasting name for a sector.
void AI_EvalFunc_OBJSectorRemove_C(OBJ_tdst_GameObject *owner) {
    const int g = FindSector(owner);
    if (g < 0) return;
    const int last = AI_gi_NumberOfSectors - 1;
    AI_gapst_SectorOwners[g] = AI_gapst_SectorOwners[last];
    AI_gi_NumberOfSectors = last;
    // Done after the copy, so that removing the last sector also leaves its owner entry empty.
    AI_gapst_SectorOwners[last] = nullptr;
    // Releases the removed sector's objects while its own count and list are still in place; the
    // next lines overwrite both.
    ForEachInSector(g, [](OBJ_tdst_GameObject *o) {
        if (!o) return;
        o->pst_Extended->w_Id1 = o->pst_Extended->w_Id2 = kNone;
        o->ul_ControlFlags &= ~kOccluded;
    });
    AI_gai_SectorObjectCount[g] = AI_gai_SectorObjectCount[last];
    // When g is the last sector this also zeroes its own count, so the renumbering loop below has
    // nothing to visit.
    AI_gai_SectorObjectCount[last] = 0;
    if (g != last)
        std::memcpy(AI_gapst_SectorObjects[g], AI_gapst_SectorObjects[last], sizeof AI_gapst_SectorObjects[g]);
    std::fill_n(AI_gapst_SectorObjects[last], AI_C_MaxSectorObjects, nullptr);
    // The moved objects keep their slots, so only the sector id changes and w_Id2 stays valid.
    ForEachInSector(g, [g](OBJ_tdst_GameObject *o) {
        if (o) o->pst_Extended->w_Id1 = int16_t(g);
    });
}

// Sets or clears the occluded flag on the group members and, if the sector is valid, on its
// objects too. A sector number out of range is ignored without an error.
void AI_EvalFunc_OBJOccludedSet_C(OBJ_tdst_GameObject *object, int32_t sector, int32_t flag) {
    GRP_ForEachMemberOf(object, [flag](OBJ_tdst_GameObject *m) { SetOccluded(m, flag != 0); });
    if (!NoSector(sector) && ValidSector(sector))
        ForEachInSector(sector, [flag](OBJ_tdst_GameObject *o) {
            if (o) SetOccluded(o, flag != 0);
        });
}

void AI_EvalFunc_OBJGroupNoSectorSet_C(OBJ_tdst_GameObject *object) {
    GRP_ForEachMemberOf(object, [](OBJ_tdst_GameObject *m) { m->ul_ControlFlags |= OBJ_C_ControlFlag_NoSectorUpdate; });
}

// Leaves the occluded flag set on the candidates that no portal shows and clears it on the rest.
// Candidates are the members of the group plus the objects of the optional sector.
void AI_EvalFunc_OBJPortalCull_C(OBJ_tdst_GameObject *object, const uint32_t *portals, int32_t view, int32_t sector) {
    if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) || !object->pst_Extended ||
        !object->pst_Extended->pst_Group)
        return;
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    if (!world || view < 0 || uint32_t(view) >= world->ul_NbViews) {
        AI_ScriptError("portal culling: no such view");
        return;
    }
    WOR_tdst_View *v = &world->pst_View[view];
    if (!v->pst_Display) return;
    // The view's callback runs before the camera is prepared, so changes it makes to the view can
    // still count.
    if (v->pfnv_Callback) v->pfnv_Callback(v);
    DisplayCamera &camera = *AI_PrepareViewCamera(v);
    // A private copy is narrowed for each portal, while the view's camera stays whole as the
    // reference.
    DisplayCamera own = camera;

    // Static storage keeps the 1000 pointers off the stack and lets the lambdas use the list
    // without capturing it. The list is shared between calls, hence the reset of n, and a nested
    // call would overwrite it.
    static Candidates candidates;
    candidates.n = 0;
    GRP_ForEachMemberOf(object, [](OBJ_tdst_GameObject *m) { candidates.Add(m); });
    if (!NoSector(sector) && ValidSector(sector))
        ForEachInSector(sector, [](OBJ_tdst_GameObject *o) {
            if (o) candidates.Add(o);
        });

    OBJ_tdst_GameObject *kept[kMaxPortals];
    // With no portal array, or no portal in view, the loop is skipped and all candidates end up
    // occluded.
    const int nKept = portals ? KeptPortals(portals, camera, kept) : 0;
    if (nKept) {
        MATH_tdst_Vector saved[4];
        for (int side = 0; side < 4; ++side) Matrix_TransformDirection(&saved[side], &camera.st_Matrix, Side(camera, side));
        for (int p = 0; p < nKept; ++p) {
            // Giving up here leaves the flags of the remaining candidates as they were; those
            // already seen through an earlier portal stay cleared.
            if (!NarrowToPortal(own, camera, saved, kept[p])) return;
            GEO_Frustum_Setup(&own);
            int left = 0;
            for (int i = 0; i < candidates.n; ++i) {
                OBJ_tdst_GameObject *c = candidates.apst[i];
                // Objects outside this portal's frustum are packed to the front for the next
                // portal, and those inside are shown and dropped. Of 10 candidates, if the first
                // portal shows 6 and the second 1, the last 3 are marked. Writing in place works
                // because left never passes i.
                if (GEO_Frustum_TestObjectBV(c, &own))
                    candidates.apst[left++] = c;
                else
                    SetOccluded(c, false);
            }
            candidates.n = left;
        }
    }
    for (int i = 0; i < candidates.n; ++i) SetOccluded(candidates.apst[i], true);
}

// Returns the distance to the point when it lies in the cone and 0.0 otherwise. A point 5 units
// straight ahead, with cosine 0.5 and distance 10, has a product of 1 and gives 5.
float AI_EvalFunc_OBJInSightCone_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *point, float cosine,
                                   float distance, int32_t horizontal) {
    if (!object || !point) return 0.0f;
    const MATH_tdst_Matrix *m = object->pst_Matrices;
    MATH_tdst_Vector offset = Sub(*point, m->T);
    if (horizontal) offset.z = 0.0f;
    const float length = Vec3_Length(&offset);
    // A point exactly at the limit still counts. Zero length is refused because it has no
    // direction to normalize.
    if (length > distance || length == 0.0f) return 0.0f;
    offset = Unit(offset);
    const MATH_tdst_Vector back = Matrix_GetRow(m, 1);
    // The object looks against row 1 of its matrix, hence the negation. In horizontal mode z is
    // dropped from both vectors, and the shortened sight must be normalized again for the product
    // to be a cosine.
    MATH_tdst_Vector sight{-back.x, -back.y, horizontal ? 0.0f : -back.z};
    if (horizontal) sight = Unit(sight);
    return Vec3_Dot(&offset, &sight) > cosine ? length : 0.0f;
}

// A null object leaves the output untouched; callers that need a defined result use
// MDFType27VectorGet_C, which zeroes it first.
void AI_EvalFunc_MDFType27Query_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    if (object) MDF_Type27List_Test(object, OBJ_GetShapeQuery(object), out);
}

void AI_EvalFunc_MDFType27VectorGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    *out = {0.0f, 0.0f, 0.0f};
    AI_EvalFunc_MDFType27Query_C(object, out);
}

AI_tdst_Node *AI_EvalFunc_OBJSectorCreate(AI_tdst_Node *node) {
    // The flag is tested as the raw cell: a float 0.0 also counts as 0.
    return MakeEvaluator<&AI_EvalFunc_OBJSectorCreate_C, Obj, AI_ArgWord>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJSectorRemove(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJSectorRemove_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJOccludedSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJOccludedSet_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJGroupNoSectorSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJGroupNoSectorSet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJPortalCull(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJPortalCull_C, Obj, AI_ArgArray, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OBJInSightCone(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OBJInSightCone_C, Obj, AI_ArgVector, Float, Float, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_MDFType27Query(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_MDFType27Query_C, Obj>(node);
}
