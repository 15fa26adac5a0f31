// The object-position test hook; see object_log.h.
#include "app/object_log.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ai/AIinterp.h"
#include "ai/AIstruct.h"
#include "base/log.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORview.h"
#include "engine/WORld/WORworld.h"
#include "engine/sound/SNDITFstart.h"
#include "engine/world.h"
#include "logic/shared/AIModel.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

namespace {

// Both words serve the parser and the printed lines, so an entry and its output keep the same
// name.
constexpr const char *kListener = "listener";
constexpr const char *kView = "view";

// One entry "KEY[:WORD...]" or "*MODEL[:WORD...]" of length n; false when it is malformed.
bool ParseEntry(const char *text, size_t n, APP_tdst_ObjectLogEntry *out) {
    // The text runs on into the next entry, so the copy supplies the terminator at which strtoul
    // and the character tests stop.
    const std::string entry(text, n);
    // The whole entry must match. "listener:3" is no listener entry, and it then fails as a key
    // because "l" is not a hexadecimal digit.
    out->b_Listener = entry == kListener;
    out->b_View = entry == kView;
    if (out->b_Listener || out->b_View) return true;
    const char *p = entry.c_str();
    char *end = nullptr;
    out->b_Model = *p == '*';
    if (out->b_Model) ++p;
    // strtoul by itself would skip blanks and take a sign, turning "-1" into a huge key. Asking
    // for a digit first refuses both, as well as an empty entry.
    if (!std::isxdigit(static_cast<unsigned char>(*p))) return false;
    const unsigned long key = std::strtoul(p, &end, 16);
    // Where unsigned long has 64 bits, this refuses a longer key instead of cutting it: 100000001
    // would otherwise become key 1.
    if (key > 0xFFFFFFFFul) return false;
    out->ul_Key = uint32_t(key);
    out->aul_Words.clear();
    // Each turn takes one colon and one number and leaves end behind them: "1F:2:10" gives key
    // 0x1F with words 2 and 10.
    while (*end == ':') {
        p = end + 1;
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
        const unsigned long word = std::strtoul(p, &end, 10);
        // The largest word whose byte offset fits 32 bits: 0x3FFFFFFF * 4 is 0xFFFFFFFC.
        // APP_ObjectLogLine multiplies in 32 bits and relies on this.
        if (word > 0x3FFFFFFFul) return false;
        out->aul_Words.push_back(uint32_t(word));
    }
    return *end == '\0';
}

void LogObject(const APP_tdst_ObjectLogEntry &entry, long frame, const OBJ_tdst_GameObject *object) {
    // The position is read from the matrices, so an object without them gets no line.
    if (!object || !object->pst_Matrices) return;
    const AI_tdst_Instance *instance = AI_InstanceOf(object);
    const AI_tdst_VarsDesc *vars = instance && instance->pst_Model ? instance->pst_Model->pst_VarsDesc : nullptr;
    // With no instance, model or variable description the block is null, and each word asked
    // prints as "?" while the position still logs.
    const uint8_t *block = instance && vars ? instance->pc_VarsBuffer : nullptr;
    LOG_Printf("%s", APP_ObjectLogLine(entry, frame, object->ul_Serial, object->pst_Matrices->T, block,
                                       vars ? vars->ul_Size : 0)
                         .c_str());
}

// The key is resolved again on every call, so the entry follows what is loaded in that frame
// rather than at startup.
void LogModelObjects(const APP_tdst_ObjectLogEntry &entry, long frame) {
    const auto *model = Mem_WordTo<const AI_tdst_Model>(AIModel_ResolveKey('*', entry.ul_Key));
    if (!model || !WOR_gpst_ViewWorld) return;
    WOR_ForEachListed(&WOR_gpst_ViewWorld->st_AllWorldObjects, [&](OBJ_tdst_GameObject *object) {
        const AI_tdst_Instance *instance = AI_InstanceOf(object);
        if (instance && instance->pst_Model == model) LogObject(entry, frame, object);
    });
}

} // namespace

// Splits at commas. A trailing comma adds nothing, while an empty entry in the middle, as in
// "A,,B", is refused and logged.
std::vector<APP_tdst_ObjectLogEntry> APP_ParseObjectLog(const char *text) {
    std::vector<APP_tdst_ObjectLogEntry> entries;
    while (text && *text) {
        const char *comma = std::strchr(text, ',');
        const size_t n = comma ? size_t(comma - text) : std::strlen(text);
        // A fresh entry each turn, because ParseEntry may leave a refused one half filled.
        APP_tdst_ObjectLogEntry entry;
        if (ParseEntry(text, n, &entry))
            entries.push_back(std::move(entry));
        else
            LOG_Printf("[OBJ] refused entry '%.*s' (KEY[:WORD...] or *MODEL[:WORD...]: hexadecimal keys, decimal "
                       "words)\n",
                       int(n), text);
        text = comma ? comma + 1 : text + n;
    }
    return entries;
}

