// The world's hierarchy pass, OBJ_HierarchyUpdateWorld (see OBJhierarchy.h).
//
// The walk: each active object of the world's hierarchy list that this pass
// has not handled yet is updated after its unhandled ancestors, highest first;
// the chain climbed from it is updated top-down in one go, which is what
// revisiting its list slot once per ancestor would do. The climb is bounded so
// that a father loop from bad data cannot hang the frame.
//
// Climbing chains in list order costs a hard-to-predict branch at every step,
// so the pass also keeps a replay of its last walk: the objects the walk
// marked, reordered by depth and then by address (fathers still come before
// sons), each with what the walk read of it (identity bits, base record,
// hierarchy record, father, matrix block, active bit), the list's words and
// the listed objects it skipped as inactive. A later pass first checks that
// every one of those reads gives the same answer now and that every object of
// the replay is unhandled for the new counter. Then the walk would mark the
// same objects and give each the same father; as each update reads only its
// father's global matrix (or, under a bone, local matrices and the top of the
// chain, which the pass never writes), any order with fathers first yields
// the same matrices and marks, and the replay runs instead of the walk.
// Otherwise the walk runs and is recorded afresh. A walk is kept only when
// every object it found handled had been marked by the walk itself and no
// climb reached the bound, so that what it did follows from the state at the
// start of the pass alone. The replay lives in fixed module storage (the frame
// allocates nothing); a world too large for it simply walks every pass.
// Engine thread only.
#include "engine/OBJects/OBJhierarchy.h"

#include <algorithm>
#include <cstring>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/WORld/WORstruct.h"

