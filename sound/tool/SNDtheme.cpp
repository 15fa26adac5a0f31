// The theme manager and its players: a theme's parts played one after the
// other on one transition voice, with repeat blocks, loop-back, an ending
// part and the hand-over to the next theme on a part boundary. Instances are
// named by ids (the handles callers hold), so a handle of a destroyed
// instance names nothing. Everything runs under the sound lock; the part-end
// and part-start notifications come from the deferred call queue.
#include "sound/tool/SNDtheme.h"

#include "sound/library/SNDcomposite.h"
#include "sound/library/SNDerror.h"
#include "sound/library/SNDmaths.h"
#include "sound/library/SNDparams.h"
#include "sound/library/SNDres.h"
#include "sound/library/SNDtool.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace {

using Part = const SND_tdstThemePart *;

// A marker stored in Instance::r_Offset. Real offsets are sums of part durations, and -1 already
// means an unknown position, so -2 can be told apart from both.
constexpr SND_tdstReal kEnded = -2 * SND_C_One;
// Read as a signed number this is -96 times 65536, so -96 in 16.16 fixed point.
constexpr SND_tdstReal kSilence = SND_tdstReal(0xFFA00000);
constexpr size_t kMaxEntries = 4096;

// The values from kPlaying to kSynchronised are also the codes ChooseNext returns; OnPartEnd
// stores the code as the player's new state.
enum : int32_t { kNew = 1, kPlaying = 2, kHandOver = 3, kEnding = 4, kSynchronised = 5, kEndedPlayer = 6 };

// One accepted play request. a_Parts is never empty, because Build refuses an empty list, so entry
// 0 can be read without a test. r_Offset is the length of the parts before the one being heard, or
// kEnded; l_Index is that part's entry. Resource and theme records are only pointed to, not owned.
struct Instance {
    SoundResource *p_Resource;
    const SND_tdstThemeRecord *p_Theme;
    Part p_Ending;
    std::vector<Part> a_Parts;
    int32_t l_Index = 0;
    SND_tdstReal r_Offset = 0;
    bool b_Started = false;
};

struct Started {
    Part p_Part;
    int32_t l_Instance;
};

// Instances are referred to by id, with 0 for none. l_Current is the instance that supplies parts,
// while l_Positioned is the one being heard; they differ between the choice of a hand-over part
// and its start.
struct Player {
    int32_t l_Id;  // the caller's key
    int32_t l_Key; // the notifications' context
    int32_t l_State = kNew;
    SND_tdhSndVoice h_Voice = SND_C_NoVoice;
    bool b_PendingOffset = false;
    SND_tdstReal r_PendingOffset = 0;
    int32_t l_Current = 0, l_Queued = 0, l_Positioned = 0, l_Previous = 0;
    // Instances that are finished or replaced but whose handles may still be queried. They keep
    // the player alive until Update, IsPlaying or Stop destroys them.
    std::vector<int32_t> a_Retired;
    Part p_PreviousPart = nullptr, p_CurrentPart = nullptr;
    // Parts accepted by the voice, oldest first. The front is the part being heard; a second entry
    // is the one chosen to follow it.
    std::deque<Started> a_Started;
    bool b_FadePending = false, b_FadeApplied = false, b_FadeBlocked = false;
};

struct Manager {
    std::vector<std::unique_ptr<Player>> a_Players;
    std::map<int32_t, std::unique_ptr<Instance>> m_Instances;
    int32_t l_NextInstance = 1, l_NextKey = 1;
};
Manager *g_pManager = nullptr;

// The handle carries the id as a pointer value and is never dereferenced. VoiceIdOf turns values
// outside 1 to INT32_MAX into 0, which the lookups treat as no instance.
SND_tdhKindVoice HandleOf(int32_t id) { return reinterpret_cast<SND_tdhKindVoice>(intptr_t(id)); }
int32_t VoiceIdOf(SND_tdhKindVoice handle) {
    intptr_t id = reinterpret_cast<intptr_t>(handle);
    return id > 0 && id <= INT32_MAX ? int32_t(id) : 0;
}

