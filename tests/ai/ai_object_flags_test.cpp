// Object flag built-ins run as node lists on objects of the fixture's world,
// which is the current world.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <optional>

#include "ai/ai_world.h"
#include "ai/ai_objects.h"
#include "ai/builtins/AIobjflags.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcontrol.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/GRPgroup.h"
#include "engine/collision/COLstruct.h"
#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHtables.h"
#include "collision_script_fixture.h"

namespace {


// Checks that script calls and their C++ twins change the right bits of an object's control word,
// status byte and extended record, and that such changes move the object between world lists, run
// callbacks or drop links. A test takes an object from ScriptObject, runs a small node list on it,
// then looks at the object and the value stack. Direct AI_EvalFunc_ calls add null objects and
// repeated calls. Steps within a test build on the state left by the step before, so their order
// matters. Pointers swapped for local records are put back or cleared before the test ends.
class ObjectFlags : public CollisionScript {};

// One table row: prepare the object, run the list, then compare the pushed value and the object's
// state. The loop makes a new object for each row, so no row depends on another.
struct Case {
    const char *name;
    std::function<void(OBJ_tdst_GameObject *)> before;
    std::function<void(datakit::NodeListBuilder &)> list;
    int16_t row; // what is pushed (0: nothing)
    // Empty together with a non-zero row means that a value is pushed but depends on bits the
    // object already had, so the loop compares it with the control word taken before the call.
    std::optional<double> pushed;
    std::function<bool(const OBJ_tdst_GameObject *)> after;
};

// Gives a writable reference even for a const object, because constness stops at the pointer. The
// object must have an extended record, as the pointer is followed at once.
OBJ_tdst_Extended &Ext(const OBJ_tdst_GameObject *o) { return *o->pst_Extended; }

// Masks are given as set bits, then clear bits, and clearing comes first. In the 8133 row 0x00F0
// loses 0x0031 and becomes 0x00C0, then gains 0x0101 and becomes 0x01C1: bit 0x1 is in both masks
// and ends up set.
TEST_F(ObjectFlags, eachBuiltInReadsAndWritesItsOwnWord) {
    using B = datakit::NodeListBuilder;
    const auto none = [](OBJ_tdst_GameObject *) {};
    // For rows where the pushed value is the whole check and the object's state does not matter.
    const auto any = [](const OBJ_tdst_GameObject *) { return true; };
    // Several operands carry bits outside the field under test, which must have no effect. For
    // 8131 the set mask 0x3F004 counts only as 0xF000 and the clear mask 0xFFFF0300 only as
    // 0x0300, so 0x0F00 becomes 0x0C00 and then 0xFC00, while 0x10000 stays. The 8144 rows fit 8
    // per step up to 128 and 64 per step above it: 127 * 8 = 1016, 128 * 8 = 1024, 1024 + 127 * 64
    // = 9152.
    const Case cases[] = {
        {"8115 keeps the low half out of the object", [](OBJ_tdst_GameObject *o) { o->ul_ControlFlags = (o->ul_ControlFlags & 0xFFFF) | 0x10000; },
         [](B &l) { l.Int(0x80000 | 0x1234).Int(0x10000).Call(8115); }, AI_C_Row_Int, 0x80000,
         [](const OBJ_tdst_GameObject *o) { return (o->ul_ControlFlags & 0xFFFF0000u) == 0x80000; }},
        {"8116 the upper half", [](OBJ_tdst_GameObject *o) { o->ul_ControlFlags |= 0x30000 | 0x1200; },
         [](B &l) { l.Call(8116); }, AI_C_Row_Int, std::nullopt,
         [](const OBJ_tdst_GameObject *o) { return (o->ul_ControlFlags & 0xFFFF0000u) == 0x30000u; }},
        {"8117 the lower half", [](OBJ_tdst_GameObject *o) { o->ul_ControlFlags |= 0x30000 | 0x1200; },
         [](B &l) { l.Call(8117); }, AI_C_Row_Int, std::nullopt,
         [](const OBJ_tdst_GameObject *o) { return (o->ul_ControlFlags & 0xFF00) == 0x1200; }},
        {"8131 sets and clears script bits only",
         [](OBJ_tdst_GameObject *o) { o->ul_ControlFlags = (o->ul_ControlFlags & 0xFF) | 0x0F00 | 0x10000; },
         [](B &l) { l.Int(0x30000 | 0xF000 | 0x4).Int(0xFFFF0300).Call(8131); }, 0, std::nullopt,
         [](const OBJ_tdst_GameObject *o) { return (o->ul_ControlFlags & 0xFFFFFF00u) == (0x10000u | 0xFC00u); }},
        {"8132 the script bits", [](OBJ_tdst_GameObject *o) { o->ul_ControlFlags |= 0x10000 | 0x4200; },
         [](B &l) { l.Call(8132); }, AI_C_Row_Int, 0x4200, any},
        {"8135 matches only script bits", [](OBJ_tdst_GameObject *o) { o->ul_ControlFlags |= 0x10000 | 0x0200; },
         [](B &l) { l.Int(0x10000).Call(8135); }, AI_C_Row_Int, 0, any},
        {"8135 a match", [](OBJ_tdst_GameObject *o) { o->ul_ControlFlags |= 0x0200; },
         [](B &l) { l.Int(0x0300).Call(8135); }, AI_C_Row_Int, 1, any},
        {"8133 clear then set: set wins", [](OBJ_tdst_GameObject *o) { Ext(o).uw_CustomBits = 0x00F0; },
         [](B &l) { l.Int(0x0101).Int(0x0030 | 0x0001).Call(8133); }, 0, std::nullopt,
         [](const OBJ_tdst_GameObject *o) { return Ext(o).uw_CustomBits == 0x01C1; }},
        {"8134 the script flag word", [](OBJ_tdst_GameObject *o) { Ext(o).uw_CustomBits = 0xFFFF; },
         [](B &l) { l.Call(8134); }, AI_C_Row_Int, 65535, any},
        {"8137 pushes 1 for a match", [](OBJ_tdst_GameObject *o) { Ext(o).uw_CustomBits = 0x0C; },
         [](B &l) { l.Int(0x04).Call(8137); }, AI_C_Row_Int, 1, any},
        {"8137 pushes 0 for none", [](OBJ_tdst_GameObject *o) { Ext(o).uw_CustomBits = 0x0C; },
         [](B &l) { l.Int(0x03).Call(8137); }, AI_C_Row_Int, 0, any},
        {"8145 toggles within 16 bits", [](OBJ_tdst_GameObject *o) { Ext(o).uw_CustomBits = 0x00FF; },
         [](B &l) { l.Int(0x1000F).Call(8145); }, AI_C_Row_Int, 0x00F0, any},
        {"8167 the extended flag word", [](OBJ_tdst_GameObject *o) { Ext(o).uw_Flags = 0x0C; },
         [](B &l) { l.Int(0x10).Int(0x08).Call(8167); }, 0, std::nullopt,
         [](const OBJ_tdst_GameObject *o) { return Ext(o).uw_Flags == 0x14; }},
        {"8169 the squared radius", none, [](B &l) { l.Float(12.5f).Call(8169); }, 0, std::nullopt,
         [](const OBJ_tdst_GameObject *o) { return Ext(o).f_RadiusSquared == 12.5f; }},
        {"8171 from the box corners",
         [](OBJ_tdst_GameObject *o) {
             // Two opposite corners, (-3, 1, -2) and (2, 4, 1). The coordinates farther from the
             // origin are 3, 4 and 2 in size.
             const float box[6] = {-3, 1, -2, 2, 4, 1};
             std::memcpy(o->pst_BV, box, sizeof box);
         },
         [](B &l) { l.Call(8171); }, 0, std::nullopt,
         [](const OBJ_tdst_GameObject *o) {
             // The squares 9 + 16 + 4 make 29 and the constant 8 raises that to 37, so the
             // distance is taken from the origin and not from the middle of the box. The same call
             // must also set bit 0x8 of the extended flags.
             return Ext(o).f_RadiusSquared == 9 + 16 + 4 + 8.0f && (Ext(o).uw_Flags & 0x8);
         }},
        {"8171 a sphere counts as a point",
         [](OBJ_tdst_GameObject *o) {
             // None of these numbers reaches the result, which is the bare 8 that the box case
             // adds to its squares.
             const float sphere[5] = {5, 5, 5, 10, 0};
             // An integer -1 in the place of the box's sixth float tells a sphere from a box. It
             // is copied as raw bytes, since assigning -1 to a float would store another bit
             // pattern.
             const int32_t marker = -1;
             std::memcpy(o->pst_BV, sphere, sizeof sphere);
             std::memcpy(o->pst_BV + 5, &marker, sizeof marker);
         },
         [](B &l) { l.Call(8171); }, 0, std::nullopt,
         [](const OBJ_tdst_GameObject *o) { return Ext(o).f_RadiusSquared == 8.0f; }},
        {"8470 sets the time factor", none, [](B &l) { l.Float(0.5f).Call(8470); }, 0, std::nullopt,
         [](const OBJ_tdst_GameObject *o) { return Ext(o).f_TimeFactor == 0.5f; }},
        {"8471 reads 0.5 untruncated", [](OBJ_tdst_GameObject *o) { Ext(o).f_TimeFactor = 0.5f; },
         [](B &l) { l.Call(8471); }, AI_C_Row_Float, 0.5, any},
        {"8471 with 2.0", [](OBJ_tdst_GameObject *o) { Ext(o).f_TimeFactor = 2.0f; }, [](B &l) { l.Call(8471); },
         AI_C_Row_Float, 2.0, any},
        {"8142 identity match", none, [](B &l) { l.Int(OBJ_C_IdentityFlag_AI | 0x1).Call(8142); }, AI_C_Row_Int, 1,
         any},
        {"8142 identity miss", none, [](B &l) { l.Int(0x1).Call(8142); }, AI_C_Row_Int, 0, any},
        {"8138 user bits kept to a byte", [](OBJ_tdst_GameObject *o) { o->uc_KindBits = 0x0F; },
         [](B &l) { l.Int(0x1F0).Int(0x03).Call(8138); }, AI_C_Row_Int, 0xFC, any},
        {"8139 the user bits", [](OBJ_tdst_GameObject *o) { o->uc_KindBits = 0x81; }, [](B &l) { l.Call(8139); },
         AI_C_Row_Int, 0x81, any},
        {"8140 the status byte", [](OBJ_tdst_GameObject *o) { o->uc_StatusFlags = 0x03; },
         [](B &l) { l.Int(0x108).Int(0x01).Call(8140); }, 0, std::nullopt,
         [](const OBJ_tdst_GameObject *o) { return o->uc_StatusFlags == 0x0A; }},
        {"8141 with 0xFF sets only the initial-copy bits", [](OBJ_tdst_GameObject *o) { o->uc_StatusFlags = 0; },
         [](B &l) { l.Int(0xFF).Call(8141); }, 0, std::nullopt,
         [](const OBJ_tdst_GameObject *o) { return o->uc_StatusFlags == 0x0C; }},
        {"8162 sign-extends the status byte", [](OBJ_tdst_GameObject *o) { o->uc_StatusFlags = 0x81; },
         [](B &l) { l.Call(8162); }, AI_C_Row_Int, -127, any},
        {"8143 the drawn size over 255", [](OBJ_tdst_GameObject *o) { o->uc_DisplaySize = 255; },
         [](B &l) { l.Call(8143); }, AI_C_Row_Float, 1.0, any},
        {"8144 byte 127", [](OBJ_tdst_GameObject *o) { o->uc_DistanceByte = 127; }, [](B &l) { l.Call(8144); },
         AI_C_Row_Float, 1016.0, any},
        {"8144 byte 128", [](OBJ_tdst_GameObject *o) { o->uc_DistanceByte = 128; }, [](B &l) { l.Call(8144); },
         AI_C_Row_Float, 1024.0, any},
        {"8144 byte 255", [](OBJ_tdst_GameObject *o) { o->uc_DistanceByte = 255; }, [](B &l) { l.Call(8144); },
         AI_C_Row_Float, 9152.0, any},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_tdst_GameObject *o = ScriptObject(Instance());
        c.before(o);
        // Taken after the preparation and before the call, because the object may carry bits that
        // the table does not set. 8116 and 8117 must push the halves of exactly this value.
        const uint32_t control = o->ul_ControlFlags;
        On(o, c.list);
        ExpectPushed(c.row, c.pushed);
        // An expected 0 passes this condition too, since the optional is tested for holding a
        // value and not for the value itself. Rows without a fixed value are judged by the
        // comparisons below.
        if (c.pushed || !c.row) {
            EXPECT_TRUE(c.after(o));
        }
        // The cast makes the expected number signed like the script integer, so an upper half with
        // bit 31 set is expected as a negative number.
        if (std::string(c.name).rfind("8116", 0) == 0) {
            EXPECT_EQ(StackInt(), int32_t(control & 0xFFFF0000u));
        }
        if (std::string(c.name).rfind("8117", 0) == 0) {
            EXPECT_EQ(StackInt(), int32_t(control & 0xFFFF));
        }
    }
}

// Bit 0x0100 is set beforehand and must go out. Bit 0x10000 lies outside the script bits, so it
// stays although the operand names it.
TEST_F(ObjectFlags, togglePushesTheWholeControlWord) {
    OBJ_tdst_GameObject *o = ScriptObject(Instance());
    o->ul_ControlFlags |= 0x10000 | 0x0100;
    const uint32_t before = o->ul_ControlFlags;
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Int(0x10000 | 0x0300).Call(8136); }), int32_t(before ^ 0x0300));
    EXPECT_EQ(o->ul_ControlFlags, before ^ 0x0300) << "the upper half untouched";
}

