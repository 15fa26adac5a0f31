// What every compiled model shares: object reference codes, the instance a
// reference names, vector equality, the track results and the resume word,
// the per-function cache of archive keys and foreign-variable addresses, and
// the traces models emit.
//
// A reference code is a 32-bit word: 0 none, 1 and 2 the objects of entries 0
// and 1 of the global object table (mapped at each use, so a change of the
// table takes effect at once), any other value the game object's word, or the
// world-level script instance itself where an instance is wanted.
//
// Tracks take no arguments and work on the interpreter's current instance and
// object; procedures take their object first and run under their model's
// Slots::Procedure (a ContextScope that the checked builds check, Slots.h).
// The helpers check nothing: a reference that names no loaded object is the
// caller's error; the checked builds end the game on a foreign word past its
// owner's block. Main thread.
//
// A model's variable layout is a table (<Model>.layout: name, first-element
// word, kind i32/f32/ref/vec/msg, extents, header words (hdr=0 for a table
// stored without them), defaults (one value for all or one per element;
// three numbers a vector; none for a message), alias); tools/layoutgen, run
// by the build, writes <Model>Layout.h (slot constants, the typed accessors
// of Slots<Model>, Defaults() with the arrays' header words) and a layout
// test per model (no unintended overlap, declared aliases, extents as
// accessed). Element (i, j) lies at i + j x extent0 past the header words.
// Debug and sanitizer builds check every slot access, array index and
// procedure entry against the block and the layout (Slots.h). The Global
// layout puts the press times' first element at byte 284 ([pad][button], the
// button fastest), the first stick's length per pad at byte 656 and
// mi_InputWait at byte 480, where the hero reads them. Tracks keep archive
// keys in a RefCache, refreshed when ENG_gul_ReferenceGeneration changes; a
// waiting track sets TrackCtx::Suspend(1) and returns 0. Registration lists
// are added at start by LOGIC_RegisterModels.
//
// Tests run the models in tests/support/script_world.h: the real engine in
// memory, objects of several models each with its own block size, a
// fixed-step clock, the input masks, scripted sticks and pad 1 through the
// input layer's test pads (INO_gpst_ScriptedPads), a seed for the random
// generator, maps in temporary archives, injected messages and the stub
// recorders. A map key is the archive key of a world list or of a world: the
// map change loads it with the world-list built-in (AI_EvalFunc_WORListLoad_C;
// a world file expanded as a list stands for itself alone), activates world 0
// and resets the worlds. The debug chords are buttons 4 and 5 held with 0, 1
// or 2 pressed; the hero's timer word the third sets is its mf_DebugTimer.
#pragma once

#include <array>
#include <cstdint>

#include "ai/AIinterp.h"
#include "ai/AIreference.h"
#include "ai/AIstruct.h"
#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// The instance the running track or procedure works on.
inline AI_tdst_Instance *Self() { return AI_gpst_CurrentInstance; }

// The object a reference code names (1 and 2 through the global object table; 0 stays 0).
OBJ_tdst_GameObject *AIModel_ResolveRef(uint32_t ref);
// The script instance a reference names: the world-level instance when the
// code is that instance, else the instance of the object it resolves to.
// Debug and sanitizer builds refuse 0 with a script error and give null.
AI_tdst_Instance *AIModel_GetRefInstance(uint32_t ref);
// 1 when a - b is zero (either sign) in single precision for x, y and z; a
// NaN component is never equal.
int AIModel_VecEqual(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b);
// The word of an object for a reference variable.
uint32_t AIModel_Ref(const OBJ_tdst_GameObject *object);
// Sparse lists of object words (listeners, watchers, keyed objects): an
// entry is free when it designates no object (0, or a main-actor code whose
// actor is absent); entries match by the object they designate. entry(j)
// gives the word of entry j. The entry holding the object, or -1:
template <typename Entry> int32_t AIModel_RefListFind(Entry entry, int32_t count, uint32_t object) {
    OBJ_tdst_GameObject *wanted = AIModel_ResolveRef(object);
    for (int32_t j = 0; j < count && wanted; ++j)
        if (AIModel_ResolveRef(entry(j)) == wanted) return j;
    return -1;
}
// The first free entry, or -1.
template <typename Entry> int32_t AIModel_RefListFree(Entry entry, int32_t count) {
    for (int32_t j = 0; j < count; ++j)
        if (!AIModel_ResolveRef(entry(j))) return j;
    return -1;
}
// Adds the object unless an entry holds it; nothing when the list is full.
template <typename Entry> void AIModel_RefListAdd(Entry entry, int32_t count, uint32_t object) {
    if (AIModel_RefListFind(entry, count, object) >= 0) return;
    if (const int32_t j = AIModel_RefListFree(entry, count); j >= 0) entry(j) = object;
}
// Clears the first entry holding the object.
template <typename Entry> void AIModel_RefListRemove(Entry entry, int32_t count, uint32_t object) {
    if (const int32_t j = AIModel_RefListFind(entry, count, object); j >= 0) entry(j) = 0;
}

// The integer a float word used as a switch stands for: the nearest, halves
// to the even neighbour, as a script compares an integer with a float or
// stores a float in an integer (0.5 is 0, 1.5 and 2.5 are 2). A model that
// compares such a word with a switch value compares this.
int32_t AIModel_FloatSwitch(float word);

