// Test hook: VANTOR_OBJECT_LOG=ENTRY[,ENTRY...] (off unless set), an entry
// KEY[:WORD...] with a hexadecimal object key and decimal word numbers of
// that object's script block, writes each named object's position to
// "QOR.LOG" every frame as "[OBJ] frame N 0xKEY X Y Z", followed by " wN=V"
// for each word asked (V the word as a signed integer, "?" past the block or
// without one); an object not loaded is skipped. An entry *MODEL[:WORD...]
// names a script model by its hexadecimal key instead: every live object of
// the view world running that model gets its line, named "*0xMODEL#ID" with
// ID the object's creation serial, which it keeps while it lives and no later
// object shares, so objects spawned at run time can be told apart. The entry
// "listener" logs where the sound renderer hears from, the sound listener's
// position, as "[OBJ] frame N listener X Y Z" (nothing while sound has no
// listener). The entry "view" logs the camera view 0 draws from, its matrix
// and field of view, as "[OBJ] frame N view X Y Z fov F axes IX IY IZ JX JY
// JZ KX KY KZ" (nothing without a view world). A malformed entry is refused
// with a logged line naming it; the other entries still log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MATH_tdst_Matrix;
struct MATH_tdst_Vector;

struct APP_tdst_ObjectLogEntry {
    uint32_t ul_Key = 0; // an object's, or a model's when b_Model; unused for the listener and the view
    std::vector<uint32_t> aul_Words;
    bool b_Model = false;
    bool b_Listener = false;
    bool b_View = false;
};

// The entries of the hook's text (null: none), refusals logged.
std::vector<APP_tdst_ObjectLogEntry> APP_ParseObjectLog(const char *text);
// The entries the environment names; empty when the hook is off or names none.
std::vector<APP_tdst_ObjectLogEntry> APP_ObjectLogKeys();
// One object's line (with its newline); serial names the object of a model
// entry (unused for an object entry); block holds bytes bytes of its script
// variables (null: none). The listener's line has its position only.
std::string APP_ObjectLogLine(const APP_tdst_ObjectLogEntry &entry, long frame, uint32_t serial,
                              const MATH_tdst_Vector &position, const uint8_t *block, uint32_t bytes);
// View 0's line: its camera matrix and field of view (radians).
std::string APP_ObjectLogViewLine(long frame, const MATH_tdst_Matrix &camera, float fov);
void APP_LogObjects(const std::vector<APP_tdst_ObjectLogEntry> &entries, long frame);
