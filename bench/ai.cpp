// bench_ai: three workloads in the script interpreter (node lists made with
// the data kit's builder, run as one track function) and in Lua 5.4:
// a 10^6-step integer loop with compare-and-jump, a 10^6-step vector
// add-and-scale loop, and 10^5 calls of a two-parameter script-defined
// function. Each side checks its own result.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.hpp>
#include <lua5.4/lualib.h>

#include "ai/AIdecode.h"
#include "ai/AIinterp.h"
#include "ai/AIrun.h"
#include "ai/AItables.h"
#include "base/memory/allocator.h"
#include "support/ratio.h"
#include "tools/datakit/nodelist_builder.h"

namespace {

using datakit::NodeListBuilder;
// The type numbers passed to Local; every local in these scripts is one or the other, at a byte
// offset chosen by hand.
constexpr int16_t kInt = 33, kVector = 37;
constexpr int32_t kLoopSteps = 1000000;
constexpr int32_t kCalls = 100000;

// Keywords.
constexpr int16_t kAssign = 2200, kIncrement = 2203, kAdd = 2216, kLess = 2213, kJumpIfNonZero = 2305;
constexpr int16_t kVecAssign = 2400, kVecAdd = 2406, kVecScale = 2407, kParamPush = 2102, kParamTake = 2103;

// Copies the resolved nodes out of a vector that dies on return into a block from the default
// allocator, so the returned list stays valid for all later runs. The raw copy needs StoredNode
// and AI_tdst_Node to agree in size and layout. Build initialises the node tables before the first
// call.
AI_tdst_Node *Resolve(const NodeListBuilder &list) {
    std::vector<datakit::StoredNode> nodes = list.Resolved([](int id) { return AI_IdToRow(id); });
    auto *out = static_cast<AI_tdst_Node *>(
        Allocator::Allocate(Mem_GetDefaultAllocator(), uint32_t(nodes.size() * sizeof(AI_tdst_Node))));
    std::memcpy(out, nodes.data(), nodes.size() * sizeof(AI_tdst_Node));
    return out;
}

// i = 0; do { body; i++ } while (i < steps): local i at byte 0.
NodeListBuilder Loop(int32_t steps, void (*body)(NodeListBuilder &)) {
    NodeListBuilder list;
    // Operands come before their keyword: destination, value, then the assignment.
    list.Local(kInt, 0).Int(0).Keyword(kAssign);
    // Marked after i is set to 0, so that the jump repeats the body and the increment but not the
    // reset.
    size_t top = list.Here();
    body(list);
    list.Local(kInt, 0).Keyword(kIncrement);
    // With steps = 1000000 the body sees i from 0 to 999999, and the loop leaves i at 1000000, the
    // value OursIntLoop checks.
    list.Local(kInt, 0).Int(steps).Keyword(kLess).JumpTo(kJumpIfNonZero, top);
    return list;
}

// A decoded function with the node position handed to the interpreter by address.
struct Script {
    AI_tdst_Function function{};
    AI_tdst_Node *position = nullptr;
};

Script g_intLoop, g_vectorLoop, g_calls;
AI_tdst_DynAIFunction g_add;

// Functions are decoded after resolution, as the loader does.
void Prepare(Script &script, const NodeListBuilder &list) {
    script.function.pst_Nodes = Resolve(list);
    AI_DecodeFunction(&script.function);
}

// The offset counts bytes, not slots. Reading after RunScript has returned relies on the locals
// keeping their bytes until the next run.
int32_t LocalInt(uint32_t offset) {
    int32_t v;
    std::memcpy(&v, AI_gac_LocalStack + offset, 4);
    return v;
}

// Both the stack level and the position are reset, so each benchmark iteration starts at the first
// node and not where the last one left off.
void RunScript(Script &script) {
    AI_gi_StackLevel = 0;
    script.position = script.function.pst_Nodes;
    AI_RunFunction(&script.function, &script.position, 0, 0);
}

void Build() {
    // Must precede the Prepare calls, which look up node ids and decode lists.
    AI_InitNodeTables();
    // With an empty body only the increment, compare and jump are left to measure.
    Prepare(g_intLoop, Loop(kLoopSteps, [](NodeListBuilder &) {}));
    // v (byte 16) = (v + w (byte 32)) * 0.5
    Prepare(g_vectorLoop, Loop(kLoopSteps, [](NodeListBuilder &l) {
                // The first Local is the destination, which waits for the final kVecAssign; the
                // next two are the operands of kVecAdd.
                l.Local(kVector, 16).Local(kVector, 16).Local(kVector, 32).Keyword(kVecAdd);
                l.Float(0.5f).Keyword(kVecScale).Keyword(kVecAssign);
            }));
    // add(a, b): takes a and b from the parameter stack, pushes a + b.
    NodeListBuilder add;
    add.BodyStart();
    // The caller pushes i and then 3, so the last argument comes off the stack first: byte 4
    // receives 3 and byte 0 receives i.
    add.Local(kInt, 4).Keyword(kParamTake).Keyword(kAssign);
    add.Local(kInt, 0).Keyword(kParamTake).Keyword(kAssign);
    add.Local(kInt, 0).Local(kInt, 4).Keyword(kAdd).Keyword(kParamPush);
    add.BodyEnd();
    g_add.pst_Nodes = Resolve(add);
    AI_DecodeList(g_add.pst_Nodes);
    // CallFunction(0) refers to entry 0 of this one-entry table, so g_add has to be in place
    // before g_calls runs.
    AI_gpast_DynAIFunctionTT = &g_add;
    AI_gi_DynAIFunctionCount = 1;
    // sum (byte 8) = add(i, 3) for every step.
    Prepare(g_calls, Loop(kCalls, [](NodeListBuilder &l) {
                // Both arguments are pushed between the call node and the end of arguments; the
                // result comes back on the same parameter stack and is taken into byte 8, clear of
                // i at byte 0.
                l.CallFunction(0).Local(kInt, 0).Keyword(kParamPush).Int(3).Keyword(kParamPush).EndOfArguments();
                l.Local(kInt, 8).Keyword(kParamTake).Keyword(kAssign);
            }));
}

void OursIntLoop(benchmark::State &state) {
    for (auto _ : state) RunScript(g_intLoop);
    if (LocalInt(0) != kLoopSteps) state.SkipWithError("the script loop did not count to its end");
}

void OursVectorLoop(benchmark::State &state) {
    const float w[3] = {1, 2, 3};
    for (auto _ : state) {
        // Each run starts again from zero. Halving v + w moves v towards w: z goes 0, 1.5, 2.25,
        // 2.625 and so on to 3, which the check below expects.
        std::memset(AI_gac_LocalStack + 16, 0, 12);
        std::memcpy(AI_gac_LocalStack + 32, w, 12);
        RunScript(g_vectorLoop);
    }
    float v[3];
    std::memcpy(v, AI_gac_LocalStack + 16, 12);
    if (v[2] < 2.99f || v[2] > 3.01f) state.SkipWithError("the script vector did not converge");
}

void OursCalls(benchmark::State &state) {
    for (auto _ : state) RunScript(g_calls);
    // The last call has i = 99999, so the expected value is 99999 + 3 = 100002; sum is overwritten
    // at each step, not accumulated.
    if (LocalInt(8) != kCalls - 1 + 3) state.SkipWithError("the script calls gave a wrong sum");
}

lua_State *g_lua;

// The loops test at the bottom, as the script lists do. The three entry functions are globals so
// that CallLua can find them by name, while add is local and is reached without a global lookup.
const char *kLuaCode = R"(
function int_loop(n)
  local i = 0
  repeat i = i + 1 until not (i < n)
  return i
end
function vector_loop(n)
  local v = {x = 0.0, y = 0.0, z = 0.0}
  local w = {x = 1.0, y = 2.0, z = 3.0}
  local i = 0
  repeat
    v.x = (v.x + w.x) * 0.5; v.y = (v.y + w.y) * 0.5; v.z = (v.z + w.z) * 0.5
    i = i + 1
  until not (i < n)
  return v.z
end
local function add(a, b) return a + b end
function calls(n)
  local sum = 0
  local i = 0
  repeat sum = add(i, 3); i = i + 1 until not (i < n)
  return sum
end
)";

