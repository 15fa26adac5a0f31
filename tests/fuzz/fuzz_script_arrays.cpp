// Fuzz target: script node lists of the array and bit-array built-ins, run as
// a track of one of two instances whose variables, like the locals, hold a few
// arrays with guard bytes between them. The input is read as steps: a run of
// one to six calls on instance 0 or 1, a reset of one, or its replacement (the
// old one freed). A call's arguments come from the input: array arguments are
// element 0 of an integer or object array, an element outside the array (the
// interpreter refuses it and hands over its scratch cell) or a plain value;
// numbers are edge values (bit and word boundaries of the arrays, the integer
// limits) or raw words. Object arrays go only to the built-ins that read them
// as objects and to moves between object arrays, so their words stay object
// words. After every step the target stops the process when a byte outside
// the arrays changed, an object array holds a word that names no object, or
// the current bit array is anything but an array of a live instance's
// variables with its own length.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "ai/AIdecode.h"
#include "ai/AIinterp.h"
#include "ai/AIref32.h"
#include "ai/AIrun.h"
#include "ai/AItables.h"
#include "ai/ai.h"
#include "ai/ai_objects.h"
#include "ai/builtins/AIarrays.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "tools/datakit/nodelist_builder.h"

namespace {

using datakit::NodeListBuilder;
constexpr int16_t kInt = 33;

// An array: where its dimension word lies (in the locals or the variables)
// and how many elements follow it.
struct Array {
    bool local;
    int32_t offset;
    int32_t elements;
};
constexpr Array kIntArrays[] = {{true, 8, 8}, {true, 48, 3}, {false, 8, 6}, {false, 40, 1}, {false, 236, 4}};
constexpr Array kObjectArrays[] = {{true, 68, 5}, {false, 52, 4}};
constexpr uint32_t kLocalBytes = 128, kVarsSize = 256;
constexpr uint8_t kGuard = 0xA5;

uint32_t End(const Array &a) { return uint32_t(a.offset + 4 + 4 * a.elements); }

struct Op {
    int16_t id;
    // I: integer array, O: object array, N: number, F: float, V: vector,
    // X: a number pushed as an integer or a float.
    const char *kinds;
};
constexpr Op kOps[] = {
    {10500, "ONV"},   {10501, "IIN"},   {10501, "OON"},   {10502, "NONNN"}, {10504, "NONNN"}, {10505, "ONVVF"},
    {10506, "INN"},   {10507, "IN"},    {10508, "IN"},    {10509, "INN"},   {10510, "INN"},   {10511, "IN"},
    {10512, "IN"},    {10513, "IIINN"}, {10514, "IIINN"}, {10515, "INNNN"}, {10516, "ONVVF"}, {10517, "I"},
    {10518, "N"},     {10519, "N"},     {10520, "N"},     {10521, "ONNNN"}, {10522, "NNN"},   {10523, "INX"},
    {10524, "INNN"},  {10525, "INX"},
};

// Bit numbers and counts at the arrays' edges, codes around 10000 and the limits.
constexpr int32_t kEdges[] = {0,     1,     2,     3,     4,     5,     6,     7,          8,      9,
                              -1,    -2,    -32,   -33,   31,    32,    33,    63,         64,     95,
                              96,    127,   128,   191,   192,   255,   256,   1000,       9999,   10000,
                              10001, 10031, 10032, 10096, 10128, 20000, -9999, INT_MAX,    INT_MIN, INT_MAX - 31,
                              1 << 26, (1 << 26) - 1, 1 << 27, 0x7FFFFFE0, -10000};
constexpr MATH_tdst_Vector kVectors[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, -2, 1}, {0, 0, 5}};

class Reader {
public:
    Reader(const uint8_t *data, size_t size) : at_(data), end_(data + size) {}
    bool More() const { return at_ < end_; }
    uint8_t Byte() { return at_ < end_ ? *at_++ : 0; }
    uint32_t Word() {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= uint32_t(Byte()) << (8 * i);
        return w;
    }

private:
    const uint8_t *at_;
    const uint8_t *end_;
};

struct World {
    AI_tdst_Model *model = nullptr;
    AI_tdst_Instance *instances[2] = {};
    std::vector<uint32_t> objectWords; // the words an object array may hold
    uint8_t locals[kLocalBytes];
    bool localArray[kLocalBytes] = {}; // bytes that are array elements
    bool varArray[kVarsSize] = {};
};

void *Zeroed(uint32_t size) {
    void *block = Allocator::Allocate(Mem_GetDefaultAllocator(), size);
    std::memset(block, 0, size);
    return block;
}

void Lay(uint8_t *block, bool *elements, const Array &a) {
    std::memcpy(block + a.offset, &a.elements, 4);
    for (uint32_t b = uint32_t(a.offset + 4); b < End(a); ++b) elements[b] = true;
}

