/*
 * Turns stored archive keys and sound ids into the 32-bit words scripts hold, and sets the script
 * context for native procedures. A key goes to an archive position, then to the address of the
 * loaded file, then to a word; type 47 goes to the sound library instead. ContextScope swaps the
 * four shared context globals, so scopes must end in the reverse order they began.
 */
#include "ai/AIreference.h"

#include "ai/AIinterp.h"
#include "ai/ai.h"
#include "base/memory/address32.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sound/library/SNDproject.h"
#include "sound/sound_interface.h"

namespace {

constexpr uint32_t kSoundIdMark = 0xF0000000;

// A marked editor id becomes the id itself while ids are kept, else its event's word.
uint32_t ResolveSoundId(uint32_t value) {
    if (!SNDITF_SoundOn || SNDITF_SoundDisabled) return value;
    // Must come before the mark test: 0xFFFFFFFF has the four mark bits set too and would pass for
    // editor id 0x0FFFFFFF.
    if (value == 0xFFFFFFFF) return 0;
    // All four top bits must be set: 0xF0000012 gives editor id 0x12, while 0x70000012 comes back
    // unchanged.
    if ((value & kSoundIdMark) != kSoundIdMark) return value;
    const uint32_t editorId = value & ~kSoundIdMark;
    if (SNDITF_EditorIdsInUse) return editorId;
    const SoundEvent *event = SND_fn_hGetSoundEventHandleFromEditorId(editorId);
    return event ? Mem_PtrToWord(event) : value;
}

} // namespace

uint32_t AI_ResolveReference(char type, uint32_t value) {
    if (value == 0) return 0;
    // Main actor codes are not archive keys; they stay as codes until the object is used.
    if (type == '(' && value <= 2) return value;
    if (type == '/') return ResolveSoundId(value);
    uint32_t position = BIG_FindKeyPosition(value);
    if (position == 0xFFFFFFFF) return value;
    void *address = LOA_FindAddress(position);
    return address ? Mem_PtrToWord(address) : AI_C_RefNotLoaded;
}

int AI_IsReferenceType(int type) {
    return type == 39 || type == 40 || type == 42 || type == 43 || type == 47;
}

uint32_t AI_ResolveIfReference(char type, uint32_t value) {
    return AI_IsReferenceType(type) ? AI_ResolveReference(type, value) : value;
}

int AI_IsRawParamCategory(int category) {
    switch (category) {
    case 16: case 17: case 18: case 24: case 27: case 28: case 29: return 1;
    default: return 0;
    }
}

OBJ_tdst_GameObject *AI_ObjectFromReference(OBJ_tdst_GameObject *object) {
    uintptr_t value = reinterpret_cast<uintptr_t>(object);
    return value == 1 || value == 2 ? AI_gpst_MainActors[value - 1] : object;
}

ContextScope::ContextScope(OBJ_tdst_GameObject *object)
    : m_currentInstance(AI_gpst_CurrentInstance), m_calledInstance(AI_gpst_CalledInstance),
      m_currentObject(AI_gpst_CurrentGameObject), m_calledObject(AI_gpst_CalledGameObject) {
    // Codes 1 and 2 must become real objects before AI_InstanceOf receives the pointer.
    object = AI_ObjectFromReference(object);
    AI_gpst_CurrentInstance = AI_gpst_CalledInstance = AI_InstanceOf(object);
    AI_gpst_CurrentGameObject = AI_gpst_CalledGameObject = object;
}

ContextScope::~ContextScope() {
    AI_gpst_CurrentInstance = m_currentInstance;
    AI_gpst_CalledInstance = m_calledInstance;
    AI_gpst_CurrentGameObject = m_currentObject;
    AI_gpst_CalledGameObject = m_calledObject;
}
