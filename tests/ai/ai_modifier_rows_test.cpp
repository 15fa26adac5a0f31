// The modifier rows run as node lists over one world of real modifiers: a
// holder with trails (and a skeleton bone with one), a bone chain, a cloth,
// blades, object effects, a rope bridge, instances and a chain IK; a rope of
// four bones; a point object hanging from the holder; and a bare object.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "ai/builtins/AImodifier_builtins.h"
#include "base/memory/allocator.h"
#include "collision_script_fixture.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/animation/ANIstruct.h"
#include "engine/animation/GRPgroup.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFbonechain.h"
#include "engine/modifiers/MDFcloth.h"
#include "engine/modifiers/MDFeffect.h"
#include "engine/modifiers/MDFik.h"
#include "engine/modifiers/MDFrope.h"
#include "engine/modifiers/MDFropebridge.h"
#include "engine/modifiers/MDFsurfacesprites.h"
#include "engine/modifiers/MDFtrail.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/blades_modifiers.h"
#include "support/effect_holder.h"
#include "support/rope_rig.h"

namespace {

// With 1 as the third argument the key is not compared: the holder's blades are found although
// their key is 7. The result is dereferenced unchecked, so the object must have a modifier of the
// type.
template <class T> T *DataOf(OBJ_tdst_GameObject *o, uint32_t type) {
    return static_cast<T *>(MDF_FindModifier(o, type, 1, 0)->p_Data);
}

// Builds the whole world of modifiers in SetUp and gives the rows short accessors to it. The table
// test runs SetUp and TearDown again between rows, so both must work repeatedly on the same
// fixture object.
class ModifierRows : public CollisionScript {
protected:
    void SetUp() override {
        CollisionScript::SetUp();
        MATH_InitModule();
        MDF_InitTypes();
        // The animation flag is needed for the skeleton to be attached below through
        // ANI_ObjectAnim.
        holder = ScriptObject(Instance(), OBJ_C_IdentityFlag_Anims);
        skeletonBone = ScriptObject(Instance());
        bare = ScriptObject(Instance());
        target = ScriptObject(Instance());
        point = ScriptObject(Instance());
        skeleton = GRP_Create();
        // The bone is tied to the holder only through this group. Trail calls made on the holder
        // must follow it to find the bone's trail.
        GRP_AddObject(skeleton, skeletonBone);
        ANI_ObjectAnim(holder)->pst_Skeleton = skeleton;

        // The bone's trail shares identifier 1 with the holder's first one, so a call for key 1
        // must change both. Entry id 3 occurs in all three trails, so a width that ignores the key
        // would be seen in the second trail.
        trail1 = Trail(holder, 1, {0, 3});
        trail2 = Trail(holder, 2, {3});
        boneTrail = Trail(skeletonBone, 1, {3});
        // The value that 15738 must read back for key 1.
        trail1->ul_MaterialKey = 0x77;

        chain = GiveModifier(holder, 10);
        // The chain has a single point, so whatever a row does to it shows at index 0 of the
        // chain's arrays.
        Chain().ul_NbPoints = 1;
        Chain().apst_PointObject[0] = point;
        // The modifier is on the holder, not on the point. This link lets calls that start from
        // the point reach the chain.
        HangFrom(point, holder);

        GiveModifier(holder, 18);
        GiveBlades(holder, {7});
        // Two keys, so that the effect rows can show that key 6 is written while key 5 is left
        // alone.
        for (uint32_t key : {5u, 6u}) GiveObjectEffect(holder, key);
        GiveModifier(holder, 29);
        // Model 0 is the only one linked here. Row 15760 reads it back at index 0 and gets 0 at
        // index 5.
        GiveInstances(holder)->apst_Models[0] = target;
        // Two placements are made in advance because several rows write to or read from placement
        // 1 directly.
        MDF_Type31SetParam(MDF_Instances_Find(holder), 2);
        GiveModifier(holder, 25);
        GiveModifier(holder, MDF_C_TypeSurfaceSprites);

        top = ScriptObjectAt({0, 0, 10});
        // The vector outlives a row, so the bones of the world before must be dropped before the
        // new ones are added.
        bones.clear();
        // The bones hang straight below the top at heights 9, 8, 7 and 6, one unit apart like the
        // segment length given to the rope.
        for (int i = 0; i < 4; ++i) bones.push_back(ScriptObjectAt({0, 0, 9.0f - float(i)}));
        rope = RigRope(top, bones, 1.0f);
        // Point 2 is the one that 15717 finds when it looks down from bone 1, and the row pushes
        // it as 3.
        rope->dst_Points[2].ul_Kind = MDF_C_RopeKind_Fixed;
    }
    void TearDown() override {
        // The holder lets go of the skeleton before it is freed, so the base TearDown does not
        // meet a pointer to freed memory.
        ANI_ObjectAnim(holder)->pst_Skeleton = nullptr;
        GRP_Free(skeleton);
        // Some rows set the frame time, which is global. Clearing it keeps it from the rows and
        // tests that follow.
        TIM_gf_FrameDelta = 0.0f;
        CollisionScript::TearDown();
    }

