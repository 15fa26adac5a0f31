// Particle-generator and visual built-ins run as node lists on objects of the
// fixture's world: the generator of the called object's visual and the
// visual's flags, material override, shared graphic object and references.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "ai/builtins/AIparticles.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "graphics/material.h"
#include "collision_script_fixture.h"
#include "support/particle_holder.h"

namespace {

// Each test makes an object with Holder (a generator on its visual) or Plain (a visual without
// one), runs a built-in on it through On or through the matching _C function, and reads the
// generator or the visual directly. Many cases are run on both kinds, since a built-in must cope
// with an object that has no generator.
class ParticleBuiltins : public CollisionScript {
protected:
    void SetUp() override {
        // The type table comes first, then the generator's type is entered in it, and both precede
        // the base fixture, so the type is known before a test makes a generator.
        GFX_InitTypeTable();
        ParticleGen_Register();
        CollisionScript::SetUp();
        // The id counter is shared by the whole program. Putting it back makes the id 2 expected
        // below independent of the tests that ran before.
        ParticleGen_gl_NextInstanceId = ParticleGen_C_FirstId;
    }
    void TearDown() override {
        // The world goes first, while the generator's type is still in the table, and the table is
        // reset after it.
        CollisionScript::TearDown();
        GFX_InitTypeTable();
    }
    // A script object whose visual holds a generator of 4 particles with flags 0x40.
    OBJ_tdst_GameObject *Holder(ParticleGenerator **generator = nullptr) {
        // The generator belongs to the object's visual. The optional pointer handed back is
        // borrowed and adds no use to its count.
        OBJ_tdst_GameObject *o = ScriptObject(Instance());
        ParticleGenerator *g = GiveParticleGenerator(o, 4);
        if (generator) *generator = g;
        return o;
    }
    // A script object with a visual holding a bare graphic object.
    OBJ_tdst_GameObject *Plain() {
        OBJ_tdst_GameObject *o = ScriptObject(Instance());
        // Goes through the call instead of setting the bits directly, because the base and visual
        // blocks that OBJ_pst_GetVisual reads must exist, not just be flagged.
        OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu,
                                o->ul_IdentityFlags);
        return o;
    }
    // Objects travel through a script as address words; the tests write a null object as the
    // constant 0.
    void Object(Builder &l, const OBJ_tdst_GameObject *o) { l.Constant(kObject, Word(o)); }
};

struct GeneratorCase {
    const char *name;
    bool generator; // the called object's visual holds one
    std::function<void(datakit::NodeListBuilder &)> list;
    int16_t row; // what is pushed (0: nothing)
    // Empty when nothing is expected on the stack; a double holds the integer and the float
    // results alike.
    std::optional<double> pushed;
    std::function<bool(const ParticleGenerator *, uint8_t miscFlags)> after; // null generator without one
    // Handed to On. The one case with false is 8404, which reads the shared counter and needs no
    // object.
    bool resets = true; // the built-in addresses the called object
};