// Node 8137 pushes 1 for a match, but the C++ twin returns the masked bits: 0x0C & 0x06 is 0x04.
// The answer for a null object differs by call: -1 from the user-bit setter, 0 from the two
// getters.
TEST_F(ObjectFlags, twinsAnswerAsTheirOwnRowsSay) {
    OBJ_tdst_GameObject *o = ScriptObject(Instance());
    o->pst_Extended->uw_CustomBits = 0x0C;
    EXPECT_EQ(AI_EvalFunc_OBJFlagsTest_C(o, 0x06), 0x04) << "the masked word itself";
    EXPECT_EQ(AI_EvalFunc_OBJUserBitsSetMask_C(nullptr, 1, 0), -1);
    EXPECT_EQ(AI_EvalFunc_OBJUserBitsGet_C(nullptr), 0);
    EXPECT_EQ(AI_EvalFunc_OBJControlFlagsGet_C(nullptr), 0);
    AI_EvalFunc_OBJTimeFactorSet_C(o, 1.5f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_OBJTimeFactorGet_C(o), 1.5f) << "not truncated";
    // The record is taken away for the two calls below and then put back, so the object is whole
    // again for the fixture. Without it the time factor reads as 1, and the flag setter has to
    // cope with having nothing to write to.
    OBJ_tdst_Extended *ext = o->pst_Extended;
    o->pst_Extended = nullptr;
    EXPECT_FLOAT_EQ(AI_EvalFunc_OBJTimeFactorGet_C(o), 1.0f) << "no extended record";
    AI_EvalFunc_OBJExtFlagsSetMask_C(o, 1, 0);
    o->pst_Extended = ext;
}