namespace {

constexpr int kMaxDepth = 256;
constexpr uint32_t kReplaySteps = 4096;
constexpr uint32_t kReplaySlots = 4096;
constexpr uint32_t kReadBits = OBJ_C_IdentityFlag_Hierarchy | OBJ_C_IdentityFlag_Bone;
static_assert((kReadBits & OBJ_C_ControlFlag_ActiveThisFrame) == 0, "identity and control bits share one word here");

// What the walk read of one object it marked, and what it then did. The
// addresses are 32-bit words (Mem_PtrToWord), which keeps the replay small;
// a walk meeting an address outside the engine arena is not kept.
struct ReplayStep {
    uint32_t object;
    uint32_t base;
    uint32_t hierarchy; // 0 when the object has no hierarchy
    uint32_t father;    // 0: marked only
    uint32_t matrices;
    uint32_t fatherMatrices;
    uint32_t bits; // identity bits kReadBits and the control bit ActiveThisFrame
    uint16_t depth;
    bool fatherIsBone;
};

// An update of the replay, in the order of the steps.
struct ReplayUpdate {
    uint32_t object, global, local, fatherGlobal;
    bool fatherIsBone;
};

// A marked object and its place in the recorded steps, sorted by object.
struct StepIndex {
    uint32_t object;
    uint32_t step;
};

struct Replay {
    const WOR_tdst_World *world;     // null: nothing to replay
    const WOR_tdst_World *lastWorld; // of the last pass
    uint32_t misses;                 // passes of lastWorld in a row that walked
    const uint32_t *listBase, *listEnd;
    uint32_t stepCount, updateCount, skippedCount, handledCount;
    bool recording;
    uint32_t words[2 * kReplaySlots]; // the list's pairs as the walk found them
    ReplayStep steps[kReplaySteps];
    ReplayUpdate updates[kReplaySteps];
    uint32_t skipped[kReplaySlots];     // listed objects found inactive
    uint32_t handled[2 * kReplaySlots]; // objects the walk found handled
    StepIndex index[kReplaySteps];
    uint32_t byBlock[kReplaySteps];
};

Replay s_replay;

inline uint32_t ReadBits(const OBJ_tdst_GameObject *object) {
    return (object->ul_IdentityFlags & kReadBits) | (object->ul_ControlFlags & OBJ_C_ControlFlag_ActiveThisFrame);
}

// One step of a climb: the object, its hierarchy record and its current
// father (null when the object has none).
struct ClimbStep {
    OBJ_tdst_GameObject *object;
    OBJ_tdst_Hierarchy *hierarchy;
    OBJ_tdst_GameObject *father;
};

inline ClimbStep StepOf(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Hierarchy *hierarchy = nullptr;
    if ((object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) && object->pst_Base)
        hierarchy = object->pst_Base->pst_Hierarchy;
    return {object, hierarchy, hierarchy ? hierarchy->pst_Father : nullptr};
}

inline bool FatherIsBone(const OBJ_tdst_GameObject *father) {
    return father && (father->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone);
}

inline bool IsHandled(const OBJ_tdst_GameObject *object, uint32_t n) {
    return OBJ_TestStatusFlags(object, n, OBJ_C_StatusFlag_HierarchyDone);
}

void StopRecording() { s_replay.recording = false; }

// The address as a word; stops the recording for an address outside the
// engine arena (null is word 0).
uint32_t Word(const void *address) {
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    if (a && a - g_uiMemArenaLow >= g_uiMemArenaSize) {
        StopRecording();
        return 0;
    }
    return Mem_PtrToWord(address);
}

template <class T> inline T *Ptr(uint32_t word) { return Mem_WordTo<T>(word); }

void RecordStep(const ClimbStep &step) {
    if (s_replay.stepCount == kReplaySteps) return StopRecording();
    OBJ_tdst_GameObject *o = step.object, *f = step.father;
    s_replay.steps[s_replay.stepCount++] = {Word(o),
                                            Word(o->pst_Base),
                                            Word(step.hierarchy),
                                            Word(f),
                                            Word(o->pst_Matrices),
                                            f ? Word(f->pst_Matrices) : 0,
                                            ReadBits(o),
                                            0,
                                            FatherIsBone(f)};
}

void RecordObject(uint32_t *list, uint32_t &count, uint32_t capacity, OBJ_tdst_GameObject *object) {
    if (count == capacity) return StopRecording();
    list[count++] = Word(object);
}

const StepIndex *FindStep(uint32_t object) {
    const StepIndex *end = s_replay.index + s_replay.stepCount;
    const StepIndex *found = std::lower_bound(static_cast<const StepIndex *>(s_replay.index), end, object,
                                              [](const StepIndex &e, uint32_t o) { return e.object < o; });
    return found != end && found->object == object ? found : nullptr;
}

// Objects that share a matrix block must also share their hierarchy record
// and father (as borrowed matrices do): they then write the same numbers, and
// the order of the updates cannot matter.
bool BlocksApart() {
    Replay &r = s_replay;
    for (uint32_t i = 0; i < r.stepCount; ++i) r.byBlock[i] = i;
    std::sort(r.byBlock, r.byBlock + r.stepCount,
              [](uint32_t a, uint32_t b) { return s_replay.steps[a].matrices < s_replay.steps[b].matrices; });
    for (uint32_t i = 1; i < r.stepCount; ++i) {
        const ReplayStep &a = r.steps[r.byBlock[i - 1]], &b = r.steps[r.byBlock[i]];
        if (uint64_t(b.matrices) >= uint64_t(a.matrices) + sizeof(MATH_tdst_Matrix)) continue;
        if (b.matrices != a.matrices || b.hierarchy != a.hierarchy || b.father != a.father) return false;
    }
    return true;
}

// Turns a recorded walk into a replay, or drops it when it cannot stand for
// later passes.
void FinishRecording(const WOR_tdst_World *world) {
    Replay &r = s_replay;
    for (uint32_t i = 0; i < r.stepCount; ++i) r.index[i] = {r.steps[i].object, i};
    std::sort(r.index, r.index + r.stepCount,
              [](const StepIndex &a, const StepIndex &b) { return a.object < b.object; });
    for (uint32_t i = 1; i < r.stepCount; ++i)
        if (r.index[i].object == r.index[i - 1].object) return StopRecording();
    for (uint32_t i = 0; i < r.handledCount; ++i)
        if (!FindStep(r.handled[i])) return StopRecording();
    if (!BlocksApart()) return StopRecording();
    // Steps come in walk order, fathers first.
    for (uint32_t i = 0; i < r.stepCount; ++i)
        if (r.steps[i].father) r.steps[i].depth = uint16_t(r.steps[FindStep(r.steps[i].father)->step].depth + 1);
    std::sort(r.steps, r.steps + r.stepCount, [](const ReplayStep &a, const ReplayStep &b) {
        return a.depth != b.depth ? a.depth < b.depth : a.object < b.object;
    });
    r.updateCount = 0;
    for (uint32_t i = 0; i < r.stepCount; ++i) {
        const ReplayStep &s = r.steps[i];
        if (s.father)
            r.updates[r.updateCount++] = {s.object, s.matrices,
                                          Word(&Ptr<OBJ_tdst_Hierarchy>(s.hierarchy)->st_LocalMatrix), s.fatherMatrices,
                                          s.fatherIsBone};
    }
    if (r.recording) r.world = world;
}

// Checks each step and marks it handled, sons before fathers, so that an
// object only reached through a father link is read once that link has been
// found unchanged. At the first difference the marks made so far are taken
// back and nothing else has been written.
bool MarkStepsIfUnchanged(uint32_t n) {
    const Replay &r = s_replay;
    const uint8_t unhandled = (n & 1) ? OBJ_C_StatusFlag_HierarchyDone : 0;
    for (uint32_t i = r.stepCount; i--;) {
        const ReplayStep &s = r.steps[i];
        OBJ_tdst_GameObject *o = Ptr<OBJ_tdst_GameObject>(s.object);
        const OBJ_tdst_Base *base = Ptr<OBJ_tdst_Base>(s.base);
        const OBJ_tdst_Hierarchy *hierarchy = Ptr<OBJ_tdst_Hierarchy>(s.hierarchy);
        bool same = ReadBits(o) == s.bits && o->pst_Base == base &&
                    o->pst_Matrices == Ptr<MATH_tdst_Matrix>(s.matrices) &&
                    (o->uc_StatusFlags & OBJ_C_StatusFlag_HierarchyDone) == unhandled &&
                    (!(s.bits & OBJ_C_IdentityFlag_Hierarchy) || !base || base->pst_Hierarchy == hierarchy) &&
                    (!hierarchy || hierarchy->pst_Father == Ptr<OBJ_tdst_GameObject>(s.father));
        if (!same) {
            for (uint32_t j = i + 1; j < r.stepCount; ++j)
                OBJ_MarkStatusUnhandled(Ptr<OBJ_tdst_GameObject>(r.steps[j].object), n, OBJ_C_StatusFlag_HierarchyDone);
            return false;
        }
        OBJ_ChangeStatusFlags(o, n, OBJ_C_StatusFlag_HierarchyDone);
    }
    return true;
}

// True when the replay stands for this pass; its marks are then made.
bool MarkReplayIfItFits(const WOR_tdst_World *world, uint32_t n) {
    const Replay &r = s_replay;
    const PtrTable &list = world->st_HierarchyObjects;
    if (r.world != world || list.pul_Base != r.listBase || list.pul_End != r.listEnd) return false;
    if (r.listEnd != r.listBase && std::memcmp(r.words, r.listBase, (r.listEnd - r.listBase) * sizeof(uint32_t)))
        return false;
    for (uint32_t i = 0; i < r.skippedCount; ++i)
        if (Ptr<OBJ_tdst_GameObject>(r.skipped[i])->ul_ControlFlags & OBJ_C_ControlFlag_ActiveThisFrame) return false;
    return MarkStepsIfUnchanged(n);
}

void UpdateReplayed() {
    for (uint32_t i = 0; i < s_replay.updateCount; ++i) {
        const ReplayUpdate &u = s_replay.updates[i];
        OBJ_HierarchyComposeGlobal(Ptr<OBJ_tdst_GameObject>(u.object), Ptr<MATH_tdst_Matrix>(u.global),
                                   Ptr<const MATH_tdst_Matrix>(u.local), Ptr<const MATH_tdst_Matrix>(u.fatherGlobal),
                                   u.fatherIsBone);
    }
}

void BeginRecording(const PtrTable &list) {
    Replay &r = s_replay;
    r.world = nullptr;
    r.stepCount = r.skippedCount = r.handledCount = 0;
    r.listBase = list.pul_Base;
    r.listEnd = list.pul_End;
    size_t slots = list.pul_Base ? size_t(list.pul_End - list.pul_Base) : 0;
    r.recording = slots <= 2 * kReplaySlots;
    if (r.recording && slots) std::memcpy(r.words, list.pul_Base, slots * sizeof(uint32_t));
}

void Walk(WOR_tdst_World *world, uint32_t n) {
    Replay &r = s_replay;
    PtrTable *list = &world->st_HierarchyObjects;
    ClimbStep chain[kMaxDepth + 1];
    for (PtrTable_tdst_Pair *slot = PtrTable_FirstPair(list); slot && slot < PtrTable_EndPair(list); ++slot) {
        if (PtrTable_IsFree(slot->ul_Key)) continue;
        auto *object = Mem_WordTo<OBJ_tdst_GameObject>(slot->ul_Key);
        if (!(object->ul_ControlFlags & OBJ_C_ControlFlag_ActiveThisFrame)) {
            if (r.recording) RecordObject(r.skipped, r.skippedCount, kReplaySlots, object);
            continue;
        }
        if (IsHandled(object, n)) {
            if (r.recording) RecordObject(r.handled, r.handledCount, 2 * kReplaySlots, object);
            continue;
        }
        int depth = 0;
        chain[depth] = StepOf(object);
        for (;;) {
            OBJ_tdst_GameObject *father = chain[depth].father;
            if (!father) break;
            if (IsHandled(father, n)) {
                if (r.recording) RecordObject(r.handled, r.handledCount, 2 * kReplaySlots, father);
                break;
            }
            if (depth == kMaxDepth) {
                StopRecording();
                break;
            }
            chain[++depth] = StepOf(father);
        }
        for (; depth >= 0; --depth) {
            const ClimbStep &step = chain[depth];
            OBJ_ChangeStatusFlags(step.object, n, OBJ_C_StatusFlag_HierarchyDone);
            if (step.father)
                OBJ_HierarchyComposeGlobal(step.object, step.object->pst_Matrices, &step.hierarchy->st_LocalMatrix,
                                           step.father->pst_Matrices, FatherIsBone(step.father));
            if (r.recording) RecordStep(step);
        }
    }
}

// Recording costs a few walks, so a world whose replay keeps failing records
// ever more rarely: on its 1st, 2nd, 4th... walk in a row, then every 64th.
bool WalkIsRecorded(const WOR_tdst_World *world) {
    Replay &r = s_replay;
    if (r.lastWorld != world) r.misses = 0;
    uint32_t k = ++r.misses;
    return k <= 64 ? (k & (k - 1)) == 0 : k % 64 == 0;
}

} // namespace

void OBJ_HierarchyUpdateWorld(WOR_tdst_World *world) {
    uint32_t n = world->ul_HierarchyCounter;
    if (MarkReplayIfItFits(world, n)) {
        UpdateReplayed();
        s_replay.misses = 0;
    } else if (WalkIsRecorded(world)) {
        BeginRecording(world->st_HierarchyObjects);
        Walk(world, n);
        if (s_replay.recording) FinishRecording(world);
    } else {
        s_replay.world = nullptr;
        s_replay.recording = false;
        Walk(world, n);
    }
    s_replay.lastWorld = world;
    world->ul_HierarchyCounter = n + 1;
}
