// Loading of script files through the key loader: instance files name a model
// and the instance's stored variables, a model file lists its variable file,
// function files and translation tables. Node lists and reference variables
// are resolved once, when the first instance of a model is prepared.
//
// Every count, offset, shape, type, category and ID is checked against the
// file and the node-kind tables: a bad file is refused with a logged line
// ("AI: ..."), its reference stays null and loading goes on. A node list that
// fails resolution is cut to its end node, so its function does nothing.
// Main thread, or the loader thread while it holds control.
//
// Every owner of a variable description (a model, an instance's own values)
// loads its own copy, unrecorded in the key loader, so two owners naming one
// ".ova" never free it twice. A function's use count counts the model slots
// and the variable-description slots holding it (the key loader hands a loaded
// function to later keys without calling its loader, so the slot's store
// counts it); an instance copy retains its own description's functions, and
// the last AI_ReleaseFunction frees a function. Keys that loading requires (an
// instance's model and variables, a model's functions and variables, a
// variable file's track and callback functions) are looked up first: a file
// naming one the archive lacks is refused with a logged line instead of
// stopping the key loader; a model with two variable files is refused. A jump
// keyword of a node list must land inside the list (its end node included),
// else the list is cut to nothing.
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"

// Name map: AI_LoadInstanceByKey = AI_ul_CallbackLoadInstance.
// Loader callbacks: archive position in, new record out (null when refused).
void *AI_ul_CallbackLoadInstance(uint32_t position);
void *AI_LoadModelFiles(uint32_t position);
void *AI_ul_CallbackLoadVars(uint32_t position);
void *AI_ul_CallbackLoadFunction(uint32_t position);
void *AI_ul_CallbackLoadTranslation(uint32_t position);

void AI_PrepareInstance(AI_tdst_Instance *instance);
// The words of the block its model's compiled functions read: the largest
// of their lists' words (AIcompiled.h), 0 when none has a layout.
uint32_t AI_ModelBlockWords(const AI_tdst_Model *model);
void AI_ResolveModelNodes(AI_tdst_Model *model);
// Resolves one node list; the function index names the function whose string
// data the string constants point into (-1: none).
void AI_ResolveNodes(AI_tdst_Node *first, AI_tdst_Model *model, int32_t functionIndex);
void AI_ResolveVarReferences(uint8_t *block, AI_tdst_VarDescriptor *descriptors, uint32_t count, int rawIds);
void AI_InitInstanceVars(AI_tdst_Instance *instance);
void AI_MergeInstanceVars(AI_tdst_Instance *instance);