// kShown and kListed tell whether the object is in the display list and in the active list. The
// calls change them as a result of kHidden and kDisabled, so each step checks both the cause and
// the effect.
TEST_F(ObjectFlags, hidingMovesTheObjectOutOfTheDisplayListOnce) {
    OBJ_tdst_GameObject *o = ScriptObject(Instance(), OBJ_C_IdentityFlag_Anims);
    // Hiding needs an object that is really in the display list, so it is added first and the
    // assertion stops the test if that did not work.
    WOR_AddObjectToDisplay(o, World);
    ASSERT_TRUE(o->ul_ControlFlags & kShown);
    On(o, [](Builder &l) { l.Int(1).Call(8152); });
    EXPECT_TRUE(o->ul_ControlFlags & kHidden);
    EXPECT_FALSE(o->ul_ControlFlags & kShown);
    // The node form takes its operand and leaves no result, although the C++ twin below returns
    // the upper half of the control word.
    EXPECT_EQ(AI_gi_StackLevel, 0);
    EXPECT_EQ(AI_EvalFunc_OBJHiddenSet_C(o, 1), int32_t(o->ul_ControlFlags & 0xFFFF0000u)) << "already hidden";
    On(o, [](Builder &l) { l.Int(0).Call(8152); });
    EXPECT_FALSE(o->ul_ControlFlags & kHidden);
    EXPECT_TRUE(o->ul_ControlFlags & kShown);

    const uint32_t upper = AI_EvalFunc_OBJControlFlagsSetMask_C(o, int32_t(kHidden | kDisabled), 0);
    EXPECT_EQ(upper, o->ul_ControlFlags & 0xFFFF0000u);
    EXPECT_FALSE(o->ul_ControlFlags & (kShown | kListed)) << "out of both lists";
    // Passing the unchanged word sends the object through the setter once more while it is in
    // neither list.
    EXPECT_EQ(OBJ_SetControlFlags(o, o->ul_ControlFlags) & kDisabled, kDisabled) << "kept disabled: removal again is harmless";
    EXPECT_FALSE(o->ul_ControlFlags & (kShown | kListed));
    // Clearing both bits in one call must bring the object back into both lists, with no separate
    // call to add it.
    OBJ_SetControlFlags(o, o->ul_ControlFlags & ~(kHidden | kDisabled));
    EXPECT_TRUE(o->ul_ControlFlags & kShown);
    EXPECT_TRUE(o->ul_ControlFlags & kListed);
}

