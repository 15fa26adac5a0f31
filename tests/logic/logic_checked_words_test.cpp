// Checked model words: in the debug and sanitizer builds a word, index or
// procedure that would reach past a model's block ends the game with a
// fatal line naming the model, the word and the block's size; release
// builds run the same calls unchecked.
#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "IOListManagerLayout.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"
#include "support/script_world.h"

namespace {

using S = SlotsGlobal;

#if !defined(NDEBUG) || defined(VANTOR_SANITIZE)
static_assert(AIModel_gb_CheckedWords, "debug and sanitizer builds check model words");
#else
static_assert(!AIModel_gb_CheckedWords, "release builds check nothing");
#endif

// The cases' calls take the fixture, so what they use is public.
class CheckedWords : public ScriptWorld {
public:
    void SetUp() override {
        ScriptWorld::SetUp();
        global = ModelObject<SlotsGlobal>(AIModel_C_Key_Global);
    }
    using ScriptWorld::BindKey;
    using ScriptWorld::ModelObject;
    using ScriptWorld::NativeObject;
    using ScriptWorld::PlacedObject;
    using ScriptWorld::WordModel;
    AI_tdst_Instance *Self() const { return AI_InstanceOf(global); }
    // The object's variable description says its block is one word short of
    // the layout (the buffer itself keeps its room).
    static void OneWordShort(OBJ_tdst_GameObject *object) {
        AI_InstanceOf(object)->pst_Model->pst_VarsDesc->ul_Size -= 4;
    }
    OBJ_tdst_GameObject *global = nullptr;
};

// Each case ends the game in the checked builds with its line.
TEST_F(CheckedWords, faultsEndTheGameNamingModelWordAndBlock) {
    if (!AIModel_gb_CheckedWords) GTEST_SKIP() << "release builds check nothing";
    struct Case {
        const char *what;
        void (*call)(CheckedWords &);
        const char *line; // a regular expression
    } cases[] = {
        {"a procedure on a block one word short",
         [](CheckedWords &t) {
             OneWordShort(t.global);
             Global::fn_IncCinematicCount(t.global);
         },
         "AI: model Global, word 269: fn_IncCinematicCount handed an object "
         "whose variable block ends before the layout's last word; variable block of 1076 bytes"},
        {"an arr2 index one past its first extent",
         [](CheckedWords &t) { S::mf_ButtonPressTime(t.Self(), Global::C_Max_Buttons, 0) = 1.0f; },
         "AI: model Global, word 71 \\(mf_ButtonPressTime\\): index \\(16, 0\\) outside its extents 16x2; variable "
         "block of 1080 bytes"},
        {"an arr2 index one past its second extent",
         [](CheckedWords &t) { S::mf_ButtonReleaseTime(t.Self(), 0, Global::C_Max_Pads) = 1.0f; },
         "word 123 \\(mf_ButtonReleaseTime\\): index \\(0, 2\\) outside its extents 16x2"},
        {"a negative arr1 index", [](CheckedWords &t) { S::mv_Stick1(t.Self(), -1).x = 1.0f; },
         "word 182 \\(mv_Stick1\\): index \\(-1\\) outside its extents 2;"},
        {"a word past the layout", [](CheckedWords &t) { Slots<GlobalLayout>::i32(t.Self(), GlobalLayout::Words) = 1; },
         "AI: model Global, word 270: its words up to 270 lie past the layout's 270 words; variable block of 1080 bytes"},
        {"a word past a short block", [](CheckedWords &t) {
             OneWordShort(t.global);
             Slots<GlobalLayout>::i32(t.Self(), GlobalLayout::Words - 1) = 1;
         },
         "AI: model Global, word 269: its words up to 269 lie past the variable block; variable block of 1076 bytes"},
        {"a vector whose last word is past a short block",
         [](CheckedWords &t) {
             OBJ_tdst_GameObject *registry = t.ModelObject<SlotsIOListManager>(0);
             OneWordShort(registry);
             SlotsIOListManager::mv_LineNormal(AI_InstanceOf(registry)).x = 1.0f;
         },
         "AI: model IOListManager, word 414 \\(mv_LineNormal\\): its words up to 416 lie past the variable block; "
         "variable block of 1664 bytes"},
        {"an accessor without an instance", [](CheckedWords &) { S::mi_FlagMask(nullptr) = 1; },
         "AI: model Global, word 0 \\(mi_FlagMask\\): no script instance; variable block of 0 bytes"},
        {"a procedure handed no object", [](CheckedWords &) { Global::fn_IncCinematicCount(nullptr); },
         "fn_IncCinematicCount handed no object; variable block of 0 bytes"},
        {"a procedure handed an object without an instance",
         [](CheckedWords &t) { IOListManager::fn_AddListener(t.PlacedObject(0, {0, 0, 0}), 0); },
         "model IOListManager, word 416 \\(mv_LineNormal\\): fn_AddListener handed an object without a script "
         "instance"},
        {"a procedure handed an object of a smaller model",
         [](CheckedWords &t) { IOListManager::fn_AddListener(t.global, 0); },
         "model IOListManager, word 416 \\(mv_LineNormal\\): .*fn_AddListener.* handed an object whose variable "
         "block ends before the layout's last word; variable block of 1080 bytes"},
        {"a foreign word past its owner's block",
         [](CheckedWords &t) {
             t.BindKey(AIModel_C_Key_GlobalState, t.NativeObject({}, t.WordModel(GlobalStateLayout::mi_Flags * 4)));
             Global::fn_SetGlobalStateBit(t.global, 3, 1);
         },
         "AI: model of the object of key CC00008E, word 37: its words up to 37 lie past the variable block; "
         "variable block of 148 bytes"},
    };
    for (const Case &c : cases) EXPECT_EXIT(c.call(*this), testing::ExitedWithCode(255), c.line) << c.what;
}

// The edges of every check are sound accesses.
TEST_F(CheckedWords, theLastWordOfEveryRangeIsSound) {
    S::mf_ButtonPressTime(Self(), Global::C_Max_Buttons - 1, Global::C_Max_Pads - 1) = 2.0f;
    EXPECT_EQ(reinterpret_cast<float *>(Self()->pc_VarsBuffer)[GlobalLayout::mf_ButtonPressTime + 31], 2.0f);
    Slots<GlobalLayout>::i32(Self(), GlobalLayout::Words - 1) = 7;
    EXPECT_EQ(reinterpret_cast<int32_t *>(Self()->pc_VarsBuffer)[GlobalLayout::Words - 1], 7);
    OBJ_tdst_GameObject *registry = ModelObject<SlotsIOListManager>(AIModel_C_Key_IOListManager);
    MATH_tdst_Vector normal{1, 2, 3};
    SlotsIOListManager::mv_LineNormal(AI_InstanceOf(registry)) = normal;
    MATH_tdst_Vector out{};
    IOListManager::IOList_fn_GetLineNormal(registry, &out);
    EXPECT_EQ(out.z, 3.0f) << "the vector that ends the block";
}

// Release builds: the same calls run unchecked. The block's buffer keeps its
// room, so the unchecked writes stay inside it and show what a release
// build does: a short block is not noticed, an index past its extent lands
// on the next element.
TEST_F(CheckedWords, releaseBuildsRunTheSameCallsUnchecked) {
    if (AIModel_gb_CheckedWords) GTEST_SKIP() << "checked build";
    OneWordShort(global);
    Global::fn_IncCinematicCount(global);
    EXPECT_EQ(S::mi_CinematicCount(Self()), 1);
    S::mf_ButtonPressTime(Self(), Global::C_Max_Buttons, 0) = 4.0f;
    EXPECT_EQ(S::mf_ButtonPressTime(Self(), 0, 1), 4.0f) << "(16, 0) is (0, 1)";
}

TEST(FloatSwitch, roundsToTheNearestWithHalvesToEven) {
    struct Case {
        float word;
        int32_t want;
    } cases[] = {{0.0f, 0},  {-0.0f, 0}, {0.13964f, 0}, {0.5f, 0},   {0.51f, 1}, {1.0f, 1},
                 {1.5f, 2},  {2.5f, 2},  {3.5f, 4},     {-0.5f, 0},  {-1.5f, -2}, {-2.5f, -2}};
    for (const Case &c : cases) EXPECT_EQ(AIModel_FloatSwitch(c.word), c.want) << c.word;
}

} // namespace
