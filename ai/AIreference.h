// Reference resolution: stored archive keys and sound ids become run-time
// addresses and handles, for loaded nodes and variables and for the references
// native functions keep. The reference types are the type IDs 39 ('''), 40
// ('(' game object), 42 ('*'), 43 ('+') and 47 ('/' sound id).
//
// A key the archive lacks comes back unchanged and a file not loaded gives
// 0xFFFFFFFF: native callers test for those values. Main thread.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_Instance;

constexpr uint32_t AI_C_RefNotLoaded = 0xFFFFFFFF;

uint32_t AI_ResolveReference(char type, uint32_t value);
// AI_ResolveReference for the reference types, else the value unchanged.
uint32_t AI_ResolveIfReference(char type, uint32_t value);
int AI_IsReferenceType(int type);
// 1 for the node categories whose w_Param is not an ID of a table.
int AI_IsRawParamCategory(int category);

// An object argument of a native procedure: 1 and 2 stand for the main actors.
OBJ_tdst_GameObject *AI_ObjectFromReference(OBJ_tdst_GameObject *object);

// The context of a native procedure: saves the current and called instance
// and object, points all four at the object and its instance, and restores
// them when it leaves scope.
class ContextScope {
public:
    explicit ContextScope(OBJ_tdst_GameObject *object);
    ~ContextScope();
    ContextScope(const ContextScope &) = delete;
    ContextScope &operator=(const ContextScope &) = delete;

private:
    AI_tdst_Instance *m_currentInstance;
    AI_tdst_Instance *m_calledInstance;
    OBJ_tdst_GameObject *m_currentObject;
    OBJ_tdst_GameObject *m_calledObject;
};