// The main loop calls this once before its first frame, so a later change of the variable has no
// effect on that run.
std::vector<APP_tdst_ObjectLogEntry> APP_ObjectLogKeys() { return APP_ParseObjectLog(std::getenv("VANTOR_OBJECT_LOG")); }

std::string APP_ObjectLogLine(const APP_tdst_ObjectLogEntry &entry, long frame, uint32_t serial,
                              const MATH_tdst_Vector &position, const uint8_t *block, uint32_t bytes) {
    // snprintf cuts what does not fit, so a longer format needs a larger buffer. The words are
    // added to a string instead, since their number has no limit.
    char text[128];
    if (entry.b_Listener) {
        std::snprintf(text, sizeof text, "[OBJ] frame %ld %s %.3f %.3f %.3f\n", frame, kListener, position.x,
                      position.y, position.z);
        return text;
    }
    if (entry.b_Model)
        std::snprintf(text, sizeof text, "[OBJ] frame %ld *0x%08X#%u %.3f %.3f %.3f", frame, entry.ul_Key, serial,
                      position.x, position.y, position.z);
    else
        std::snprintf(text, sizeof text, "[OBJ] frame %ld 0x%08X %.3f %.3f %.3f", frame, entry.ul_Key, position.x,
                      position.y, position.z);
    std::string line = text;
    for (uint32_t word : entry.aul_Words) {
        // Word 2 needs (2 + 1) * 4 = 12 bytes. The sum is done in 64 bits because for word
        // 0x3FFFFFFF it is 0x100000000, which in 32 bits would wrap to 0 and pass the test.
        if (block && (uint64_t(word) + 1) * 4 <= bytes) {
            int32_t value;
            // Copying the bytes puts no demand on the block's alignment.
            std::memcpy(&value, block + word * 4, 4);
            std::snprintf(text, sizeof text, " w%u=%d", word, value);
        } else {
            std::snprintf(text, sizeof text, " w%u=?", word);
        }
        line += text;
    }
    return line + "\n";
}

std::string APP_ObjectLogViewLine(long frame, const MATH_tdst_Matrix &camera, float fov) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "[OBJ] frame %ld %s %.3f %.3f %.3f fov %.4f axes %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n",
                  frame, kView, camera.T.x, camera.T.y, camera.T.z, fov, camera.Ix, camera.Iy, camera.Iz, camera.Jx,
                  camera.Jy, camera.Jz, camera.Kx, camera.Ky, camera.Kz);
    return text;
}

void APP_LogObjects(const std::vector<APP_tdst_ObjectLogEntry> &entries, long frame) {
    for (const APP_tdst_ObjectLogEntry &entry : entries) {
        if (entry.b_View) {
            const WOR_tdst_World *world = WOR_gpst_ViewWorld;
            // pst_View[0] exists only when the world has views, and its f_Ratio is what the line
            // prints as the field of view.
            if (world && world->ul_NbViews > 0)
                LOG_Printf("%s", APP_ObjectLogViewLine(frame, world->pst_View[0].st_CameraMatrix,
                                                       world->pst_View[0].f_Ratio)
                                     .c_str());
            continue;
        }
        if (entry.b_Listener) {
            if (const CSoundListener *listener = CSoundListener::GetInstance()) {
                MATH_tdst_Vector at;
                // Only the address of x is passed, so this relies on x, y and z lying next to each
                // other as three floats.
                listener->GetPosition(&at.x);
                LOG_Printf("%s", APP_ObjectLogLine(entry, frame, 0, at, nullptr, 0).c_str());
            }
            continue;
        }
        if (entry.b_Model) {
            LogModelObjects(entry, frame);
            continue;
        }
        uint32_t position = BIG_FindKeyIndex(entry.ul_Key);
        // Both 0xFFFFFFFF and the key handed back unchanged are taken as not found, and the entry
        // is skipped for this frame.
        if (position == 0xFFFFFFFF || position == entry.ul_Key) continue;
        // The cast holds only because the lookup is given the game object callback. A null result
        // is dropped by LogObject.
        LogObject(entry, frame,
                  static_cast<OBJ_tdst_GameObject *>(LOA_FindAddressLoadedBy(position, OBJ_ul_GameObjectCallback)));
    }
}