TEST_F(ParticleBuiltins, eachGeneratorBuiltInReadsAndWritesTheGenerator) {
    using B = datakit::NodeListBuilder;
    // For the cases where the pushed value is all that matters, or where there is no generator to
    // look at.
    const auto any = [](const ParticleGenerator *, uint8_t) { return true; };
    // The generator starts with flags 0x40. In 8406, (0x40 | 0x81) without 0x41 leaves 0x80: a bit
    // named in both words ends up clear. In 8460 the same rule on the second word turns 0x9 and
    // 0x1 into 0x8, and the first word keeps its 0x40. For 8408 the indices 31, 32 and 34 reach
    // fields outside af_Params, and 2.7 is cut to the whole number 2 for the motion mode.
    const GeneratorCase cases[] = {
        {"8406 sets and clears, clear wins", true, [](B &l) { l.Int(0x81).Int(0x41).Call(8406); }, 0, std::nullopt,
         [](const ParticleGenerator *g, uint8_t misc) { return g->ul_Flags == 0x80u && !(misc & 0x08); }},
        {"8406 without a generator still clears the bit", false, [](B &l) { l.Int(0x81).Int(0).Call(8406); }, 0,
         std::nullopt, [](const ParticleGenerator *, uint8_t misc) { return !(misc & 0x08); }},
        {"8460 on the second word", true, [](B &l) { l.Int(0x9).Int(0x1).Call(8460); }, 0, std::nullopt,
         [](const ParticleGenerator *g, uint8_t) { return g->ul_Flags2 == 0x8u && g->ul_Flags == 0x40u; }},
        {"8407 the flags", true, [](B &l) { l.Call(8407); }, AI_C_Row_Int, 0x40, any},
        {"8407 without a generator reads 0", false, [](B &l) { l.Call(8407); }, AI_C_Row_Int, 0, any},
        {"8408 a parameter", true, [](B &l) { l.Int(23).Float(1.5f).Call(8408); }, 0, std::nullopt,
         [](const ParticleGenerator *g, uint8_t) { return g->af_Params[23] == 1.5f; }},
        {"8408 31 the rate", true, [](B &l) { l.Int(31).Float(12.0f).Call(8408); }, 0, std::nullopt,
         [](const ParticleGenerator *g, uint8_t) { return g->f_Rate == 12.0f; }},
        {"8408 (32, 2.7) motion mode 2", true, [](B &l) { l.Int(32).Float(2.7f).Call(8408); }, 0, std::nullopt,
         [](const ParticleGenerator *g, uint8_t) { return g->uc_MotionMode == 2; }},
        {"8408 34 the second motion value", true, [](B &l) { l.Int(34).Float(-3.0f).Call(8408); }, 0, std::nullopt,
         [](const ParticleGenerator *g, uint8_t) { return g->f_MotionB == -3.0f; }},
        {"8408 35 does nothing", true, [](B &l) { l.Int(35).Float(9.0f).Call(8408); }, 0, std::nullopt,
         [](const ParticleGenerator *g, uint8_t) { return g->f_MotionB == 0.0f && g->f_Rate == 0.0f; }},
        {"8409 30", true, [](B &l) { l.Int(30).Call(8409); }, AI_C_Row_Float, 0.25, any},
        {"8409 31 reads 0", true, [](B &l) { l.Int(31).Call(8409); }, AI_C_Row_Float, 0.0, any},
        {"8409 34 reads 0", true, [](B &l) { l.Int(34).Call(8409); }, AI_C_Row_Float, 0.0, any},
        {"8409 without a generator reads 0", false, [](B &l) { l.Int(30).Call(8409); }, AI_C_Row_Float, 0.0, any},
        {"8404 the next id", false, [](B &l) { l.Call(8404); }, AI_C_Row_Int, 2, any, false},
        {"8459 1 the second death child", true, [](B &l) { l.Int(1).Constant(kObject, 0).Call(8459); }, 0,
         std::nullopt, [](const ParticleGenerator *g, uint8_t) { return !g->pst_ChildAtDeathB; }},
        {"8456 detaches into scripted motion", true, [](B &l) { l.Call(8456); }, 0, std::nullopt,
         [](const ParticleGenerator *g, uint8_t) { return g->ul_Flags == (0x40u | ParticleGen_Flag_Scripted); }},
        {"8456 without a generator", false, [](B &l) { l.Call(8456); }, 0, std::nullopt, any},
    };
    for (const GeneratorCase &c : cases) {
        SCOPED_TRACE(c.name);
        ParticleGenerator *g = nullptr;
        OBJ_tdst_GameObject *o = c.generator ? Holder(&g) : Plain();
        // A value other than 0, so that reading parameter 30 can be told from the 0 that the
        // refused reads push.
        if (g) g->af_Params[30] = 0.25f;
        // Set beforehand, so that the cases checking for a clear bit prove that the built-in
        // cleared it.
        o->uc_MiscFlags |= 0x08;
        On(o, c.list, c.resets);
        ExpectPushed(c.row, c.pushed);
        EXPECT_TRUE(c.after(g, o->uc_MiscFlags));
        // Puts the called object back before the next case, whatever this one left there.
        AI_gpst_CalledGameObject = AI_gpst_CurrentGameObject;
    }
}