// Adds counters kept in script variables, so that a test can see how often a callback ran.
class ObjectDisable : public ObjectFlags {
protected:
    static int32_t VarInt(const AI_tdst_Instance *instance, uint32_t offset) {
        int32_t v;
        // Copied as bytes because the buffer is addressed by byte offset. Two counters therefore
        // sit four bytes apart, at 0 and 4.
        std::memcpy(&v, instance->pc_VarsBuffer + offset, 4);
        return v;
    }
    // Builds a callback body that adds one to the integer at the given offset, where VarInt can
    // read it back.
    static Builder Count(int32_t offset) {
        Builder list;
        list.Var(kInt, offset).Keyword(2203);
        return list;
    }
};

// The place in the callback list is the kind, so after four empty places kind 4 counts at offset 0
// and kind 5 at offset 4. Disabling runs neither. The first enabling runs both and leaves the
// activated bit set, which keeps later enablings from running them again.
TEST_F(ObjectDisable, enablingRunsTheActivationCallbacksUnlessTheyRan) {
    ModelCallbacks({nullptr, nullptr, nullptr, nullptr, Function(Count(0)), Function(Count(4))});
    AI_tdst_Instance *instance = Instance();
    OBJ_tdst_GameObject *o = ScriptObject(instance);
    On(o, [](Builder &l) { l.Int(1).Call(8153); });
    EXPECT_TRUE(o->ul_ControlFlags & kDisabled);
    EXPECT_FALSE(o->ul_ControlFlags & kListed);
    EXPECT_EQ(VarInt(instance, 0) + VarInt(instance, 4), 0);
    On(o, [](Builder &l) { l.Int(0).Call(8153); });
    EXPECT_FALSE(o->ul_ControlFlags & kDisabled);
    EXPECT_TRUE(o->ul_ControlFlags & kListed);
    EXPECT_EQ(VarInt(instance, 4), 1) << "kind 5";
    EXPECT_EQ(VarInt(instance, 0), 1) << "kind 4";
    EXPECT_TRUE(o->uc_MiscFlags & OBJ_C_MiscFlag_Activated);
    AI_EvalFunc_OBJDisable_C(o, 0);
    EXPECT_EQ(VarInt(instance, 0), 1) << "already enabled: nothing runs";
    // Unlike the call before, this round really changes the state, so only the activated bit can
    // hold the callbacks back.
    AI_EvalFunc_OBJDisable_C(o, 1);
    AI_EvalFunc_OBJDisable_C(o, 0);
    EXPECT_EQ(VarInt(instance, 0), 1) << "the activation bit is set";
}