AI_tdst_Instance *NewInstance(World &w) {
    auto *instance = static_cast<AI_tdst_Instance *>(Zeroed(sizeof(AI_tdst_Instance)));
    instance->pst_Model = w.model;
    w.model->uw_UseCount += 1;
    instance->pc_VarsBuffer = static_cast<uint8_t *>(Zeroed(kVarsSize));
    instance->pc_VarsBufferInit = static_cast<uint8_t *>(Zeroed(kVarsSize));
    std::memcpy(instance->pc_VarsBufferInit, w.model->pst_VarsDesc->pc_InitValues, kVarsSize);
    std::memcpy(instance->pc_VarsBuffer, w.model->pst_VarsDesc->pc_InitValues, kVarsSize);
    AI_ReinitInstance(instance, 1);
    return instance;
}

// Object arrays start with every object word and the two empty ones, in turn.
void FillObjects(World &w, uint8_t *block, bool local) {
    for (const Array &a : kObjectArrays) {
        if (a.local != local) continue;
        for (int32_t i = 0; i < a.elements; ++i)
            std::memcpy(block + a.offset + 4 + 4 * i, &w.objectWords[size_t(i) % w.objectWords.size()], 4);
    }
}

World &Setup() {
    static World *world = [] {
        auto *w = new World;
        AI_InitNodeTables();
        AI_ResetGlobals();
        for (int i = 0; i < 3; ++i) {
            OBJ_tdst_GameObject *object =
                OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
            object->pst_Matrices->T = kVectors[i + 1];
            object->ul_ControlFlags |= 0x100u << i;
            w->objectWords.push_back(Ref32::Of(object).ul_Word);
        }
        w->objectWords.push_back(0);
        w->objectWords.push_back(0xFFFFFFFFu);

        std::memset(w->locals, kGuard, kLocalBytes);
        for (const Array &a : kIntArrays)
            if (a.local) Lay(w->locals, w->localArray, a);
        for (const Array &a : kObjectArrays)
            if (a.local) Lay(w->locals, w->localArray, a);
        FillObjects(*w, w->locals, true);

        w->model = static_cast<AI_tdst_Model *>(Zeroed(sizeof(AI_tdst_Model)));
        w->model->uw_UseCount = 1; // the target's own use
        auto *desc = static_cast<AI_tdst_VarsDesc *>(Zeroed(sizeof(AI_tdst_VarsDesc)));
        desc->ul_Size = kVarsSize;
        desc->pc_InitValues = static_cast<uint8_t *>(Zeroed(kVarsSize));
        std::memset(desc->pc_InitValues, kGuard, kVarsSize);
        const uint32_t variables = std::size(kIntArrays) + std::size(kObjectArrays);
        desc->pst_Descriptors =
            static_cast<AI_tdst_VarDescriptor *>(Zeroed(variables * sizeof(AI_tdst_VarDescriptor)));
        auto describe = [&](const Array &a) {
            if (a.local) return;
            Lay(desc->pc_InitValues, w->varArray, a);
            desc->pst_Descriptors[desc->ul_Count++] = {uint32_t(a.offset), 1u << 30 | uint32_t(a.elements),
                                                       int16_t(AI_IdToRow(kInt)), 0};
        };
        for (const Array &a : kIntArrays) describe(a);
        for (const Array &a : kObjectArrays) describe(a);
        FillObjects(*w, desc->pc_InitValues, false);
        w->model->pst_VarsDesc = desc;
        w->instances[0] = NewInstance(*w);
        w->instances[1] = NewInstance(*w);
        return w;
    }();
    return *world;
}

uint8_t *Block(World &w, const Array &a, int which) {
    return a.local ? AI_gac_LocalStack : w.instances[which]->pc_VarsBuffer;
}

void PushNumber(NodeListBuilder &l, Reader &in) {
    uint8_t pick = in.Byte();
    l.Int(pick < std::size(kEdges) ? kEdges[pick] : int32_t(in.Word()));
}

// An element of the array, pushed as the interpreter's array categories do.
void PushElement(NodeListBuilder &l, const Array &a, int32_t index) {
    l.Int(index);
    if (a.local)
        l.Local(kInt, a.offset, 1);
    else
        l.Var(kInt, a.offset, 1);
}

template <size_t N> void PushArray(NodeListBuilder &l, Reader &in, const Array (&arrays)[N]) {
    uint8_t pick = in.Byte();
    const Array &a = arrays[(pick >> 2) % N];
    if ((pick & 3) == 1)
        PushElement(l, a, (pick & 0x80) ? -1 : a.elements);
    else if ((pick & 3) == 2)
        l.Int(int32_t(in.Word()));
    else
        PushElement(l, a, 0);
}

void PushVector(NodeListBuilder &l, Reader &in) {
    const MATH_tdst_Vector &v = kVectors[in.Byte() % std::size(kVectors)];
    l.Float(v.x).Float(v.y).Float(v.z).Call(6000);
}

void PushFloat(NodeListBuilder &l, Reader &in) {
    uint32_t word = in.Word();
    float f;
    std::memcpy(&f, &word, 4);
    l.Float(f);
}

