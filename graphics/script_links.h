// What the renderer asks of the script engine above it: an object's script
// callback in the middle of a draw (the display callback, kind 0, may remove
// the object from the draw) and the two main actors, whose lights blend and
// whose reference block lights objects without one. The script engine fills
// GFX_gst_ScriptLinks with the program's statics (ai/ai_engine_links.cpp);
// until then no callback runs and no main actor is loaded. Main thread.
#pragma once

struct OBJ_tdst_GameObject;

struct GFX_tdst_ScriptLinks {
    int (*pfni_RunCallback)(OBJ_tdst_GameObject *object, int kind);
    OBJ_tdst_GameObject **ppst_MainActors; // [2]
};
extern GFX_tdst_ScriptLinks GFX_gst_ScriptLinks;