Instance *Find(int32_t id) {
    if (!g_pManager || !id) return nullptr;
    auto found = g_pManager->m_Instances.find(id);
    return found == g_pManager->m_Instances.end() ? nullptr : found->second.get();
}

bool Loaded(Part part) { return part && part->p_Resource && part->p_Resource->st_Header.l_Loaded; }
SND_tdstReal Duration(Part part) { return SND_fn_rGetResDurationSnd(part->p_Resource); }

// The expanded part list of a theme; 0 when it would pass the limit or nothing is loaded.
int32_t Build(SoundResource *resource) {
    const SND_tdstThemeRecord *theme = SND_fn_pstThemeSnd(resource);
    auto made = std::make_unique<Instance>();
    made->p_Resource = resource;
    made->p_Theme = theme;
    // An ending part that is not loaded is treated as if the theme had none.
    made->p_Ending = Loaded(theme->p_Special) ? theme->p_Special : nullptr;
    std::vector<Part> &list = made->a_Parts;
    auto add = [&](Part part) {
        if (Loaded(part)) list.push_back(part);
    };
    // The limit test lets the list grow just past 4096, so the check after the loop can tell a
    // full list from one that is too long.
    for (int32_t i = 0; i < theme->l_PartCount && list.size() <= kMaxEntries; ++i) {
        Part part = &theme->p_Parts[i];
        // When a block's first record is not loaded, its repeat is lost and the block's other
        // loaded records play once as plain parts.
        if (!Loaded(part)) continue;
        if (!part->l_BlockStart) {
            add(part);
        } else if (part->l_BlockEnd) {
            // A block made of a single record plays exactly its repeat count: 3 gives A A A.
            for (int32_t r = 0; r < part->l_Repeat && list.size() <= kMaxEntries; ++r) add(part);
        } else {
            // The block's other records come once more in the outer walk: the block plays repeat + 1 times.
            for (int32_t r = 0; r < part->l_Repeat && list.size() <= kMaxEntries; ++r) {
                // For A (start, repeat 2), B (end), C, this loop adds A B A B, the line after it
                // adds A, and the outer walk then adds B and C, giving A B A B A B C.
                add(part);
                for (int32_t j = i + 1; j < theme->l_PartCount; ++j) {
                    add(&theme->p_Parts[j]);
                    if (theme->p_Parts[j].l_BlockEnd) break;
                }
            }
            add(part);
        }
    }
    if (list.size() > kMaxEntries) {
        SND_fn_vDisplayErrorEx(8, SND_fn_szFormatStringSnd("Theme 0x%x has more than 4096 parts to play: refused.",
                                                           uint32_t(resource->st_Header.l_Id)),
                               3);
        return 0;
    }
    if (list.empty()) return 0;
    // Ids rise from 1, wrap after INT32_MAX and skip those in use. 0 is never handed out, and a
    // destroyed id does not come back until the counter has gone round.
    int32_t id = g_pManager->l_NextInstance;
    while (Find(id)) id = id == INT32_MAX ? 1 : id + 1;
    g_pManager->l_NextInstance = id == INT32_MAX ? 1 : id + 1;
    g_pManager->m_Instances[id] = std::move(made);
    return id;
}

// Clears each reference the player has to the id before the instance is erased, so neither the
// player's fields nor its queue can name a missing instance. A null player erases the instance
// alone.
void Destroy(Player *player, int32_t id) {
    if (!id) return;
    if (player) {
        for (int32_t *field : {&player->l_Current, &player->l_Queued, &player->l_Positioned, &player->l_Previous})
            if (*field == id) *field = 0;
        std::erase(player->a_Retired, id);
        std::erase_if(player->a_Started, [id](const Started &entry) { return entry.l_Instance == id; });
    }
    g_pManager->m_Instances.erase(id);
}

// Id 0 and ids already retired are ignored, so both OnPartEnd and OnPartStart may retire the same
// instance.
void Retire(Player *player, int32_t id) {
    if (id && std::find(player->a_Retired.begin(), player->a_Retired.end(), id) == player->a_Retired.end())
        player->a_Retired.push_back(id);
}