void AddCall(NodeListBuilder &l, Reader &in) {
    const Op &op = kOps[in.Byte() % std::size(kOps)];
    for (const char *k = op.kinds; *k; ++k) {
        switch (*k) {
        case 'I': PushArray(l, in, kIntArrays); break;
        case 'O': PushArray(l, in, kObjectArrays); break;
        case 'N': PushNumber(l, in); break;
        case 'F': PushFloat(l, in); break;
        case 'V': PushVector(l, in); break;
        default:
            if (in.Byte() & 1)
                PushFloat(l, in);
            else
                PushNumber(l, in);
            break;
        }
    }
    l.Call(op.id);
}

void Run(AI_tdst_Instance *instance, const NodeListBuilder &list) {
    std::vector<datakit::StoredNode> resolved = list.Resolved([](int id) { return AI_IdToRow(id); });
    auto *function = static_cast<AI_tdst_Function *>(Zeroed(sizeof(AI_tdst_Function)));
    const uint32_t bytes = uint32_t(resolved.size() * sizeof(AI_tdst_Node));
    function->pst_Nodes = static_cast<AI_tdst_Node *>(Zeroed(bytes));
    std::memcpy(function->pst_Nodes, resolved.data(), bytes);
    AI_DecodeFunction(function);
    AI_ClearStackCounters();
    AI_gpst_CurrentInstance = AI_gpst_CalledInstance = instance;
    AI_gi_CurrentTrackIndex = 0;
    instance->apst_TrackFunction[0] = function;
    instance->apst_TrackNode[0] = function->pst_Nodes;
    AI_RunFunction(function, &instance->apst_TrackNode[0], 0, 0);
    instance->apst_TrackFunction[0] = nullptr;
    instance->apst_TrackNode[0] = nullptr;
    AI_FreeDecoded(function->pst_Decoded);
    Mem_Free(function->pst_Nodes);
    Mem_Free(function);
}

void Check(bool holds, const char *what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz_script_arrays: %s\n", what);
    std::abort();
}

// Bytes outside the arrays are as snapshot has them.
void CheckGuards(const uint8_t *block, const uint8_t *snapshot, const bool *elements, uint32_t size) {
    for (uint32_t b = 0; b < size; ++b)
        if (!elements[b]) Check(block[b] == snapshot[b], "a byte outside the arrays changed");
}

void CheckState(World &w) {
    for (int which = 0; which < 2; ++which)
        for (const Array &a : kObjectArrays)
            for (int32_t i = 0; i < a.elements; ++i) {
                uint32_t word;
                std::memcpy(&word, Block(w, a, which) + a.offset + 4 + 4 * i, 4);
                bool known = false;
                for (uint32_t object : w.objectWords) known = known || word == object;
                Check(known, "an object array holds a word that names no object");
            }
    const AI_tdst_CurrentBitArray &current = AI_gst_CurrentBitArray;
    if (!current.pul_Words) return;
    bool valid = false;
    for (AI_tdst_Instance *instance : w.instances)
        for (const Array &a : kIntArrays)
            valid = valid || (!a.local && current.pst_Owner == instance &&
                              current.pul_Words == reinterpret_cast<uint32_t *>(instance->pc_VarsBuffer + a.offset + 4) &&
                              current.i_Words == a.elements);
    Check(valid, "the current bit array is not an array of a live instance's variables");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    World &w = Setup();
    std::memcpy(AI_gac_LocalStack, w.locals, kLocalBytes);
    for (AI_tdst_Instance *instance : w.instances)
        std::memcpy(instance->pc_VarsBuffer, w.model->pst_VarsDesc->pc_InitValues, kVarsSize);
    AI_gst_CurrentBitArray = {};
    Reader in(data, size);
    while (in.More()) {
        uint8_t step = in.Byte();
        const int which = (step >> 3) & 1;
        AI_tdst_Instance *&instance = w.instances[which];
        if ((step & 7) == 6) {
            AI_ReinitInstance(instance, 1);
        } else if ((step & 7) == 7) {
            const uint8_t *begin = instance->pc_VarsBuffer;
            AI_FreeInstance(instance, 0);
            const auto *words = reinterpret_cast<const uint8_t *>(AI_gst_CurrentBitArray.pul_Words);
            Check(!words || words < begin || words >= begin + kVarsSize, "the current bit array outlived its instance");
            instance = NewInstance(w);
        } else {
            NodeListBuilder list;
            for (int calls = 1 + (step & 7); calls > 0 && in.More(); --calls) AddCall(list, in);
            uint8_t locals[kLocalBytes], vars[2][kVarsSize];
            std::memcpy(locals, AI_gac_LocalStack, kLocalBytes);
            for (int i = 0; i < 2; ++i) std::memcpy(vars[i], w.instances[i]->pc_VarsBuffer, kVarsSize);
            Run(instance, list);
            CheckGuards(AI_gac_LocalStack, locals, w.localArray, kLocalBytes);
            for (int i = 0; i < 2; ++i) CheckGuards(w.instances[i]->pc_VarsBuffer, vars[i], w.varArray, kVarsSize);
        }
        CheckState(w);
    }
    return 0;
}