// Logs a model's trace line ("Global->..." and the like) and counts it.
void AIModel_Trace(const char *text);
extern uint32_t AIModel_gul_TraceCount;
// The last trace emitted, for the test world's recorder.
const char *AIModel_LastTrace();

// Name map: AIModel_fn_ReturnFalse = the 0 written in place: the hero's priority in GetActorPriority,
// the antagonist's and his doubles' answer in ActorModel_fn_Dispatch5, a double's engagement word
// (MorrakBoss.cpp).

// The script-function key of a row of the compiled-function table that no
// stated key names.
constexpr uint32_t AIModel_RowKey(int32_t row) { return 0xBB000100u + uint32_t(row); }

// Track results: done for this frame; stop the world's script pass for this
// frame (a world change was started); suspended with the resume word set.
constexpr int AIModel_C_TrackDone = AI_C_Native_Done;
constexpr int AIModel_C_TrackStopPass = 3;
constexpr int AIModel_C_TrackSuspended = 0;
constexpr int32_t AIModel_C_NoResume = -1;

// The resume word of the running track: the track's node slot. A track that
// must resume where it stopped sets a small marker and returns 0; any other
// result makes the interpreter reset the slot, so Marker() reads -1 except
// on the run right after such a stop.
struct TrackCtx {
    static int32_t Marker();
    // Sets the marker and gives the result that keeps it.
    static int Suspend(int32_t marker);
};

// A key a compiled function uses: the reference type (40 object, 39 script
// function, 42 model, 47 sound event) and the archive key.
struct AIModel_tdst_Key {
    char c_Type;
    uint32_t ul_Key;
};
// A word of another model's block: the row of its object key in the key list
// and the word index.
struct AIModel_tdst_Foreign {
    int32_t i_KeyRow;
    uint32_t ul_Word;
};

// Keys resolved since start, for the tests of the once-per-generation rule.
extern uint32_t AIModel_gul_KeysResolved;

// The reference generation: it changes at every world reset, list load and merge.
uint32_t AIModel_Generation();
// One key's value: a bound well-known word, else the archive's; 0 when the
// key names nothing loaded (codes 1 and 2 of type 40 stay), and for an
// object that carries a script but was left without its instance at binding
// (its block could not serve its model: the manager lookups answer none).
uint32_t AIModel_ResolveKey(char type, uint32_t key);
// Resolves every key in order and computes every foreign address (null when
// its object is missing or has no instance).
void AIModel_ResolveKeys(const AIModel_tdst_Key *keys, int32_t count, uint32_t *values,
                         const AIModel_tdst_Foreign *foreign, int32_t foreignCount, uint32_t **addresses);

// One function's cache: refreshed on its first use after every change of
// the reference generation, then read without resolving.
template <int Keys, int Foreign = 0> class RefCache {
public:
    constexpr RefCache(const std::array<AIModel_tdst_Key, Keys> &keys,
                       const std::array<AIModel_tdst_Foreign, Foreign> &foreign = {})
        : m_keys(keys), m_foreign(foreign) {}

    // Call at the function's entry.
    void Refresh() {
        if (m_valid && m_generation == AIModel_Generation()) return;
        AIModel_ResolveKeys(m_keys.data(), Keys, m_values.data(), m_foreign.data(), Foreign, m_addresses.data());
        m_generation = AIModel_Generation();
        m_valid = true;
    }
    uint32_t Value(int row) const { return m_values[row]; }
    OBJ_tdst_GameObject *Object(int row) const { return AIModel_ResolveRef(m_values[row]); }
    AI_tdst_Function *Function(int row) const { return Mem_WordTo<AI_tdst_Function>(m_values[row]); }
    // The cached address of a foreign word, or null.
    template <typename T = int32_t> T *Var(int foreign) const { return reinterpret_cast<T *>(m_addresses[foreign]); }

private:
    std::array<AIModel_tdst_Key, Keys> m_keys;
    std::array<AIModel_tdst_Foreign, Foreign> m_foreign;
    std::array<uint32_t, Keys> m_values{};
    std::array<uint32_t *, Foreign> m_addresses{};
    uint32_t m_generation = 0;
    bool m_valid = false;
};

// A script array of a compiled function's own, for the built-ins that write
// lists into script arrays only (their room comes from the array's length
// word): one length word and the elements, in the interpreter's local stack
// past the running frame and past any such array still alive. Elements() is
// null when the local stack has no room (the built-ins then write nothing).
class AIModel_LocalArray {
public:
    explicit AIModel_LocalArray(int32_t length);
    ~AIModel_LocalArray();
    AIModel_LocalArray(const AIModel_LocalArray &) = delete;
    AIModel_LocalArray &operator=(const AIModel_LocalArray &) = delete;
    uint32_t *Elements() const { return m_elements; }

private:
    uint32_t m_previousTop;
    uint32_t *m_elements = nullptr;
};

// The instance's current variables become those a world reset puts back, so
// state that must outlive the reset (the level flow's) survives it.
void AIModel_KeepThroughReset(AI_tdst_Instance *instance);

// The message sink: drops every message of the current object; 1000.
int AIModel_MessageSinkTrack();
// Rows of the four models that bind the sink.
void AIModel_RegisterShared();