// The first father in the link record is the level's, the second the current one. A null first
// father marks a link made by a script: disabling then drops the record and its identity flag, and
// otherwise keeps both.
TEST_F(ObjectDisable, disablingDropsOnlyALinkMadeAtRunTime) {
    OBJ_tdst_GameObject *father = ScriptObject(Instance());
    for (bool fromLevel : {true, false}) {
        SCOPED_TRACE(fromLevel ? "level link" : "script link");
        OBJ_tdst_GameObject *child = ScriptObject(Instance());
        // The record is allocated rather than local because the object takes it over, and the
        // disable call drops it in the script-link pass.
        child->pst_Base->pst_Hierarchy = static_cast<OBJ_tdst_Hierarchy *>(
            Allocator::Allocate(Mem_GetDefaultAllocator(), sizeof(OBJ_tdst_Hierarchy)));
        *child->pst_Base->pst_Hierarchy = {fromLevel ? father : nullptr, father, MATH_IdentityMatrix};
        child->ul_IdentityFlags |= OBJ_C_IdentityFlag_Hierarchy;
        AI_EvalFunc_OBJDisable_C(child, 1);
        EXPECT_TRUE(child->ul_ControlFlags & kDisabled);
        EXPECT_EQ(bool(child->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy), fromLevel);
        EXPECT_EQ(child->pst_Base->pst_Hierarchy != nullptr, fromLevel);
    }
}

} // namespace

