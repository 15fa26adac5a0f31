/*
 * Builds a zeroed byte record for each front-end request, fills four fields and posts it to the
 * object behind a remembered owner word. RefreshTarget updates that word from the top in-game page
 * before a send or a sound, so the last nonzero owner stays in use while no page is up. The voice
 * sounds also share one handle, through which a voice still playing holds back the next.
 */
#include "menus/frontend/MENU_GameMessages.h"

#include "menus/binding/MNU_EngineLinks.h"
#include "menus/frontend/PCMenuManager.h"
#include "menus/ingame/CGameMenuManager.h"
#include "menus/ingame/OVL_Links.h"

#include <cstring>
#include <iterator>

int MENU_gi_LastOverlayPage = -1;

namespace {

// The owner word of the last current page seen (0 none) and the last menu voice.
int32_t g_targetOwner = 0;
int g_lastVoice = -1;

constexpr int kVoices = 1, kEffects = 2;

// The fields of the engine's message record the front end fills.
constexpr size_t kSecondObjectAt = 4, kInt1At = 40, kInt2At = 44, kIdAt = 48;

// With no manager, no page or a page whose owner is 0, the earlier target stays.
void RefreshTarget() {
    const CGameMenuPage *page = g_pGameMenuManager ? g_pGameMenuManager->Top() : nullptr;
    if (page && page->m_owner) g_targetOwner = page->m_owner;
}

// Copies bytes because a uint8_t buffer carries no alignment promise for an int32_t write.
void Put(uint8_t *message, size_t at, int32_t value) { std::memcpy(message + at, &value, sizeof value); }

int Send(int32_t code, int32_t parameter) {
    RefreshTarget();
    // The owner word is resolved again for each send; no object pointer is kept between calls.
    OBJ_tdst_GameObject *target = OVL_ResolveOwner(g_targetOwner);
    if (!target) return 0;
    uint8_t message[OVL_C_MessageBytes] = {};
    Put(message, kSecondObjectAt, g_targetOwner);
    Put(message, kInt1At, code);
    Put(message, kInt2At, parameter);
    Put(message, kIdAt, MENU_C_MessageId);
    return OVL_PostMessage(target, message) ? 1 : 0;
}

struct Sound {
    uint32_t editorId;
    int group;
};
const Sound kSounds[] = {{0xF00E0006, kEffects}, {0xF00E0005, kEffects}, {0xF00A0004, kVoices},
                         {0xF00A0003, kVoices},  {0xF00A0008, kVoices},  {0xF00A0006, kVoices}};

} // namespace

int MENU_SendNewGameMsg() { return Send(999, MENU_C_NewGameKey); }
int MENU_SendSpecialLoadMsg(int map) { return Send(1001, map); }
int MENU_SendCreditsMsg() { return Send(2007, 0); }
int MENU_SendQuitMsg() { return Send(0, MENU_C_FrontEndMapKey); }
int MENU_SendRetryMsg() { return Send(6, 0); }
int MENU_SendLoadGameMsg(int save) { return Send(21, save); }
int MENU_SendSaveGameMsg(int save) { return Send(20, save); }
int MENU_SendSaveClosedMsg() { return Send(7, MENU_gi_LastOverlayPage); }
// Reduces the flag to 0 or 1, so a caller's 5 is sent as 1.
int MENU_SendOptionMsg2000(int flag) { return Send(2000, flag != 0); }
int MENU_SendOptionMsg2001(int flag) { return Send(2001, flag != 0); }
int MENU_SendOptionMsg2002(int level) { return Send(2002, level); }
int MENU_SendOptionMsg2006(int flag) { return Send(2006, flag != 0); }

void MENU_ForgetTarget(int32_t owner) {
    if (owner == 0 || owner == g_targetOwner) g_targetOwner = 0;
}

void MENU_SetFrontEndAnswer(int value) {
    if (g_pPCMenuManager) g_pPCMenuManager->SetResultValue(value);
    if (CGameMenuPage *page = g_pGameMenuManager ? g_pGameMenuManager->Top() : nullptr)
        g_pGameMenuManager->AnswerMessage(page, value);
}

int MENU_PlaySound(int sound) {
    const MNU_tdst_EngineLinks &links = MNU_gst_EngineLinks;
    if (!links.pfnb_SoundEnabled || !links.pfnb_SoundEnabled() || !links.pfni_PlaySound) return 0;
    // An index outside the table, such as 6 or -1, still reaches the engine, as editor id 0 in the
    // effects group.
    const Sound played = sound >= 0 && sound < int(std::size(kSounds)) ? kSounds[sound] : Sound{0, kEffects};
    const bool voice = played.group == kVoices;
    // Effects skip this test, so they can overlap a voice and leave its handle alone.
    if (voice && g_lastVoice != -1 && links.pfnb_SoundPlaying && links.pfnb_SoundPlaying(g_lastVoice))
        return g_lastVoice;
    RefreshTarget();
    const int handle = links.pfni_PlaySound(OVL_ResolveOwner(g_targetOwner), played.group, played.editorId);
    if (voice) g_lastVoice = handle;
    return handle;
}

void MENU_SetLastVoiceHandle(int handle) { g_lastVoice = handle; }
int MENU_GetLastVoiceHandle() { return g_lastVoice; }
