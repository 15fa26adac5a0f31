// The field rows of the node tables: field nodes are not built yet, so each
// row logs once and leaves the track, like a built-in that is not available.
#include "ai/AItables.h"
#include "base/log.h"

AI_tdst_Node *AI_Field_NotAvailable(AI_tdst_Node *) {
    static bool s_logged;
    if (!s_logged) LOG_Printf("field nodes not available\n");
    s_logged = true;
    return AI_Code(AI_C_Code_LeaveTrack);
}