namespace {

class GroupFlags : public ObjectFlags {};

// The calls run on the owner but act on the members of its group. The owner was not added to the
// group, so its own bits must stay clear.
TEST_F(GroupFlags, groupBuiltInsReachEveryLiveMember) {
    OBJ_tdst_GameObject *a = ScriptObject(Instance(), OBJ_C_IdentityFlag_Anims);
    OBJ_tdst_GameObject *b = ScriptObject(Instance());
    OBJ_tdst_GameObject *owner = ScriptObject(Instance());
    On(owner, [](Builder &l) { l.Int(1).Call(15300); });
    EXPECT_FALSE(owner->ul_ControlFlags & kHidden) << "no group: nothing";
    GRP_tdst_Group *group = GRP_Create();
    GRP_AddObject(group, a);
    GRP_AddObject(group, b);
    GRP_ObjAttachGroup(owner, group);
    // The flag is raised as well as the group attached, so that the owner is marked as having one.
    owner->ul_IdentityFlags |= OBJ_C_IdentityFlag_Group;
    On(owner, [](Builder &l) { l.Int(1).Call(15300); });
    On(owner, [](Builder &l) { l.Int(1).Call(15301); });
    for (OBJ_tdst_GameObject *m : {a, b}) EXPECT_EQ(m->ul_ControlFlags & (kHidden | kDisabled), kHidden | kDisabled);
    EXPECT_FALSE(owner->ul_ControlFlags & (kHidden | kDisabled)) << "the owner is no member";
    AI_EvalFunc_OBJGroupHiddenSet_C(owner, 0);
    AI_EvalFunc_OBJGroupDisable_C(owner, 0);
    for (OBJ_tdst_GameObject *m : {a, b}) EXPECT_EQ(m->ul_ControlFlags & (kHidden | kDisabled), 0u);
}

// The collision data is built from local records: the collision points to a map, which holds an
// array of one cob pointer. The result is bit 0x2 of the cob's flags, so 0x3 gives 2 and 0x1 gives
// 0.
TEST_F(GroupFlags, theFirstCobsFlagIsReadAsItStands) {
    OBJ_tdst_GameObject *o = ScriptObject(Instance(), OBJ_C_IdentityFlag_ColMap);
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Call(8175); }), 0) << "no collision data";
    COL_tdst_Cob cob{};
    COL_tdst_Cob *cobs[1] = {&cob};
    COL_tdst_ColMap map{};
    map.uc_NbCobs = 1;
    map.dpst_Cob = cobs;
    OBJ_tdst_Collision collision{};
    collision.pst_CobMap = &map;
    // Kept for the end, because the local records vanish with the test and must not stay reachable
    // from the object.
    OBJ_tdst_Collision *saved = o->pst_Extended->pst_Collision;
    o->pst_Extended->pst_Collision = &collision;
    cob.uc_Flags = 0x2 | 0x1;
    EXPECT_EQ(IntOn(o, [](Builder &l) { l.Call(8175); }), 2) << "not reduced to 1";
    cob.uc_Flags = 0x1;
    EXPECT_EQ(AI_EvalFunc_OBJCobFlagTest_C(o), 0);
    cob.uc_Flags = 0x2;
    // The cob still has 0x2 set here, so the 0 can only come from the cleared identity flag.
    o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ColMap;
    EXPECT_EQ(AI_EvalFunc_OBJCobFlagTest_C(o), 0) << "identity 0x100 clear";
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_ColMap;
    o->pst_Extended->pst_Collision = saved;
}

} // namespace