    // Adds a trail whose entries carry the given ids and start at width 1. Ids are not positions:
    // {0, 3} makes two entries, with id 3 at position 1. The rows compare with the width of 1 to
    // show which entries were left alone.
    static MDF_tdst_TrailData *Trail(OBJ_tdst_GameObject *o, uint32_t identifier,
                                     std::initializer_list<uint32_t> indexes) {
        auto *t = static_cast<MDF_tdst_TrailData *>(GiveModifier(o, MDF_C_TrailType)->p_Data);
        t->ul_Identifier = identifier;
        t->ul_NbElements = uint32_t(indexes.size());
        // Zeroed memory sized for exactly the number of ids, so the loop below fills every entry.
        // ul_NbElements must stay equal to that number.
        t->dst_Element = static_cast<MDF_tdst_TrailElement *>(
            Mem_AllocZeroed(uint32_t(indexes.size() * sizeof(MDF_tdst_TrailElement))));
        uint32_t e = 0;
        for (uint32_t index : indexes) t->dst_Element[e++] = {index, 1.0f};
        return t;
    }
    // Sets only the link from the child to its father. The hierarchy flag is added first because
    // the record that OBJ_pst_GetHierarchy returns is written to without a null check.
    static void HangFrom(OBJ_tdst_GameObject *o, OBJ_tdst_GameObject *father) {
        const uint32_t flags = o->ul_IdentityFlags;
        OBJ_ChangeIdentityFlags(o, flags | OBJ_C_IdentityFlag_Hierarchy, flags);
        OBJ_pst_GetHierarchy(o)->pst_Father = father;
    }
    // Goes through the stored modifier instead of a search, since rows also read the flags of that
    // same modifier.
    MDF_tdst_BoneChainData &Chain() { return *static_cast<MDF_tdst_BoneChainData *>(chain->p_Data); }
    MDF_tdst_ClothData &Cloth() { return *DataOf<MDF_tdst_ClothData>(holder, 18); }
    MDF_tdst_BladesData &Blades() { return *DataOf<MDF_tdst_BladesData>(holder, MDF_C_TypeBlades); }
    // Keys 5 and 6 are the ones the holder has. The result is used unchecked and refers to the
    // live record, so it can both prepare a row and check it.
    MDF_tdst_EffectDissolve &Effect(uint32_t key) { return MDF_ObjectEffect_Find(holder, key)->st_Dissolve; }
    MDF_tdst_RopeBridgeData &Bridge() { return *MDF_RopeBridge_Find(holder); }
    MDF_tdst_InstancesData &Instances() { return *DataOf<MDF_tdst_InstancesData>(holder, MDF_C_TypeInstances); }
    MDF_tdst_ChainIKData &IK() { return *DataOf<MDF_tdst_ChainIKData>(holder, 25); }
    MDF_tdst_SurfaceSpritesData &Sprites() {
        return *DataOf<MDF_tdst_SurfaceSpritesData>(holder, MDF_C_TypeSurfaceSprites);
    }
    // The disabled flag belongs to the modifier, not to the trail data, so the chain is walked
    // until the modifier with this data turns up. A trail that is not on the given object answers
    // false, so the right owner must be passed.
    bool TrailDisabled(const MDF_tdst_TrailData *t, OBJ_tdst_GameObject *o) {
        for (MDF_tdst_Modifier *m = MDF_GetChain(o); m; m = m->pst_Next)
            if (m->p_Data == t) return m->ul_Flags & MDF_C_Flag_Disabled;
        return false;
    }
    // Each comparison adds 0 or 1. Row 15713 needs the sum over the whole rope, because it must
    // release all holds and not just the one of the bone it is given.
    int HeldPoints() const {
        int held = 0;
        for (uint32_t i = 0; i < rope->ul_NbPoints; ++i) held += rope->dst_Points[i].ul_Kind == MDF_C_RopeKind_Held;
        return held;
    }