TEST_F(ParticleBuiltins, instancesTriggersAndPrivateCopies) {
    ParticleGenerator *g = nullptr;
    OBJ_tdst_GameObject *o = Holder(&g);
    const Vec at{1, 2, 3}, none{0, 0, 0};
    // Pushes the place, three zero vectors and a null object, in the order in which the direct
    // call further down takes them.
    const auto add = [&](Builder &l) {
        Vector(l, at);
        for (int i = 0; i < 3; ++i) Vector(l, none);
        l.Constant(kObject, 0).Call(8400);
    };
    EXPECT_EQ(IntOn(o, add), 2) << "ids come from the shared counter";
    // IntOn reads the result but leaves it on the stack, so it is dropped before the next script
    // runs.
    AI_DropValues(1);
    // With the instance added above this makes 32, which fills the state; the next one is refused
    // with -1. An object without a generator gives 0 instead, so a caller can tell the two apart.
    for (int i = 0; i < 31; ++i) AI_EvalFunc_GFXParticleAddInstance_C(o, &at, &none, &none, &none, nullptr);
    EXPECT_EQ(IntOn(o, add), -1) << "a full state";
    AI_DropValues(1);
    EXPECT_EQ(IntOn(Plain(), add), 0) << "no generator";
    AI_DropValues(1);
    On(o, [](Builder &l) { l.Int(5).Call(8401); });
    // 8401 does not itself take an instance out of the state; the count stays at 32.
    EXPECT_EQ(Particle_GetState(o)->l_NumInstances, 32);

    // The trigger rebuilds the state: one fresh instance.
    o->uc_MiscFlags |= 0x08;
    On(o, [](Builder &l) { l.Int(0).Call(8403); });
    // The change stamp goes from 0 to 1, and the bit set above is cleared along with the rebuild.
    EXPECT_EQ(g->l_ChangeStamp, 1);
    EXPECT_EQ(Particle_GetState(o)->l_NumInstances, 1);
    EXPECT_EQ(o->uc_MiscFlags & 0x08, 0);
    // The trigger object is a global, and it must not go on pointing at the object once the call
    // is over.
    EXPECT_EQ(ParticleGen_gpst_TriggerObject, nullptr);

    // A private copy: the other sharer keeps the shared generator's values.
    OBJ_tdst_GameObject *other = Plain();
    // Both visuals now refer to one generator, which its use count of 2 shows.
    AI_EvalFunc_OBJVisualShare_C(other, o);
    EXPECT_EQ(Particle_GetGenerator(other), g);
    EXPECT_EQ(g->st_Header.l_UseCount, 2);
    On(o, [](Builder &l) { l.Call(8454); });
    ParticleGenerator *own = Particle_GetGenerator(o);
    // An assertion, because what follows writes through own and would prove nothing if it were
    // still the shared generator.
    ASSERT_NE(own, g);
    EXPECT_EQ(own->st_Header.l_UseCount, 1);
    // The copy gave back one use of the shared generator. The one left is that of the other
    // visual, which keeps g valid for the checks below.
    EXPECT_EQ(g->st_Header.l_UseCount, 1);
    AI_EvalFunc_GFXParticleParamSet_C(o, 4, 7.0f);
    EXPECT_EQ(own->af_Params[4], 7.0f);
    EXPECT_EQ(g->af_Params[4], 0.0f) << "the other sharer unchanged";

    // Static particles, the reference frame and the reference object.
    AI_EvalFunc_GFXParticleAddParticle_C(o, &at, &none, &none, &none, 0);
    // The axes of a quarter turn about z: perpendicular and of length one, and different from the
    // identity so that a row left unset would show.
    const Vec x{0, 1, 0}, y{-1, 0, 0}, z{0, 0, 1};
    AI_EvalFunc_GFXParticleRefMatrixSet_C(o, &at, &x, &y, &z);
    ExpectVec(own->st_ReferenceMatrix.T, at);
    ExpectVec(Matrix_GetRow(&own->st_ReferenceMatrix, 0), x);
    OBJ_tdst_GameObject *reference = ScriptObjectAt({5, 6, 7});
    // Naming a reference object also writes its place into the reference matrix at once, over the
    // one set by hand before.
    On(o, [&](Builder &l) { Object(l, reference); l.Call(8453); });
    EXPECT_EQ(own->pst_ReferenceObject, reference);
    ExpectVec(own->st_ReferenceMatrix.T, {5, 6, 7});
}