// l_Positioned and l_Previous do not count: they are notes for the player and do not keep an
// instance reachable.
bool Holds(const Player *player, int32_t id) {
    return id && (player->l_Current == id || player->l_Queued == id ||
                  std::find(player->a_Retired.begin(), player->a_Retired.end(), id) != player->a_Retired.end());
}

Player *Holder(int32_t id) {
    if (!g_pManager) return nullptr;
    for (auto &player : g_pManager->a_Players)
        if (Holds(player.get(), id)) return player.get();
    return nullptr;
}

Player *ByKey(int32_t key) {
    if (!g_pManager) return nullptr;
    for (auto &player : g_pManager->a_Players)
        if (player->l_Key == key) return player.get();
    return nullptr;
}

// Destroys Player objects, so a Player pointer obtained earlier may dangle afterwards. Callers
// make this their last step with the player.
void RemoveEmptyPlayers() {
    std::erase_if(g_pManager->a_Players, [](const std::unique_ptr<Player> &player) {
        return !player->l_Current && !player->l_Queued && player->a_Retired.empty();
    });
}

// The entry after index: the next, or past the last the loop-back entry (none without a loop).
int32_t NextIndex(const Instance &instance, int32_t index) {
    const int32_t count = int32_t(instance.a_Parts.size());
    // With 5 entries and a loop-back of 2, index 4 is followed by 2. A loop-back outside the list
    // counts as no loop.
    if (index + 1 < count) return index + 1;
    if (instance.p_Theme->l_NoLoop || instance.p_Theme->l_LoopBack >= count || instance.p_Theme->l_LoopBack < 0)
        return -1;
    return instance.p_Theme->l_LoopBack;
}

bool IsMultiTrack(Part part) { return part && part->p_Resource->st_Header.l_Kind == TYPE_MULTITRACK; }

// A track fade of every track of a multitrack part: masked tracks over duration, the others (when asked) at once.
void FadeTracks(Part part, const SND_tdstThemeRecord *theme, SND_tdstReal level, SND_tdstReal duration,
                bool unmaskedToo) {
    const SND_tdstMultiTrackRecord &multiTrack = part->p_Resource->st_MultiTrack;
    for (int32_t track = 0; track < multiTrack.l_TrackCount; ++track) {
        bool masked = (uint32_t(theme->l_TrackMask) >> track) & 1;
        if (masked || unmaskedToo)
            SND_fn_vSetTrackFadeTool(level, masked ? duration : 0, theme->l_FadeOutCurve, track, multiTrack.l_ChannelId);
    }
}

// Does nothing unless the current part is multitrack. b_FadeApplied tells OnPartStart that the
// incoming theme has to be faded in.
void FadeOut(Player *player, SND_tdstReal duration) {
    Instance *current = Find(player->l_Current);
    if (!current || !IsMultiTrack(player->p_CurrentPart)) return;
    FadeTracks(player->p_CurrentPart, current->p_Theme, kSilence, duration, false);
    player->b_FadeApplied = true;
}

void ApplyHandOverFades(Player *player) {
    Instance *current = Find(player->l_Current);
    if (!current || !IsMultiTrack(player->p_CurrentPart)) return;
    const SND_tdstThemeRecord *theme = current->p_Theme;
    if (theme->l_ImmediateFade) {
        FadeOut(player, theme->r_FadeOut);
        return;
    }
    const SND_tdstReal position = SND_fn_rGetTransitionVoicePositionSnd(player->h_Voice);
    // With a 10 s part at 4 s and a 2 s fade, 6 s are left, so the fade waits for the step
    // function. At 9 s only 1 s is left, and the fade starts now, shortened to 1 s. A negative
    // position counts as the start of the part.
    const SND_tdstReal left = Duration(player->p_CurrentPart) - std::max<SND_tdstReal>(position, 0);
    if (theme->r_FadeOut < left) {
        player->b_FadePending = true;
    } else if (player->a_Started.size() > 1) {
        // The following part is already chosen, so p_CurrentPart is no longer the part whose
        // position was just read. The fade is held until OnPartEnd has had another part accepted.
        player->b_FadePending = player->b_FadeBlocked = true;
    } else {
        FadeOut(player, left);
    }
}