// Pushes the function and one argument, and pops the single result, so the Lua stack is level
// again after each iteration. Counts of this size are exact in a double, which lets the callers
// compare with !=.
double CallLua(const char *name, int n) {
    lua_getglobal(g_lua, name);
    lua_pushinteger(g_lua, n);
    lua_call(g_lua, 1, 1);
    double result = lua_tonumber(g_lua, -1);
    lua_pop(g_lua, 1);
    return result;
}

void LuaIntLoop(benchmark::State &state) {
    double result = 0;
    for (auto _ : state) result = CallLua("int_loop", kLoopSteps);
    if (result != kLoopSteps) state.SkipWithError("the Lua loop did not count to its end");
}

void LuaVectorLoop(benchmark::State &state) {
    double result = 0;
    for (auto _ : state) result = CallLua("vector_loop", kLoopSteps);
    if (result < 2.99 || result > 3.01) state.SkipWithError("the Lua vector did not converge");
}

void LuaCalls(benchmark::State &state) {
    double result = 0;
    for (auto _ : state) result = CallLua("calls", kCalls);
    if (result != kCalls - 1 + 3) state.SkipWithError("the Lua calls gave a wrong sum");
}

} // namespace

int main(int argc, char **argv) {
    Build();
    g_lua = luaL_newstate();
    luaL_openlibs(g_lua);
    // Running the chunk defines the three global functions, so it has to succeed before any Lua
    // benchmark starts.
    if (luaL_dostring(g_lua, kLuaCode) != LUA_OK) {
        std::fprintf(stderr, "Lua: %s\n", lua_tostring(g_lua, -1));
        return 1;
    }
    bench::RunFastestPairs(argc, argv,
                           {{"int loop vs lua", {"ours int loop", OursIntLoop}, {"lua int loop", LuaIntLoop}},
                            {"vector loop vs lua", {"ours vector loop", OursVectorLoop}, {"lua vector loop", LuaVectorLoop}},
                            {"calls vs lua", {"ours calls", OursCalls}, {"lua calls", LuaCalls}}},
                           9, 0.1, benchmark::kMillisecond);
    lua_close(g_lua);
    return 0;
}