// 8458 gives every particle of the called object's generator the velocity
// D x -(strength / l) x (1 - falloff / l), D the particle's place from the
// point and l its length: toward the point for a positive strength; a
// jitter adds up to that much to each component.
TEST_F(ParticleBuiltins, theBlastSetsEveryParticlesVelocityFromThePoint) {
    struct Case {
        const char *name;
        float strength, falloff, jitter;
        Vec near, far; // the velocities of the particles at (3, 0, 0) and (1, 0, -4)
    };
    // Near is D = (2, 0, 0) with l = 2, far is D = (0, 0, -4) with l = 4. Strength 2 gives the
    // factors -1 and -0.5, so both speeds are 2: without a falloff the distance does not change
    // the speed. Strength -3 with falloff 1 gives 1.5 x 0.5 = 0.75 and 0.75 x 0.75 = 0.5625, hence
    // the speeds 1.5 and 2.25 away from the point.
    const Case cases[] = {
        {"toward the point, weaker further away", 2.0f, 0.0f, 0.0f, {-2, 0, 0}, {0, 0, 2}},
        {"away from it, with a falloff", -3.0f, 1.0f, 0.0f, {1.5f, 0, 0}, {0, 0, -2.25f}},
        {"with a jitter", 2.0f, 0.0f, 0.5f, {-2, 0, 0}, {0, 0, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_tdst_GameObject *o = Holder();
        const Vec none{0, 0, 0}, at[2] = {{3, 0, 0}, {1, 0, -4}};
        for (const Vec &p : at) AI_EvalFunc_GFXParticleAddParticle_C(o, &p, &none, &none, &none, 0);
        ParticleInstance &instance = Particle_GetState(o)->pst_Instances[0];
        // The loop below reads two particles, so it must not run when fewer were added.
        ASSERT_EQ(instance.uw_NumParticles, 2);
        On(o, [&](Builder &l) {
            // The point, which the near particle lies beside along x and the far one below along
            // z; neither lies on it, so l is not 0.
            Vector(l, {1, 0, 0});
            l.Float(c.strength).Float(c.falloff).Float(c.jitter).Call(8458);
        });
        const Vec want[2] = {c.near, c.far};
        for (int i = 0; i < 2; ++i) {
            const Vec &v = instance.pst_Particles[i].st_Velocity;
            const float d[3] = {v.x - want[i].x, v.y - want[i].y, v.z - want[i].z};
            bool moved = false;
            for (float e : d) {
                // The jitter is random, so each component is held to a band around the computed
                // value instead of to one number.
                EXPECT_LE(std::fabs(e), c.jitter + 1e-5f) << "particle " << i;
                moved |= e != 0.0f;
            }
            // Without a jitter the result must match to the last bit, which the chosen values
            // allow. With one, at least one component must differ, which shows that the jitter was
            // applied.
            EXPECT_EQ(moved, c.jitter != 0.0f) << "particle " << i;
        }
    }
    SCOPED_TRACE("without a generator: the arguments taken, nothing done");
    On(Plain(), [&](Builder &l) {
        Vector(l, {1, 0, 0});
        l.Float(1.0f).Float(0.0f).Float(0.0f).Call(8458);
    });
    // The arguments must leave the stack even when there is nothing to act on, or the values after
    // them would be misread.
    EXPECT_EQ(AI_gi_StackLevel, 0);
}

TEST_F(ParticleBuiltins, visualFlagsMaterialsAndSharing) {
    OBJ_tdst_GameObject *o = Plain(), *source = Plain();
    OBJ_tdst_Visual *v = OBJ_pst_GetVisual(o), *s = OBJ_pst_GetVisual(source);
    v->ul_VisualFlags = 0x0F;
    On(o, [](Builder &l) { l.Int(0x30).Int(0x11).Call(8177); });
    // (0x0F | 0x30) is 0x3F, and taking 0x11 away leaves 0x2E; the bit 0x10 is in both words and
    // ends up clear.
    EXPECT_EQ(v->ul_VisualFlags, 0x2Eu) << "clear wins";
    s->ul_VisualFlags = 0x1234;
    AI_EvalFunc_GFXVisualFlagsCopy_C(o, source);
    // The copy replaces the whole word and keeps none of the target's earlier bits.
    EXPECT_EQ(v->ul_VisualFlags, 0x1234u);

    // 8158: a multi-material of 3 with 4 takes sub-material 1; -1 clears; -2 does nothing.
    MAT_Register();
    MultiMaterial *multi = MultiMaterial_CreateEmpty();
    MultiMaterial_SetCount(multi, 3);
    // These live on the stack and are lent to the multi-material by plain pointers, so they have
    // to be taken out again before it is released.
    GraphicObject subs[3];
    for (GraphicObject &sub : subs) GraphicObject_Init(&sub, GRO_C_TypeMaterial);
    for (int i = 0; i < 3; ++i) multi->dpst_SubMaterials[i] = &subs[i];
    s->pst_Material = multi;
    // The number wraps around the count of sub-materials: 4 modulo 3 is 1.
    On(o, [&](Builder &l) { Object(l, source); l.Int(4).Call(8158); });
    EXPECT_EQ(o->pst_Base->pst_OverlayMaterial, &subs[1]);
    // Run while an override is set, so that doing nothing can be told from clearing.
    AI_EvalFunc_OBJMaterialOverrideSet_C(o, source, -2);
    EXPECT_EQ(o->pst_Base->pst_OverlayMaterial, &subs[1]);
    AI_EvalFunc_OBJMaterialOverrideSet_C(o, source, -1);
    EXPECT_EQ(o->pst_Base->pst_OverlayMaterial, nullptr);
    // Emptied so that the release does not reach the stack objects. The source visual also drops
    // its pointer first, or it would be left with a material that is gone.
    for (int i = 0; i < 3; ++i) multi->dpst_SubMaterials[i] = nullptr;
    s->pst_Material = nullptr;
    GRO_Release(multi);

    // 8190 with a source takes its graphic object (one use more); without, lets it go.
    ParticleGenerator *g = nullptr;
    OBJ_tdst_GameObject *holder = Holder(&g);
    On(o, [&](Builder &l) { Object(l, holder); l.Call(8190); });
    EXPECT_EQ(v->pst_GraphicObject, g);
    EXPECT_EQ(g->st_Header.l_UseCount, 2);
    // A null source takes back the use added above; the generator lives on in its holder's visual.
    On(o, [](Builder &l) { l.Constant(kObject, 0).Call(8190); });
    EXPECT_EQ(v->pst_GraphicObject, nullptr);
    EXPECT_EQ(g->st_Header.l_UseCount, 1);
}

TEST_F(ParticleBuiltins, referenceObjectsAndTheirBlock) {
    OBJ_tdst_GameObject *o = Plain(), *a = Plain(), *b = Plain();
    OBJ_tdst_Visual *v = OBJ_pst_GetVisual(o);
    // 8186 keeps a fixed reference (bit 0x10 clear), takes one scripts may replace.
    v->pst_RefObject = a;
    On(o, [&](Builder &l) { Object(l, b); l.Call(8186); });
    EXPECT_EQ(v->pst_RefObject, a);
    v->st_RefBlock.ul_Flags = 0x10;
    On(o, [&](Builder &l) { Object(l, b); l.Call(8186); });
    EXPECT_EQ(v->pst_RefObject, b);
    // Taking the new reference keeps 0x10, so scripts may replace it again, and adds 0x08.
    EXPECT_EQ(v->st_RefBlock.ul_Flags, 0x18u);
    On(o, [](Builder &l) { l.Call(8187); });
    ExpectPushed(AI_C_Row_Object, Word(b));
    On(o, [&](Builder &l) { Object(l, a); l.Call(8193); });
    EXPECT_EQ(v->pst_RefObject2, a);
    // The second reference has its own mark, 0x20, in the same flags word.
    EXPECT_EQ(v->st_RefBlock.ul_Flags & 0x20u, 0x20u);
    EXPECT_EQ(AI_EvalFunc_OBJVisualRef2Get_C(o), a);

    // 8188 and 8192 on the block.
    v->st_RefBlock.ul_Flags = 0x40;
    On(o, [](Builder &l) { l.Call(8188); });
    // The reset clears 0x40 and sets 0x08, the same bit that taking a new reference sets.
    EXPECT_EQ(v->st_RefBlock.ul_Flags, 0x08u);
    v->st_RefBlock.ul_Flags = 0x40;
    On(o, [](Builder &l) { l.Int(0x112233).Call(8192); });
    EXPECT_EQ(v->st_RefBlock.ul_Flags, 0x08u);
    // The value goes into both words, so the current and the previous one do not differ after the
    // call.
    EXPECT_EQ(v->st_RefBlock.ul_Current, 0x112233u);
    EXPECT_EQ(v->st_RefBlock.ul_Previous, 0x112233u);

    // 8193 on an animated object replaces its second reference always.
    OBJ_tdst_GameObject *animated = ScriptObject(Instance(), OBJ_C_IdentityFlag_Anims);
    ANI_tdst_Anim *anim = ANI_ObjectAnim(animated);
    ASSERT_NE(anim, nullptr);
    anim->pst_FogLight = a;
    AI_EvalFunc_OBJVisualRef2Set_C(animated, b);
    EXPECT_EQ(anim->pst_FogLight, b);
    anim->pst_RefObject = a;
    AI_EvalFunc_OBJVisualRefSet_C(animated, b);
    // The bit 0x10 is clear in this block, so the first reference is protected, whereas the second
    // was replaced just above without that condition.
    EXPECT_EQ(anim->pst_RefObject, a) << "a fixed reference stays";
    anim->st_RefBlock.ul_Flags = 0x40;
    AI_EvalFunc_OBJVisualRefReset_C(animated);
    EXPECT_EQ(anim->st_RefBlock.ul_Flags, 0x08u);

    // 8191 copies the block from the source, its words and flags.
    OBJ_tdst_Visual *q = OBJ_pst_GetVisual(a);
    // The words are all different, so a copy that mixed up two of them would show: current is 4
    // and previous is 6.
    q->st_RefBlock = {{1, 2, 3}, 4, 5, 6, 0x4F};
    v->st_RefBlock.ul_Flags = 0x10 | 0x20;
    On(o, [&](Builder &l) { Object(l, a); l.Call(8191); });
    EXPECT_EQ(v->st_RefBlock.ul_Current, 4u);
    EXPECT_EQ(v->st_RefBlock.ul_Previous, 6u);
    // The flags are joined to the target's own, not replaced: 0x30 and 0x4F give 0x7F, and the
    // target stays replaceable.
    EXPECT_EQ(v->st_RefBlock.ul_Flags, 0x10u | 0x20u | 0x4Fu);
    v->st_RefBlock.ul_Flags = 0; // a fixed reference: nothing copied
    q->st_RefBlock.ul_Current = 9;
    AI_EvalFunc_OBJVisualRefCopy_C(o, a);
    EXPECT_EQ(v->st_RefBlock.ul_Current, 4u);
}

// Two chains of three objects each, copied level by level: p from q, then father from father.
TEST_F(ParticleBuiltins, theReferenceCopyWalksUpBothFathers) {
    const auto child = [&](OBJ_tdst_GameObject *father) {
        OBJ_tdst_GameObject *o = Plain();
        OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, o->ul_IdentityFlags);
        // The flag change makes the hierarchy block; the father is then set directly in it.
        OBJ_pst_GetHierarchy(o)->pst_Father = father;
        return o;
    };
    OBJ_tdst_GameObject *pTop = Plain(), *qTop = Plain();
    OBJ_tdst_GameObject *pMiddle = child(pTop), *qMiddle = child(qTop);
    OBJ_tdst_GameObject *p = child(pMiddle), *q = child(qMiddle);
    // Each source level carries 7 and each target starts at 0, so the value tells which levels the
    // walk reached.
    for (OBJ_tdst_GameObject *source : {q, qMiddle, qTop}) OBJ_pst_GetVisual(source)->st_RefBlock.ul_Current = 7;
    for (OBJ_tdst_GameObject *target : {p, pMiddle, pTop}) OBJ_pst_GetVisual(target)->st_RefBlock.ul_Flags = 0x10;
    // The middle one keeps a fixed reference: the walk stops there.
    OBJ_pst_GetVisual(pMiddle)->pst_RefObject = qTop;
    OBJ_pst_GetVisual(pMiddle)->st_RefBlock.ul_Flags = 0;
    On(p, [&](Builder &l) { Object(l, q); l.Call(8191); });
    EXPECT_EQ(OBJ_pst_GetVisual(p)->st_RefBlock.ul_Current, 7u);
    EXPECT_EQ(OBJ_pst_GetVisual(pMiddle)->st_RefBlock.ul_Current, 0u);
    // The top is replaceable itself and still gets nothing: a fixed reference ends the walk and is
    // not merely skipped.
    EXPECT_EQ(OBJ_pst_GetVisual(pTop)->st_RefBlock.ul_Current, 0u);
    // Replaceable all the way: every level copied, up to the top.
    OBJ_pst_GetVisual(pMiddle)->st_RefBlock.ul_Flags = 0x10;
    AI_EvalFunc_OBJVisualRefCopy_C(p, q);
    EXPECT_EQ(OBJ_pst_GetVisual(pMiddle)->st_RefBlock.ul_Current, 7u);
    EXPECT_EQ(OBJ_pst_GetVisual(pTop)->st_RefBlock.ul_Current, 7u);
}

} // namespace