struct Choice {
    Part p_Part = nullptr;
    int32_t l_Code = 0;
    int32_t l_Index = 0; // in the instance that plays it
};

// A null part means there is nothing left to play. The choice does not move l_Index for ordinary
// parts; Advance does that when the part is over, so each OnPartEnd needs its OnPartStart before
// the next choice.
Choice ChooseNext(Player *player) {
    if (player->l_State == kEndedPlayer) return {};
    Instance *current = Find(player->l_Current);
    Instance *queued = Find(player->l_Queued);
    if (queued) {
        if (queued->p_Theme->l_SwitchMode == 3 && current) {
            // The queued theme's part at the position after the current one, its start offset the parts before.
            player->r_PendingOffset = 0;
            // The offset is kept on the player, because the queued instance is not heard until
            // OnPartStart reports the change.
            player->b_PendingOffset = true;
            const int32_t target = current->l_Index + 1;
            // If the current theme is at entry 2, the queued one enters at entry 3 with the
            // durations of its entries 0 to 2 as offset. A list too short for that enters at entry
            // 0 with offset 0.
            if (target < int32_t(queued->a_Parts.size())) {
                for (int32_t i = 0; i < target; ++i) player->r_PendingOffset += Duration(queued->a_Parts[i]);
                return {queued->a_Parts[target], kSynchronised, target};
            }
            return {queued->a_Parts[0], kSynchronised, 0};
        }
        // The current theme's ending part goes first. The queued instance stays queued, and at the
        // next part end this test fails and the hand-over follows.
        if (current && current->p_Ending && player->p_CurrentPart != current->p_Ending)
            return {current->p_Ending, kEnding, current->l_Index};
        return {queued->a_Parts[0], kHandOver, 0};
    }
    if (!current) return {};
    if (!player->p_CurrentPart) return {current->a_Parts[0], kPlaying, 0};
    // The ending part is the last one; without a queued theme the player ends after it.
    if (player->p_CurrentPart == current->p_Ending) return {};
    int32_t next = NextIndex(*current, current->l_Index);
    if (next >= 0) return {current->a_Parts[size_t(next)], kPlaying, next};
    if (current->p_Ending) return {current->p_Ending, kPlaying, current->l_Index};
    return {};
}

SoundPlayParams WithLevel(const Instance &instance, const SoundPlayParams *params) {
    SoundPlayParams copy = *params;
    // Only a negative theme volume is added; zero or above leaves the level as it was. The
    // caller's structure is not changed.
    if (instance.p_Theme->r_Volume < 0) copy.r_Volume = SND_fn_rAddVolumeSnd(copy.r_Volume, instance.p_Theme->r_Volume);
    return copy;
}

// The instance is retired, not destroyed, so its handle can still be asked for its state. The
// ended state lets a later play call on the same channel start this player again.
void EndPlayer(Player *player) {
    Retire(player, player->l_Current);
    player->l_Current = 0;
    player->l_State = kEndedPlayer;
}

// Starts the current instance from its first part: the voice handle's index, or -1.
int32_t Start(Player *player, const SoundPlayParams *params, int32_t user) {
    Instance *current = Find(player->l_Current);
    if (!current) return -1;
    Part first = current->a_Parts[0];
    player->l_State = kPlaying;
    SoundPlayParams copy = WithLevel(*current, params);
    // A player that ended keeps its voice handle and tries to use it again. If the update is
    // refused, the handle is dropped.
    if (player->h_Voice == SND_C_NoVoice) {
        // The voice gets the key, not the Player pointer, so a deferred notification for a removed
        // player finds nothing in ByKey.
        player->h_Voice = SND_fn_lPlayTransitionResSnd(first->p_Resource, nullptr, &copy, user, player->l_Key);
        if (player->h_Voice == SND_C_NoVoice) return -1;
    } else {
        if (!SND_fn_bUpdateTransitionVoiceSnd(player->h_Voice, &copy)) {
            player->h_Voice = SND_C_NoVoice;
            return -1;
        }
        if (!SND_fn_bSetNextTransitionSnd(player->h_Voice, first->p_Resource)) {
            EndPlayer(player);
            return -1;
        }
    }
    current->l_Index = 0;
    current->r_Offset = 0;
    current->b_Started = true;
    // From now on position queries for this instance read the voice.
    player->l_Positioned = player->l_Current;
    player->a_Started.push_back({first, player->l_Current});
    player->p_PreviousPart = player->p_CurrentPart = first;
    return player->h_Voice.l_Slot;
}