    // These pointers are assigned anew by each SetUp and are stale after TearDown. Code that
    // outlives a row must read them again through the fixture.
    OBJ_tdst_GameObject *holder = nullptr, *skeletonBone = nullptr, *bare = nullptr, *target = nullptr,
                        *point = nullptr, *top = nullptr;
    std::vector<OBJ_tdst_GameObject *> bones;
    GRP_tdst_Group *skeleton = nullptr;
    MDF_tdst_TrailData *trail1 = nullptr, *trail2 = nullptr, *boneTrail = nullptr;
    // Row 15702 is checked on the flags of this modifier: they become MDF_C_Flag_ApplyAtDraw plus
    // the bits given. Giving 0x10 therefore drops a disabled flag set earlier, while giving the
    // disabled flag itself switches the chain off.
    MDF_tdst_Modifier *chain = nullptr;
    // The rope is rigged on the bones, not on the holder, so rope rows name one of the bones as an
    // argument.
    MDF_tdst_RopeData *rope = nullptr;
};

// One script call with its preparation and its expected outcome. The functions run in the order
// before, on, args, after, and the stack is checked ahead of after.
struct Row {
    const char *name;
    std::function<void()> before;                 // sets the modifiers up
    std::function<OBJ_tdst_GameObject *()> on;    // the called object
    std::function<void(datakit::NodeListBuilder &)> args; // the call with its arguments
    std::optional<int16_t> row;                   // what is pushed, none for nothing
    std::optional<double> pushed;                 // the value pushed (a float, a vector's x, else the word)
    std::function<bool()> after;                  // what the twin did
};

// Each row gets a freshly built world, so the rows do not depend on their order. The lambdas reach
// objects through this or through r, which look the pointers up when they run. A pointer copied
// while the table is built would be stale from the second row on.
TEST_F(ModifierRows, eachRowTakesItsArgumentsReachesItsTwinAndPushesItsResult) {
    using B = datakit::NodeListBuilder;
    const auto nothing = [] {};
    const auto any = [] { return true; };
    const auto onHolder = [this] { return holder; };
    const auto onPoint = [this] { return point; };
    // The word is worked out when a row's arguments are built, after the world was rebuilt, so it
    // names a bone that exists at that time.
    const auto r = [this](int i) { return Word(bones[size_t(i)]); };
    // Static storage lets the lambdas that capture only this take its address.
    static constexpr MATH_tdst_Vector alongX{1, 0, 0};
    // An empty fifth member means that nothing may be left on the stack. An empty sixth one leaves
    // the pushed value to the final check, as is done for object words that are not known while
    // the table is built.
    const Row rows[] = {
        {"15603 starts the swing of the bone's rope", nothing, onHolder,
         [&](B &l) { l.Int(r(0)).Int(1).Float(2.0f).Float(0.25f).Float(0.5f).Call(15603); }, std::nullopt,
         std::nullopt, [this] { return rope->st_Swing.m_fRamp == 0.25f && rope->st_Swing.m_fTimeScale == 0.5f; }},
        {"15604 the progress is the swing's amplitude", [this] { rope->st_Swing.m_fAmplitude = 0.6f; }, onHolder,
         [&](B &l) { l.Int(r(0)).Call(15604); }, AI_C_Row_Float, 0.6, any},
        {"15605 the travel ratio: the angle over ramp x amplitude",
         [this] {
             // The ramp times the amplitude is 0.5 x 0.6 = 0.3, and the angle of 0.15 over it
             // gives the expected 0.5.
             rope->st_Swing.m_fAngle = 0.15f;
             rope->st_Swing.m_fRamp = 0.5f;
             rope->st_Swing.m_fAmplitude = 0.6f;
         },
         onHolder, [&](B &l) { l.Int(r(0)).Call(15605); }, AI_C_Row_Float, 0.5, any},
        {"15606 the ratio is the ramp", [this] { rope->st_Swing.m_fRamp = 0.75f; }, onHolder,
         [&](B &l) { l.Int(r(0)).Call(15606); }, AI_C_Row_Float, 0.75, any},
        {"15700 key 1 switches the holder's and its bone's trails 1 off", nothing, onHolder,
         [](B &l) { l.Int(1).Int(0).Call(15700); }, std::nullopt, std::nullopt,
         [this] {
             // Key 1 is on the holder and on its bone, and both must go off. The holder's second
             // trail has key 2 and stays on.
             return TrailDisabled(trail1, holder) && TrailDisabled(boneTrail, skeletonBone) &&
                    !TrailDisabled(trail2, holder);
         }},
        {"15700 key -1 over the object and its skeleton", nothing, onHolder,
         [](B &l) { l.Int(-1).Int(0).Call(15700); }, std::nullopt, std::nullopt,
         [this] {
             // Key -1 takes in both identifiers of the holder as well as the trail on the
             // skeleton's bone.
             return TrailDisabled(trail1, holder) && TrailDisabled(trail2, holder) &&
                    TrailDisabled(boneTrail, skeletonBone);
         }},
        {"15701 sets the width of the entries of an id", nothing, onHolder,
         [](B &l) { l.Int(1).Int(3).Float(2.5f).Call(15701); }, std::nullopt, std::nullopt,
         [this] {
             // In the first trail, position 0 has id 0 and keeps its width of 1, and position 1
             // has id 3 and changes. The second trail's only entry also has id 3, but the key is
             // wrong, so it stays at 1.
             return trail1->dst_Element[0].f_Width == 1.0f && trail1->dst_Element[1].f_Width == 2.5f &&
                    boneTrail->dst_Element[0].f_Width == 2.5f && trail2->dst_Element[0].f_Width == 1.0f;
         }},
        {"15701 entry -1 is every entry", nothing, onHolder, [](B &l) { l.Int(2).Int(-1).Float(0.5f).Call(15701); },
         std::nullopt, std::nullopt,
         [this] { return trail2->dst_Element[0].f_Width == 0.5f && trail1->dst_Element[1].f_Width == 1.0f; }},
        {"15702 the bits, the disabled flag not kept", [this] { chain->ul_Flags |= MDF_C_Flag_Disabled; }, onPoint,
         [](B &l) { l.Int(12345).Int(0x10).Call(15702); }, std::nullopt, std::nullopt,
         [this] { return chain->ul_Flags == (MDF_C_Flag_ApplyAtDraw | 0x10); }},
        {"15702 the first argument has no effect", nothing, onPoint,
         [](B &l) { l.Int(int32_t(MDF_C_Flag_Disabled)).Int(0x20).Call(15702); }, std::nullopt, std::nullopt,
         [this] { return chain->ul_Flags == (MDF_C_Flag_ApplyAtDraw | 0x20); }},
        {"15702 bits with the disabled flag switch the chain off", nothing, onPoint,
         [](B &l) { l.Int(0).Int(int32_t(MDF_C_Flag_Disabled)).Call(15702); }, std::nullopt, std::nullopt,
         [this] { return chain->ul_Flags == (MDF_C_Flag_ApplyAtDraw | MDF_C_Flag_Disabled); }},
        {"15703 weight and impulse on the point's chain", [] { TIM_gf_FrameDelta = 0.5f; }, onHolder,
         [&](B &l) {
             // The vector is divided by the frame time: 3 / 0.5 = 6 in the step acceleration. The
             // weight of 2 pulls down, so it appears as -2 on z.
             l.Int(Word(point));
             Vector(l, {3, 0, 0});
             l.Float(2.0f).Call(15703);
         },
         std::nullopt, std::nullopt,
         [this] { return Chain().ast_StepAccel[0].x == 6.0f && Chain().ast_ConstantAccel[0].z == -2.0f; }},
        {"15704 a still frame counts as a sixtieth", [] { TIM_gf_FrameDelta = 0.0f; }, onHolder,
         [&](B &l) {
             // The frame time is 0, so a sixtieth stands in for it and 3 / (1/60) gives 180. That
             // avoids a division by zero, and the small tolerance covers the rounding.
             l.Int(Word(point));
             Vector(l, {3, 0, 0});
             l.Call(15704);
         },
         std::nullopt, std::nullopt, [this] { return std::fabs(Chain().ast_StepAccel[0].x - 180.0f) < 1e-3f; }},
        {"15705 drains the point's weight", nothing, onHolder, [&](B &l) { l.Int(Word(point)).Float(1.5f).Call(15705); },
         std::nullopt, std::nullopt, [this] { return Chain().ast_ConstantAccel[0].z == -1.5f; }},
        {"15706 clears the weights", [this] { Chain().ast_ConstantAccel[0].z = -4.0f; }, onHolder,
         [&](B &l) { l.Int(Word(point)).Call(15706); }, std::nullopt, std::nullopt,
         [this] { return Chain().ast_ConstantAccel[0].z == 0.0f; }},
        {"15707 the cloth's last collider", [this] { Cloth().pst_LastCollider = target; }, onHolder,
         [](B &l) { l.Call(15707); }, AI_C_Row_Object, std::nullopt, [this] { return StackInt() == Word(target); }},
        {"15708 the swing speed, signed",
         [this] {
             // The change of angle over the frame time is (0.2 - 0.1) / 0.05 = 2. The previous
             // angle is subtracted from the current one, so a swing going the other way reads
             // negative.
             rope->st_Swing.m_fAngle = 0.2f;
             rope->st_Swing.m_fPrevAngle = 0.1f;
             TIM_gf_FrameDelta = 0.05f;
         },
         onHolder, [&](B &l) { l.Int(r(0)).Call(15708); }, AI_C_Row_Float, 2.0, any},
        {"15709 moves: the swing starts", nothing, onHolder, [&](B &l) { l.Int(r(0)).Float(-1.0f).Call(15709); },
         std::nullopt, std::nullopt, [this] { return rope->st_Swing.m_bStarted == 1; }},
        {"15710 the swing's third word", [this] { rope->st_Swing.m_bTurned = 1; }, onHolder,
         [&](B &l) { l.Int(r(0)).Call(15710); }, AI_C_Row_Int, 1, any},
        {"15711 orients the rope", nothing, onHolder,
         [&](B &l) {
             // The arguments are the bone, the axis and two floats. The vector along x is what
             // makes the X axis flag the one to look for.
             l.Int(r(0));
             Vector(l, alongX);
             l.Float(2.0f).Float(0.4f).Call(15711);
         },
         std::nullopt, std::nullopt, [this] { return (rope->ul_Flags & MDF_C_Rope_AxisX) != 0; }},
        {"15712 the bone takes hold", nothing, onHolder,
         [&](B &l) {
             // Bone 1 belongs to rope point 1, so that is the point expected to become held.
             l.Int(r(1));
             Vector(l, alongX);
             l.Call(15712);
         },
         std::nullopt, std::nullopt, [this] { return rope->dst_Points[1].ul_Kind == MDF_C_RopeKind_Held; }},
        {"15713 releases every hold", [this] { MDF_Rope_Grab(rope, bones[1], &alongX); }, onHolder,
         [&](B &l) { l.Int(r(0)).Call(15713); }, std::nullopt, std::nullopt,
         [this] { return HeldPoints() == 0 && !(rope->ul_Flags & MDF_C_Rope_AxisX); }},
        {"15714 the turning bit as it lies", [this] { rope->ul_Flags |= MDF_C_Rope_Turning; }, onHolder,
         [&](B &l) { l.Int(r(0)).Call(15714); }, AI_C_Row_Int, 16, any},
        {"15714 0 while no turn runs", [this] { rope->ul_Flags |= MDF_C_Rope_Paused | MDF_C_Rope_Released; }, onHolder,
         [&](B &l) { l.Int(r(0)).Call(15714); }, AI_C_Row_Int, 0, any},
        {"15715 pushes 0", [this] { rope->ul_Flags |= MDF_C_Rope_Turning; }, onHolder,
         [&](B &l) { l.Int(r(0)).Call(15715); }, AI_C_Row_Int, 0, any},
        {"15716 takes a vector too and pushes 0", nothing, onHolder,
         [&](B &l) {
             // The vector has no influence on the result but must still be taken, or the stack
             // would hold more than the one pushed 0.
             l.Int(r(0));
             Vector(l, alongX);
             l.Call(15716);
         },
         AI_C_Row_Int, 0, any},
        {"15717 a fixed point further down", nothing, onHolder, [&](B &l) { l.Int(r(1)).Call(15717); }, AI_C_Row_Int, 3,
         any},
        {"15718 stops the swing and releases the rope, its other bits kept",
         [this] {
             // These two bits are set beforehand to show that the row adds the released bit and
             // does not overwrite the word.
             rope->ul_Flags |= MDF_C_Rope_Turning | MDF_C_Rope_Paused;
             rope->st_Swing.m_bStarted = 1;
         },
         onHolder, [&](B &l) { l.Int(r(0)).Call(15718); }, std::nullopt, std::nullopt,
         [this] {
             // All three bits must be present together. The comparison ignores others, so further
             // flags on the rope would not fail the row.
             const uint32_t kept = MDF_C_Rope_Turning | MDF_C_Rope_Paused | MDF_C_Rope_Released;
             return (rope->ul_Flags & kept) == kept && rope->st_Swing.m_bStarted == 0;
         }},
        {"15719 segment x points", nothing, onHolder, [&](B &l) { l.Int(r(0)).Call(15719); }, AI_C_Row_Float, 4.0, any},
        {"15720 the bone's pivot", nothing, onHolder, [&](B &l) { l.Int(r(1)).Call(15720); }, AI_C_Row_Object,
         std::nullopt, [this] { return StackInt() == Word(top); }},
        {"15730 the integer becomes the turn gain", nothing, onHolder, [&](B &l) { l.Int(r(0)).Int(3).Call(15730); },
         std::nullopt, std::nullopt, [this] { return rope->f_TurnGain == 3.0f; }},
        {"15731 a dropped rope's held point within the distance",
         [this] {
             // The bone takes hold, the rope counts as dropped, and the point's previous position
             // is set 0.25 away from the bone along x. That is within the given 0.5, so the row
             // pushes 1.
             MDF_Rope_Grab(rope, bones[1], &alongX);
             rope->ul_Flags |= MDF_C_Rope_Released;
             rope->dst_Points[1].st_PrevPos = bones[1]->pst_Matrices->T;
             rope->dst_Points[1].st_PrevPos.x += 0.25f;
         },
         onHolder, [&](B &l) { l.Int(r(0)).Float(0.5f).Call(15731); }, AI_C_Row_Int, 1, any},
        {"15731 not within a smaller distance",
         [this] {
             // The same gap of 0.25 as in the row above, but now the limit is 0.125, so the answer
             // is 0.
             MDF_Rope_Grab(rope, bones[1], &alongX);
             rope->ul_Flags |= MDF_C_Rope_Released;
             rope->dst_Points[1].st_PrevPos = bones[1]->pst_Matrices->T;
             rope->dst_Points[1].st_PrevPos.x += 0.25f;
         },
         onHolder, [&](B &l) { l.Int(r(0)).Float(0.125f).Call(15731); }, AI_C_Row_Int, 0, any},
        {"15732 holds the held point", [this] { MDF_Rope_Grab(rope, bones[1], &alongX); }, onHolder,
         [&](B &l) { l.Int(r(0)).Int(1).Call(15732); }, std::nullopt, std::nullopt,
         [this] { return (rope->ul_Flags & MDF_C_Rope_Paused) != 0; }},
        {"15733 the turn speed", [this] { rope->f_TurnSpeed = 1.25f; }, onHolder, [&](B &l) { l.Int(r(0)).Call(15733); },
         AI_C_Row_Float, 1.25, any},
        {"15734 adds to the bone's own point", nothing, onHolder,
         [&](B &l) {
             // The force is meant for the point of bone 1. Point 0 is checked as well, because it
             // must not receive a share.
             l.Int(r(1));
             Vector(l, {0, 2, 0});
             l.Call(15734);
         },
         std::nullopt, std::nullopt,
         [this] { return rope->dst_Points[1].st_Force.y == 2.0f && rope->dst_Points[0].st_Force.y == 0.0f; }},
        {"15735 a blades flag bit", nothing, onHolder, [](B &l) { l.Int(7).Int(3).Int(1).Call(15735); }, std::nullopt,
         std::nullopt, [this] { return (Blades().ul_Flags & 0x8) != 0; }},
        {"15736 a blades value", nothing, onHolder, [](B &l) { l.Int(7).Int(3).Float(0.5f).Call(15736); }, std::nullopt,
         std::nullopt, [this] { return Blades().af_Params[3] == 0.5f; }},
        {"15737 a blades value of the second group", nothing, onHolder, [](B &l) { l.Int(7).Int(3).Int(5).Call(15737); },
         std::nullopt, std::nullopt, [this] { return Blades().ul_Kind == 5u; }},
        {"15738 the trail's material", nothing, onHolder, [](B &l) { l.Int(1).Call(15738); }, AI_C_Row_Int, 0x77, any},
        {"15738 -1 without a trail of the key", nothing, onHolder, [](B &l) { l.Int(9).Call(15738); }, AI_C_Row_Int, -1,
         any},
        {"15739 the cloth's mean offset (no free point: 0)", nothing, onHolder, [](B &l) { l.Call(15739); },
         AI_C_Row_Float, 0.0, any},
        {"15740 lists a stander once", nothing, onHolder,
         [&](B &l) { l.Int(Word(target)).Call(15740).Int(Word(target)).Call(15740); }, std::nullopt, std::nullopt,
         [this] { return Bridge().ul_NbStanders == 1 && Bridge().apst_Stander[0] == target; }},
        {"15740 nothing past five", [this] {
             // Top and the four bones fill the five places. The target would be the sixth and must
             // be turned away, with the last place still held by the last bone.
             for (OBJ_tdst_GameObject *o : {top, bones[0], bones[1], bones[2], bones[3]})
                 MDF_RopeBridge_AddStander(&Bridge(), o);
         },
         onHolder, [&](B &l) { l.Int(Word(target)).Call(15740); }, std::nullopt, std::nullopt,
         [this] { return Bridge().ul_NbStanders == 5 && Bridge().apst_Stander[4] == bones[3]; }},
        {"15741 an effect parameter", nothing, onHolder, [](B &l) { l.Int(6).Int(3).Float(2.5f).Call(15741); },
         std::nullopt, std::nullopt, [this] { return Effect(6).f_GlowHold == 2.5f && Effect(5).f_GlowHold == 0.0f; }},
        {"15742 the mask with flag 0", nothing, onHolder, [](B &l) { l.Int(6).Int(0).Int(3).Call(15742); },
         std::nullopt, std::nullopt, [this] { return Effect(6).ul_MaskIndex == 3; }},
        {"15743 a flag from bit 0", nothing, onHolder, [](B &l) { l.Int(6).Int(1).Int(3).Call(15743); }, std::nullopt,
         std::nullopt, [this] { return Effect(6).ul_Flags == MDF_C_Effect_NoFloor; }},
        {"15744 starts a fade in", nothing, onHolder, [](B &l) { l.Int(6).Int(3).Call(15744); }, std::nullopt,
         std::nullopt, [this] { return Effect(6).ul_FadeState == 3; }},
        {"15744 in state (kind) 2 changes nothing", [this] { MDF_ObjectEffect_Find(holder, 6)->ul_Kind = 2; },
         onHolder, [](B &l) { l.Int(6).Int(0).Call(15744); }, std::nullopt, std::nullopt,
         [this] {
             // Both the dissolve state and the burst trigger are read, so a start carried out as
             // either of the other kinds would be noticed.
             const MDF_tdst_ObjectEffectData *e = MDF_ObjectEffect_Find(holder, 6);
             return e->st_Dissolve.ul_State == 0 && e->st_Burst.ul_Trigger == 0;
         }},
        {"15744 in state (kind) 1 sets the trigger", [this] { MDF_ObjectEffect_Find(holder, 6)->ul_Kind = 1; },
         onHolder, [](B &l) { l.Int(6).Int(4).Call(15744); }, std::nullopt, std::nullopt,
         [this] { return MDF_ObjectEffect_Find(holder, 6)->st_Burst.ul_Trigger == 1; }},
        {"15745 the effect's object", nothing, onHolder, [&](B &l) { l.Int(6).Int(0).Int(Word(target)).Call(15745); },
         std::nullopt, std::nullopt, [this] { return Effect(6).pst_Target == target; }},
        {"15746 the placement count", nothing, onHolder, [](B &l) { l.Int(4).Call(15746); }, std::nullopt, std::nullopt,
         [this] { return Instances().l_NbInstances == 4; }},
        {"15747 a placement's matrix", nothing, onHolder,
         [&](B &l) {
             // The placement's index comes first, then the position and the three axes as four
             // separate vectors.
             l.Int(1);
             for (MATH_tdst_Vector v : {MATH_tdst_Vector{1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}) Vector(l, v);
             l.Call(15747);
         },
         std::nullopt, std::nullopt, [this] { return Instances().dst_Instances[1].st_Matrix.T.z == 3.0f; }},
        {"15748 a placement's model", nothing, onHolder, [](B &l) { l.Int(1).Int(2).Call(15748); }, std::nullopt,
         std::nullopt, [this] { return Instances().dst_Instances[1].ul_Model == 2u; }},
        {"15749 a placement's word is the script's object word", nothing, onHolder,
         [&](B &l) { l.Int(1).Int(Word(target)).Call(15749); }, std::nullopt, std::nullopt,
         [this] { return Instances().dst_Instances[1].l_Enabled == Word(target); }},
        {"15758 the model read back", [this] { Instances().dst_Instances[1].ul_Model = 4; }, onHolder,
         [](B &l) { l.Int(1).Call(15758); }, AI_C_Row_Int, 4, any},
        {"15759 the word read back under row 0", [this] { Instances().dst_Instances[1].l_Enabled = Word(target); },
         onHolder, [](B &l) { l.Int(1).Call(15759); }, AI_C_Row_Bool, std::nullopt,
         [this] { return StackInt() == Word(target); }},
        {"15760 a linked object goes out as its word", nothing, onHolder, [](B &l) { l.Int(0).Call(15760); },
         AI_C_Row_Object, std::nullopt, [this] { return StackInt() == Word(target); }},
        {"15760 0 out of range", nothing, onHolder, [](B &l) { l.Int(5).Call(15760); }, AI_C_Row_Object, 0, any},
        {"15761 12 reads 1 past parameter 0",
         [this] {
             // The elapsed time is longer than the duration, 3 / 2 = 1.5, so the progress is held
             // at 1.
             Effect(6).f_Duration = 2.0f;
             Effect(6).f_Elapsed = 3.0f;
         },
         onHolder, [](B &l) { l.Int(6).Int(12).Call(15761); }, AI_C_Row_Float, 1.0, any},
        {"15761 5 reads 0", [this] { Effect(6).f_Duration = 2.0f; }, onHolder, [](B &l) { l.Int(6).Int(5).Call(15761); },
         AI_C_Row_Float, 0.0, any},
        {"15762 the effect's matrix with flag 0", nothing, onHolder,
         [&](B &l) {
             // Key and flag come before the four vectors. The y axis of (-1, 0, 0) supplies the -1
             // that is checked, a value that the identity matrix would not show.
             l.Int(6).Int(0);
             for (MATH_tdst_Vector v : {MATH_tdst_Vector{1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}) Vector(l, v);
             l.Call(15762);
         },
         std::nullopt, std::nullopt,
         [this] { return Effect(6).st_Placement.T.y == 2.0f && Effect(6).st_Placement.Jx == -1.0f; }},
        {"15763 the cloth's two winds", nothing, onHolder,
         [&](B &l) {
             // The first vector goes to the first wind and the second to the other. They differ in
             // axis and length, so a swap would fail.
             Vector(l, {1, 0, 0});
             Vector(l, {0, 2, 0});
             l.Call(15763);
         },
         std::nullopt, std::nullopt, [this] { return Cloth().st_WindA.x == 1.0f && Cloth().st_WindB.y == 2.0f; }},
        {"15764 resets the cloth's timers", [this] { Cloth().f_TimeSmoothing = 3.0f; }, onHolder,
         [](B &l) { l.Call(15764); }, std::nullopt, std::nullopt, [this] { return Cloth().f_TimeSmoothing == 0.5f; }},
        {"15900 teleports the called object", nothing, onHolder,
         [&](B &l) {
             // No object is named in the arguments: the call moves the one it is run on, here the
             // holder.
             Vector(l, {1, 2, 3});
             l.Call(15900);
         },
         std::nullopt, std::nullopt, [this] { return holder->pst_Matrices->T.y == 2.0f; }},
        {"15901 places the given object", nothing, onHolder,
         [&](B &l) {
             // The object to move is the first argument. The holder, on which the call runs, is
             // checked as well because it must not move.
             l.Int(Word(target));
             Vector(l, {4, 5, 6});
             l.Call(15901);
         },
         std::nullopt, std::nullopt,
         [this] { return target->pst_Matrices->T.z == 6.0f && holder->pst_Matrices->T.z != 6.0f; }},
        {"15721 the third script parameter is the sprites' height", nothing, onHolder,
         [](B &l) { l.Float(0.7f).Call(15721); }, std::nullopt, std::nullopt, [this] { return Sprites().f_Height == 0.7f; }},
        {"15726 the first is the size", nothing, onHolder, [](B &l) { l.Float(0.3f).Call(15726); }, std::nullopt,
         std::nullopt, [this] { return Sprites().f_Size == 0.3f; }},
        {"15727 the second the second scale", nothing, onHolder, [](B &l) { l.Float(2.5f).Call(15727); },
         std::nullopt, std::nullopt, [this] { return Sprites().f_SecondScale == 2.5f; }},
        {"15728 the fourth the jitter", nothing, onHolder, [](B &l) { l.Float(0.125f).Call(15728); }, std::nullopt,
         std::nullopt, [this] { return Sprites().f_Jitter == 0.125f; }},
        {"15729 the fifth the offset amount", nothing, onHolder, [](B &l) { l.Float(4.0f).Call(15729); },
         std::nullopt, std::nullopt, [this] { return Sprites().f_OffsetAmount == 4.0f; }},
        {"15722 a layer record's integer is its material number", nothing, onHolder,
         [](B &l) { l.Int(2).Int(37).Call(15722); }, std::nullopt, std::nullopt,
         [this] { return Sprites().ast_Layers[2].ul_Material == 37u; }},
        {"15723 a layer record's third float is its second value", nothing, onHolder,
         [](B &l) { l.Int(1).Float(3.0f).Call(15723); }, std::nullopt, std::nullopt,
         [this] { return Sprites().ast_Layers[1].f_Second == 3.0f; }},
        {"15724 its second float the size variance", nothing, onHolder, [](B &l) { l.Int(1).Float(2.0f).Call(15724); },
         std::nullopt, std::nullopt, [this] { return Sprites().ast_Layers[1].f_SizeVariance == 2.0f; }},
        {"15725 its first float the size", nothing, onHolder, [](B &l) { l.Int(1).Float(1.0f).Call(15725); },
         std::nullopt, std::nullopt, [this] { return Sprites().ast_Layers[1].f_Size == 1.0f; }},
        {"15725 with a layer past the four changes none", nothing, onHolder,
         [](B &l) { l.Int(4).Float(9.0f).Call(15725); }, std::nullopt, std::nullopt,
         [this] {
             // Layers go from 0 to 3, so index 4 names none. The value 9 must turn up neither in a
             // layer nor in the offset amount.
             for (const MDF_tdst_SurfaceSpritesLayer &layer : Sprites().ast_Layers)
                 if (layer.f_Size == 9.0f) return false;
             return Sprites().f_OffsetAmount != 9.0f;
         }},
        {"15902 the end pose's translation", [this] { IK().st_EndPose.T = {7, 8, 9}; }, onHolder,
         [](B &l) { l.Call(15902); }, AI_C_Row_Vector, 7.0, any},
    };
    // The test framework has already run SetUp for the first row and will run TearDown after the
    // last one. Only the steps between two rows are made by hand, which keeps the calls in
    // balance.
    bool first = true;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        // This must come after the rebuild, which would wipe out the preparation, and before the
        // call, which reads it.
        row.before();
        On(row.on(), row.args);
        if (row.row) {
            // Stops the test at a wrong level, because the checks below read the top entry and
            // would otherwise look at something that is not the row's result.
            ASSERT_EQ(AI_gi_StackLevel, 1) << "every argument taken, one result";
            EXPECT_EQ(StackRow(), *row.row);
            // Expected values are kept as doubles and narrowed here: to a float for float and
            // vector rows, of which a vector gives its x, and to an integer word for the rest.
            if (row.pushed) {
                if (*row.row == AI_C_Row_Float || *row.row == AI_C_Row_Vector)
                    EXPECT_FLOAT_EQ(StackFloat(), float(*row.pushed));
                else
                    EXPECT_EQ(StackInt(), int32_t(*row.pushed));
            }
        } else {
            EXPECT_EQ(AI_gi_StackLevel, 0) << "every argument taken, nothing pushed";
        }
        // Runs last and before the next rebuild, since some of these checks still read the pushed
        // word from the stack or look at the changed modifiers.
        EXPECT_TRUE(row.after());
    }
}

// Without the modifier (on the bare object, or a rope call on an object that
// hangs from none) each row takes its arguments, changes nothing and its
// reader pushes 0; the trail material pushes -1.
TEST_F(ModifierRows, aMissingModifierDoesNothingAndReadersPushZero) {
    using B = datakit::NodeListBuilder;
    struct Missing {
        int16_t id;
        std::function<void(B &)> args;
        int16_t row; // -1: nothing pushed
        // Compared as a float for float and vector rows and as an integer for the others. Ignored
        // when the row is -1.
        int32_t pushed;
    };
    // Rope rows need a bone as their argument. This object hangs from no rope, so their search for
    // one ends without a result.
    const int32_t loose = Word(bare);
    // The value of the vectors does not matter here, only that the right number is taken. The
    // matrix rows need four of them and the cloth's winds two.
    const auto vectors = [this](B &l, int n) {
        for (int i = 0; i < n; ++i) Vector(l, {1, 1, 1});
    };
    // The table is filled by hand, so a new row is not covered until it is added. Rows 15900 and
    // 15901 are absent because they move objects without needing a modifier. Of the surface sprite
    // rows, 15721, 15722 and 15725 are listed.
    const Missing rows[] = {
        {15603, [&](B &l) { l.Int(loose).Int(1).Float(1).Float(1).Float(1); }, -1, 0},
        {15604, [&](B &l) { l.Int(loose); }, AI_C_Row_Float, 0},
        {15605, [&](B &l) { l.Int(loose); }, AI_C_Row_Float, 0},
        {15606, [&](B &l) { l.Int(loose); }, AI_C_Row_Float, 0},
        {15700, [](B &l) { l.Int(-1).Int(0); }, -1, 0},
        {15701, [](B &l) { l.Int(-1).Int(-1).Float(3); }, -1, 0},
        {15702, [](B &l) { l.Int(0).Int(0x10); }, -1, 0},
        {15703, [&](B &l) { l.Int(loose); vectors(l, 1); l.Float(1); }, -1, 0},
        {15704, [&](B &l) { l.Int(loose); vectors(l, 1); }, -1, 0},
        {15705, [&](B &l) { l.Int(loose).Float(1); }, -1, 0},
        {15706, [&](B &l) { l.Int(loose); }, -1, 0},
        {15707, [](B &) {}, AI_C_Row_Object, 0},
        {15708, [&](B &l) { l.Int(loose); }, AI_C_Row_Float, 0},
        {15709, [&](B &l) { l.Int(loose).Float(1); }, -1, 0},
        {15710, [&](B &l) { l.Int(loose); }, AI_C_Row_Int, 0},
        {15711, [&](B &l) { l.Int(loose); vectors(l, 1); l.Float(2).Float(0.4f); }, -1, 0},
        {15712, [&](B &l) { l.Int(loose); vectors(l, 1); }, -1, 0},
        {15713, [&](B &l) { l.Int(loose); }, -1, 0},
        {15714, [&](B &l) { l.Int(loose); }, AI_C_Row_Int, 0},
        {15717, [&](B &l) { l.Int(loose); }, AI_C_Row_Int, 0},
        {15718, [&](B &l) { l.Int(loose); }, -1, 0},
        {15719, [&](B &l) { l.Int(loose); }, AI_C_Row_Float, 0},
        {15720, [&](B &l) { l.Int(loose); }, AI_C_Row_Object, 0},
        {15730, [&](B &l) { l.Int(loose).Int(3); }, -1, 0},
        {15731, [&](B &l) { l.Int(loose).Float(9); }, AI_C_Row_Int, 0},
        {15732, [&](B &l) { l.Int(loose).Int(1); }, -1, 0},
        {15733, [&](B &l) { l.Int(loose); }, AI_C_Row_Float, 0},
        {15734, [&](B &l) { l.Int(loose); vectors(l, 1); }, -1, 0},
        {15735, [](B &l) { l.Int(7).Int(3).Int(1); }, -1, 0},
        {15736, [](B &l) { l.Int(7).Int(3).Float(1); }, -1, 0},
        {15737, [](B &l) { l.Int(7).Int(3).Int(1); }, -1, 0},
        {15738, [](B &l) { l.Int(-1); }, AI_C_Row_Int, -1},
        {15739, [](B &) {}, AI_C_Row_Float, 0},
        {15740, [&](B &l) { l.Int(Word(target)); }, -1, 0},
        {15741, [](B &l) { l.Int(6).Int(3).Float(1); }, -1, 0},
        {15742, [](B &l) { l.Int(6).Int(0).Int(1); }, -1, 0},
        {15743, [](B &l) { l.Int(6).Int(0).Int(1); }, -1, 0},
        {15744, [](B &l) { l.Int(6).Int(0); }, -1, 0},
        {15745, [&](B &l) { l.Int(6).Int(0).Int(Word(target)); }, -1, 0},
        {15746, [](B &l) { l.Int(3); }, -1, 0},
        {15747, [&](B &l) { l.Int(0); vectors(l, 4); }, -1, 0},
        {15748, [](B &l) { l.Int(0).Int(1); }, -1, 0},
        {15749, [](B &l) { l.Int(0).Int(1); }, -1, 0},
        {15758, [](B &l) { l.Int(0); }, AI_C_Row_Int, 0},
        {15759, [](B &l) { l.Int(0); }, AI_C_Row_Bool, 0},
        {15760, [](B &l) { l.Int(0); }, AI_C_Row_Object, 0},
        {15761, [](B &l) { l.Int(6).Int(12); }, AI_C_Row_Float, 0},
        {15762, [&](B &l) { l.Int(6).Int(0); vectors(l, 4); }, -1, 0},
        {15763, [&](B &l) { vectors(l, 2); }, -1, 0},
        {15764, [](B &) {}, -1, 0},
        {15721, [](B &l) { l.Float(1); }, -1, 0},
        {15722, [](B &l) { l.Int(0).Int(1); }, -1, 0},
        {15725, [](B &l) { l.Int(0).Float(1); }, -1, 0},
        {15902, [](B &) {}, AI_C_Row_Vector, 0},
    };
    // The called object has no modifiers at all, so rows that search the called object find
    // nothing. Its position is saved to show at the end that it did not move.
    OBJ_tdst_GameObject *fresh = ScriptObject(Instance());
    const MATH_tdst_Vector at = fresh->pst_Matrices->T;
    // Unlike the test above, all rows share one world. That works because none may change it, and
    // the checks after the loop look at the outcome of the whole sequence.
    for (const Missing &m : rows) {
        SCOPED_TRACE(m.id);
        // SetUp does not run between these rows, so the count of vectors used is put back by hand
        // before each one.
        VectorsUsed = 0;
        On(fresh, [&](B &l) {
            m.args(l);
            l.Call(m.id);
        });
        if (m.row < 0) {
            EXPECT_EQ(AI_gi_StackLevel, 0);
            continue;
        }
        // Leaves the test if nothing was pushed, as there would be no top entry for the two checks
        // that follow.
        ASSERT_EQ(AI_gi_StackLevel, 1);
        EXPECT_EQ(StackRow(), m.row);
        if (m.row == AI_C_Row_Float || m.row == AI_C_Row_Vector)
            EXPECT_EQ(StackFloat(), float(m.pushed));
        else
            EXPECT_EQ(StackInt(), m.pushed);
    }
    EXPECT_EQ(fresh->pst_Matrices->T.x, at.x);
    // The world still contains a working rope and trail. Calls that found no target of their own
    // must not have fallen back on these.
    EXPECT_EQ(rope->st_Swing.m_bStarted, 0) << "the rope of another object untouched";
    EXPECT_FALSE(TrailDisabled(trail1, holder));
}

} // namespace