namespace {

// The chain holds types 2, 3 and 2, so a call for type 2 must pass over the middle one and still
// reach the last. The operands are the type, an identifier, and 1 to disable or 0 to enable; -1
// asks for no particular identifier.
TEST_F(GroupFlags, modifiersOfATypeAreSwitchedOffAndOnInChainOrder) {
    MDF_tdst_ModifierType types[2] = {};
    types[0].ul_Id = 2;
    types[1].ul_Id = 3;
    MDF_tdst_Modifier chain[3] = {};
    chain[0].pst_Type = &types[0];
    chain[1].pst_Type = &types[1];
    chain[2].pst_Type = &types[0];
    // Links both directions in one pass. The outer ends stay null from the zero initialisation,
    // which gives the chain its end.
    for (int i = 0; i < 2; ++i) {
        chain[i].pst_Next = &chain[i + 1];
        chain[i + 1].pst_Prev = &chain[i];
    }
    OBJ_tdst_GameObject *o = ScriptObject(Instance());
    On(o, [](Builder &l) { l.Int(2).Int(-1).Int(1).Call(8173); });
    EXPECT_EQ(AI_gi_StackLevel, 0) << "no chain: the arguments are taken all the same";
    // The object only borrows this local chain, so the pointer is cleared again at the end of the
    // test.
    o->pst_Extended->pst_Modifiers = chain;
    On(o, [](Builder &l) { l.Int(2).Int(-1).Int(1).Call(8173); });
    EXPECT_TRUE(chain[0].ul_Flags & MDF_C_Flag_Disabled);
    EXPECT_FALSE(chain[1].ul_Flags & MDF_C_Flag_Disabled) << "another type";
    EXPECT_TRUE(chain[2].ul_Flags & MDF_C_Flag_Disabled);
    AI_EvalFunc_MDFDisable_C(o, 2, -1, 0);
    // The flags are joined by OR, so one modifier left disabled is enough to fail the check.
    EXPECT_FALSE((chain[0].ul_Flags | chain[2].ul_Flags) & MDF_C_Flag_Disabled);
    AI_EvalFunc_MDFDisable_C(o, 2, 1, 1);
    EXPECT_FALSE(chain[2].ul_Flags & MDF_C_Flag_Disabled) << "no identifiers outside type 23: nothing found";
    o->pst_Extended->pst_Modifiers = nullptr;
}

} // namespace