// One theme can wait at a time. A newer request replaces the waiting one, which is marked as ended
// so that the next query of its handle reports this and destroys it. Only switch mode 3 starts
// fades at this moment.
void Queue(Player *player, int32_t id) {
    if (!player->l_Current) {
        player->l_Current = id;
        return;
    }
    if (Instance *waiting = Find(player->l_Queued)) {
        waiting->r_Offset = kEnded; // never started
        Retire(player, player->l_Queued);
    }
    player->l_Queued = id;
    if (Find(id)->p_Theme->l_SwitchMode == 3) ApplyHandOverFades(player);
}

// Called with the part that has just finished. With durations 4, 3 and 5 and a loop-back to entry
// 1, the offset goes 0, 4, 7 and then back to 4, with the index at 1.
void Advance(Instance *instance, Part part) {
    if (part == instance->p_Ending) {
        instance->r_Offset = kEnded;
        return;
    }
    const int32_t count = int32_t(instance->a_Parts.size());
    const bool last = instance->l_Index >= count - 1;
    instance->l_Index = last ? 0 : instance->l_Index + 1;
    if (!last) {
        instance->r_Offset += Duration(part);
        return;
    }
    const SND_tdstThemeRecord *theme = instance->p_Theme;
    if (!theme->l_NoLoop && theme->l_LoopBack == 0) {
        instance->r_Offset = 0;
    } else if (!theme->l_NoLoop && theme->l_LoopBack > 0 && theme->l_LoopBack < count) {
        instance->l_Index = theme->l_LoopBack;
        instance->r_Offset = 0;
        for (int32_t i = 0; i < theme->l_LoopBack; ++i) instance->r_Offset += Duration(instance->a_Parts[size_t(i)]);
    } else if (!instance->p_Ending) {
        instance->r_Offset = kEnded;
    }
}

// Chooses the following part and gives it to the voice while the front of a_Started still stands
// for the part being heard. Offsets and l_Positioned are therefore left to OnPartStart.
void OnPartEnd(int32_t key) {
    Player *player = ByKey(key);
    if (!player) return;
    Choice next = ChooseNext(player);
    if (!next.p_Part) {
        EndPlayer(player);
        return;
    }
    if (next.l_Code == kPlaying || next.l_Code == kEnding) {
        player->p_PreviousPart = player->p_CurrentPart;
        player->p_CurrentPart = next.p_Part;
    }
    if (next.l_Code == kHandOver || next.l_Code == kSynchronised) {
        Retire(player, player->l_Current);
        player->l_Previous = player->l_Current;
        player->l_Current = player->l_Queued;
        player->l_Queued = 0;
        // A synchronised theme may enter in the middle of its list, so its index is set here for
        // Advance to count from.
        if (Instance *current = Find(player->l_Current)) current->l_Index = next.l_Index;
        player->p_CurrentPart = next.p_Part;
    }
    player->l_State = next.l_Code;
    if (SND_fn_bSetNextTransitionSnd(player->h_Voice, next.p_Part->p_Resource)) {
        player->b_FadeBlocked = false;
        // Queued only once the voice has accepted the part, so a_Started holds nothing that will
        // not be played.
        player->a_Started.push_back({next.p_Part, player->l_Current});
    } else {
        EndPlayer(player);
    }
}

