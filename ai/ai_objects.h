// What game objects call in the script engine: their script instance, their
// callbacks, delayed messages and the engine's object lists.
#pragma once

struct OBJ_tdst_GameObject;
struct AI_tdst_Instance;
struct AI_tdst_Model;
struct AI_tdst_VarsDesc;
struct AI_tdst_Function;

// Callback kinds a model's data names: activation (the kind-5 one runs just
// before the kind-4 one), removal from the world, a rewind-playback frame
// (after the object's instance ran) and the unload of an activated object's
// world.
constexpr int AI_C_Callback_Activate = 4;
constexpr int AI_C_Callback_PreActivate = 5;
constexpr int AI_C_Callback_Remove = 6;
constexpr int AI_C_Callback_Rewind = 7;
constexpr int AI_C_Callback_Unload = 8;

// Releases an instance, and its model at the last use; with yield the world
// loader may take its time slice between the steps.
void AI_FreeInstance(AI_tdst_Instance *instance, int yield);
void AI_FreeModel(AI_tdst_Model *model, int yield);
// Frees the description, giving back its uses of its track and callback functions.
void AI_FreeVarsDesc(AI_tdst_VarsDesc *desc);
// A function's use count counts the model slots and variable descriptions
// holding it: the last release frees it (and drops it from the key loader).
void AI_RetainFunction(AI_tdst_Function *function);
void AI_ReleaseFunction(AI_tdst_Function *function);
// Gives the destination object a copy of the source object's instance, reset
// to the source's initial values.
void AI_CopyInstance(OBJ_tdst_GameObject *source, OBJ_tdst_GameObject *destination);
// Restarts the tracks (not for the world-level instance) and resets the
// variables; the world-level instance resets only its flagged variables unless forced.
void AI_ReinitInstance(AI_tdst_Instance *instance, int force);
// The instance (of an object detached from the current world) lets go of its
// factory record; the record stays in the key map.
void AI_DetachInstance(void *instance);
// Name map: AI_InstancePostLoad = AI_BindInstance.
// Binds a loaded object's instance, once after its world is loaded: prepares
// it (AI_PrepareInstance) and answers true when it serves its model. An
// instance whose model was refused, whose model's variable file was refused,
// or whose block is smaller than its model's compiled functions read
// (AI_ModelBlockWords) is taken from the object with a log line, to be freed
// by AI_FreeUnboundInstances, and the object keeps none: the model query answers
// no and the lookups of the compiled models answer none for it, so their
// "no object" guards apply and no procedure reads the block.
bool AI_BindInstance(OBJ_tdst_GameObject *object);
// Frees the instances binding took from their objects: called once a pass
// has bound every object it loaded (and by the world close and the frame,
// for any pass that did not).
void AI_FreeUnboundInstances();
// A new object made at the address of one destroyed this frame is not that object.
void AI_ForgetDestroyed(const OBJ_tdst_GameObject *object);
