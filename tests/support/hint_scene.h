// HintScene: the level-event scene (GlobalState, Global, the registry, the
// hero stand-in with his block, the companion, the actor manager, the camera
// object and the voice manager) with what the hints meet: the hint manager
// (its tracks bound, its init track on track 0, a text object of two strings
// on its visual), the HUD manager (active unless deactivated), the combat
// manager, a text bank of the scene's texts (Text(i) is its reference i), and
// hint triggers of any member key with a box volume, their message track on
// track 0 and their main track on track 1, word 9 naming it. Objects run in
// the order made: triggers made after Start() run after the manager. Every
// show counter starts at 3.
#pragma once

#include <cstdint>
#include <string>

#include "ai/builtins/AItext.h"
#include "support/level_event_scene.h"

class HintScene : public LevelEventScene {
public:
    static constexpr uint32_t kTextBank = 0x2A000010;

protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the manager (its init runs on the next pass).
    void Start();
    // A trigger of the main track key, its box around the position.
    OBJ_tdst_GameObject *Trigger(uint32_t key, const MATH_tdst_Vector &at, const MATH_tdst_Vector &half = {1, 1, 1});
    // Text i of the scene's bank ("text 0", "text 1", ...).
    static AI_tdst_TextRef Text(int32_t i) { return {kTextBank, uint32_t(i)}; }
    AI_tdst_Instance *M() const { return Vars(hints); }
    void Hero(uint32_t word, int32_t value) const;
    void SetCounter(int32_t entry, int32_t value) const;
    int32_t Counter(int32_t entry) const;
    // The HUD manager's deactivation count.
    void HudDeactivations(int32_t count) const;
    // The manager's text: string 0 or 1, and its first letter's alpha.
    std::string Shown(int32_t string) const;
    int32_t Alpha(int32_t string) const;
    // Requests the entry with text i as a trigger would (before the manager's next run).
    void Ask(int32_t entry, int32_t text) const;
    // Frames until the predicate holds, at most the count; false when it never did.
    template <typename Predicate> bool FramesUntil(Predicate done, int count) {
        for (int i = 0; i < count; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    OBJ_tdst_GameObject *hints = nullptr, *hud = nullptr, *combat = nullptr;
};