// The front entry is the part that has finished and the second is the one that begins. After the
// pop, the front is again the part being heard.
void OnPartStart(int32_t key) {
    Player *player = ByKey(key);
    if (!player || player->a_Started.empty()) return;
    const Started head = player->a_Started.front();
    if (Instance *instance = Find(head.l_Instance)) Advance(instance, head.p_Part);
    // Two different instances side by side mean that a hand-over is now heard. The old one is
    // marked ended whatever Advance worked out for it, and position queries move to the new one.
    if (player->a_Started.size() > 1 && player->a_Started[1].l_Instance != head.l_Instance) {
        if (Instance *old = Find(head.l_Instance)) {
            old->b_Started = false;
            old->r_Offset = kEnded;
        }
        Retire(player, head.l_Instance);
        const Started next = player->a_Started[1];
        Instance *taking = Find(next.l_Instance);
        // The fade-in is made only when a fade-out was applied before. It brings all tracks to
        // level 0, the masked ones over the fade-in time and the others at once.
        if (player->b_FadeApplied && taking && IsMultiTrack(next.p_Part)) {
            FadeTracks(next.p_Part, taking->p_Theme, 0, taking->p_Theme->r_FadeIn, true);
            player->b_FadeApplied = false;
        }
        player->l_Positioned = next.l_Instance;
        if (taking) {
            taking->b_Started = true;
            if (player->b_PendingOffset) taking->r_Offset = player->r_PendingOffset;
        }
        player->b_PendingOffset = false;
    }
    player->a_Started.pop_front();
}

// Stops the whole voice, whichever of the player's handles was given. The ids are copied first
// because Destroy clears the fields. Other retired instances stay until their own handles are
// queried.
void StopPlayer(Player *player, int32_t id) {
    if (player->h_Voice != SND_C_NoVoice) SND_fn_vStopTransitionVoiceSnd(player->h_Voice);
    player->h_Voice = SND_C_NoVoice;
    const int32_t current = player->l_Current, queued = player->l_Queued;
    Destroy(player, current);
    Destroy(player, queued);
    if (std::find(player->a_Retired.begin(), player->a_Retired.end(), id) != player->a_Retired.end())
        Destroy(player, id);
    player->a_Started.clear();
    player->l_State = kEndedPlayer;
}

} // namespace

void SND_fn_vCreateThemeManagerSnd() {
    if (!g_pManager) g_pManager = new Manager;
    SND_fn_vSetTransitionNotificationsTool(OnPartEnd, OnPartStart);
}

void SND_fn_vDestroyThemeManagerSnd() {
    if (!g_pManager) return;
    // Voices are stopped while their handles are still known. Once the pointer is null, a late
    // notification finds no player and returns.
    for (auto &player : g_pManager->a_Players)
        if (player->h_Voice != SND_C_NoVoice) SND_fn_vStopTransitionVoiceSnd(player->h_Voice);
    delete g_pManager;
    g_pManager = nullptr;
}

SND_tdhKindVoice SND_fn_pvThemeManagerPlaySnd(int32_t channel, SoundResource *theme, const SoundPlayParams *params,
                                              int32_t extra) {
    if (!g_pManager) return SND_C_NoKindVoice;
    Player *player = nullptr;
    for (auto &candidate : g_pManager->a_Players)
        if (channel != -1 && candidate->l_Id == channel) player = candidate.get();
    if (!player) {
        g_pManager->a_Players.push_back(std::make_unique<Player>());
        player = g_pManager->a_Players.back().get();
        player->l_Id = channel;
        player->l_Key = g_pManager->l_NextKey++;
    }
    const int32_t id = Build(theme);
    if (!id) {
        // Drops the player just added for a theme that could not be built.
        RemoveEmptyPlayers();
        return SND_C_NoKindVoice;
    }
    Queue(player, id);
    // Only a new or ended player starts at once. On a playing one the theme waits for a part
    // boundary, and params and extra are not used.
    if ((player->l_State == kNew || player->l_State == kEndedPlayer) && Start(player, params, extra) == -1)
        return SND_C_NoKindVoice;
    return HandleOf(id);
}

void SND_fn_vThemeManagerPauseSnd(SND_tdhKindVoice voice) {
    if (Player *player = Holder(VoiceIdOf(voice))) SND_fn_vPauseTransitionVoiceSnd(player->h_Voice);
}

void SND_fn_vThemeManagerResumeSnd(SND_tdhKindVoice voice) {
    if (Player *player = Holder(VoiceIdOf(voice))) SND_fn_vResumeTransitionVoiceSnd(player->h_Voice);
}

int32_t SND_fn_bThemeManagerUpdateSnd(SND_tdhKindVoice voice, const SoundPlayParams *params) {
    const int32_t id = VoiceIdOf(voice);
    Player *player = Holder(id);
    if (!player) return 0;
    Instance *instance = Find(id);
    int32_t answer = 0;
    // A retired instance that has ended is destroyed by this query and answers 0; its handle names
    // nothing afterwards.
    if (player->l_Current != id && player->l_Queued != id && instance->r_Offset == kEnded) {
        Destroy(player, id);
    } else if (player->l_Queued == id) {
        // A waiting theme counts as alive, but the parameters are not applied to it.
        answer = 1;
    } else {
        SoundPlayParams copy = WithLevel(*instance, params);
        if (player->h_Voice != SND_C_NoVoice && SND_fn_bUpdateTransitionVoiceSnd(player->h_Voice, &copy)) {
            answer = 1;
        } else {
            player->h_Voice = SND_C_NoVoice;
            const size_t before = player->a_Started.size();
            std::erase_if(player->a_Started, [id](const Started &entry) { return entry.l_Instance == id; });
            // When the voice is gone, the first call removes the instance's queued parts and
            // answers 0 but keeps the instance; a later call finds none to remove and destroys it.
            if (player->a_Started.size() != before)
                instance->b_Started = false;
            else
                Destroy(player, id);
        }
    }
    RemoveEmptyPlayers();
    return answer;
}

void SND_fn_vThemeManagerStopSnd(SND_tdhKindVoice voice) {
    const int32_t id = VoiceIdOf(voice);
    Player *player = Holder(id);
    if (!player) return;
    StopPlayer(player, id);
    RemoveEmptyPlayers();
}

// For the instance being heard, the answer is the voice position plus the length of the parts
// before: 1 s into the second part after a 4 s first part gives 5 s. Others give their stored
// offset, which is kEnded once they are over, and an unknown handle gives -1.
SND_tdstReal SND_fn_rThemeManagerPositionSnd(SND_tdhKindVoice voice) {
    const int32_t id = VoiceIdOf(voice);
    Player *player = Holder(id);
    if (!player) return -SND_C_One;
    const Instance *instance = Find(id);
    if (player->l_Positioned != id) return instance->r_Offset;
    if (player->h_Voice == SND_C_NoVoice) return -SND_C_One;
    return SND_fn_rGetTransitionVoicePositionSnd(player->h_Voice) + instance->r_Offset;
}

// The query has a side effect: the first one to find a retired instance ended destroys it. A
// queued theme also answers 1.
int32_t SND_fn_bThemeManagerIsPlayingSnd(SND_tdhKindVoice voice) {
    const int32_t id = VoiceIdOf(voice);
    Player *player = Holder(id);
    if (!player) return 0;
    int32_t answer = 1;
    if (player->l_Current != id && player->l_Queued != id && Find(id)->r_Offset == kEnded) {
        Destroy(player, id);
        answer = 0;
    }
    RemoveEmptyPlayers();
    return answer;
}

// Must be called regularly while a fade is pending, as nothing else starts it once the remaining
// time is short enough.
void SND_fn_vStepThemePlayersSnd() {
    if (!g_pManager) return;
    for (auto &player : g_pManager->a_Players) {
        if (!player->b_FadePending || player->b_FadeBlocked || !IsMultiTrack(player->p_CurrentPart)) continue;
        const Instance *current = Find(player->l_Current);
        if (!current) continue;
        const SND_tdstReal left = Duration(player->p_CurrentPart) -
                                  std::max<SND_tdstReal>(SND_fn_rGetTransitionVoicePositionSnd(player->h_Voice), 0);
        if (left > current->p_Theme->r_FadeOut) continue;
        // Uses the time actually left, so the fade finishes with the part even when this step
        // comes a little late.
        FadeOut(player.get(), std::max<SND_tdstReal>(left, 0));
        player->b_FadePending = false;
    }
}
