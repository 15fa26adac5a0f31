// Emission, simulation, static particles, detaching and blasts; see particle_emit.h.
#include "graphics/effects/particle_emit.h"

#include <algorithm>
#include <cmath>

#include "graphics/display.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/visual.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/MATHs/MATHrand.h"
#include "sdk/MATHs/MATHscalar.h"

// Creates particles, moves and ages them, and ends them. ParticleGen_Emit turns elapsed time or a
// forced count into new particles, each given a first phase, a position by shape and, where it
// moves freely, a velocity. ParticleGen_Simulate cuts time into sixtieths, passes every particle
// through its birth, life and death phases, moves it by the rule its flags select, and may emit
// into child generators as phases end. The remaining entry points place static particles, turn
// attached ones into free ones, or replace velocities. The skeleton globals are shared by all
// generators and must be set before a skeleton generator emits.
MATH_tdst_Matrix ParticleGen_gst_SkeletonFrame;
uint8_t ParticleGen_guc_SkeletonIndex = 0;
uint32_t ParticleGen_gul_FloorHits = 0;
// Used as a divisor when a particle dies on the floor, so it has to stay above zero. At 10, every
// tenth counted hit makes a sound.
uint32_t ParticleGen_gul_FloorHitPeriod = 10;

namespace {

constexpr float kPi = 3.1415927f;
// The product of these two steps is half the square of the time step, the factor by which a
// constant acceleration shifts a position.
constexpr float kStep = 0.016667f;
constexpr float kHalfStep = 0.008333f;
constexpr float kStepTolerance = 0.001f; // of a step
constexpr float kSpinScale = 10430.378f; // 1/65536 turns per radian

// The result can be exactly 1, so code that turns it into an index has to clamp.
float Random() { return float(MATH_rand()) / float(MATH_RAND_MAX); }
// Picks a random value between a and b, not a weighted mean by a given factor. Equal ends return
// that value but still use up one random number.
float Lerp(float a, float b) { return a + (b - a) * Random(); }
const float *Params(const ParticleGenerator *g) { return g->af_Params; }

// The emitter object's geometry: its visual's geometry, or the current level of a level-of-detail set.
struct EmitterMesh {
    const Geometry *geometry = nullptr;
    const MATH_tdst_Vector *points = nullptr;
    const MATH_tdst_Vector *normals = nullptr;
    // The point count; triangle indices are checked against it before points or normals are read.
    int32_t count = 0;
    const MATH_tdst_Matrix *matrix = nullptr;
};

// Without an emitter, visual or geometry the result is empty, and users test geometry or count
// before reading. A nonzero display takes the current display's vertices in place of the mesh's
// own points when there are some.
EmitterMesh FindEmitterMesh(const ParticleGenerator *g, int display) {
    EmitterMesh mesh;
    OBJ_tdst_GameObject *emitter = g->pst_EmitterObject;
    OBJ_tdst_Visual *visual = emitter ? GFX_gst_EngineLinks.pfnpst_ObjectVisual(emitter) : nullptr;
    // A level-of-detail set emits from its first level.
    mesh.geometry = visual ? GraphicObject_GetGeometry(static_cast<GraphicObject *>(visual->pst_GraphicObject)) : nullptr;
    if (!mesh.geometry) return mesh;
    mesh.count = mesh.geometry->l_NbPoints;
    mesh.points = display && GFX_gpst_CurrentDisplay && GFX_gpst_CurrentDisplay->pst_Vertices
                      ? GFX_gpst_CurrentDisplay->pst_Vertices
                      : mesh.geometry->dst_Point;
    mesh.normals = mesh.geometry->dst_Normal;
    mesh.matrix = GFX_gst_EngineLinks.pfnpst_ObjectMatrix(emitter, -1);
    return mesh;
}

// Without a matrix the point comes back unchanged.
MATH_tdst_Vector Transformed(const MATH_tdst_Matrix *m, const MATH_tdst_Vector &p) {
    MATH_tdst_Vector out = p;
    if (m) Matrix_TransformVertex(&out, m, &p);
    return out;
}

// Replaces both phase bits and leaves the other flags alone. A phase of 0 means the life phase,
// which has no bit of its own.
void SetPhase(Particle *p, uint32_t phase, float duration) {
    p->ul_Flags = (p->ul_Flags & ~(Particle_Flag_Birth | Particle_Flag_Death)) | phase;
    p->f_TimeLeft = duration;
    // A phase of no length has no inverse to scale by: it draws at its end.
    p->f_InvDuration = duration != 0.0f ? 1.0f / duration : 0.0f;
}

// The first phase of a new particle (flag word replaced by it) and its sizes.
void StartParticle(const ParticleGenerator *g, Particle *p) {
    const float *k = Params(g);
    uint32_t phase = 0;
    float d = 0.0f;
    // A maximum of 0 means no birth phase. The phase is picked first and its length drawn
    // afterwards, so a minimum of 0 can still yield an empty birth.
    if (k[ParticleGen_BirthMax] != 0.0f) {
        phase = Particle_Flag_Birth;
        d = Lerp(k[ParticleGen_BirthMin], k[ParticleGen_BirthMax]);
    }
    // A phase of no length is passed over: birth falls through to life, and life to death if the
    // generator has one. If all lengths are 0, the particle starts in life with no time left.
    if (d == 0.0f) {
        phase = 0;
        d = Lerp(k[ParticleGen_LifeMin], k[ParticleGen_LifeMax]);
        if (d == 0.0f && k[ParticleGen_DeathMax] != 0.0f) {
            phase = Particle_Flag_Death;
            d = Lerp(k[ParticleGen_DeathMin], k[ParticleGen_DeathMax]);
        }
    }
    // Clears every flag, so the attached, skeleton and static bits have to be added after this
    // call.
    p->ul_Flags = 0;
    SetPhase(p, phase, d);
    // A square particle copies its first size instead of drawing a second random one, which would
    // make the sides differ.
    p->f_SizeA = Lerp(k[ParticleGen_SizeAMin], k[ParticleGen_SizeAMax]);
    p->f_SizeB = (g->ul_Flags & ParticleGen_Flag_Square) ? p->f_SizeA
                                                         : Lerp(k[ParticleGen_SizeBMin], k[ParticleGen_SizeBMax]);
}

uint32_t RotationWord(float angleMin, float angleMax, float spinMin, float spinMax) {
    // The angle is a whole index in the top ten bits. A negative index wraps as a full turn does:
    // -1 becomes 1023.
    const uint32_t angle = uint32_t(int32_t(Lerp(angleMin, angleMax) * MATH_Cf_SinScale)) << 22;
    // The spin is stored as a sign in bit 15 and a size in the lower 15 bits, counted in 1/65536
    // turns per update. A spin of -0.1 radians becomes 1043 with the sign bit set.
    float spin = Lerp(spinMin, spinMax) * kSpinScale;
    uint32_t sign = 0;
    if (spin < 0.0f) {
        sign = 0x8000;
        spin = -spin;
    }
    return angle | sign | (uint32_t(int32_t(spin)) & 0x7FFF);
}

// Advances the upper 16 bits by the spin and keeps the lower half. The angle wraps round: 1 with a
// spin of -3 gives 0xFFFE. The finer bits below the ten used for drawing let slow spins add up
// over several updates.
uint32_t Spun(uint32_t word) {
    const uint32_t spin = word & 0x7FFF;
    const uint32_t angle = word >> 16;
    const uint32_t turned = ((word & 0x8000) ? angle - spin : angle + spin) & 0xFFFF;
    return (turned << 16) | (word & 0xFFFF);
}

// A copy of the rows, so that path emission can shift T from particle to particle without touching
// the instance's matrix.
struct Frame {
    MATH_tdst_Vector X, Y, Z, T;
};

Frame FrameOf(const MATH_tdst_Matrix *m) {
    return {Matrix_GetRow(m, 0), Matrix_GetRow(m, 1), Matrix_GetRow(m, 2), m->T};
}

MATH_tdst_Vector Along(const MATH_tdst_Vector &base, const MATH_tdst_Vector &axis, float length) {
    MATH_tdst_Vector out;
    Vec3_AddScaled(&out, &base, &axis, length);
    return out;
}

// The position by the generator's shape; the vertex shape 6 chose (for velocity mode 4) in `vertex`.
MATH_tdst_Vector ShapePosition(const ParticleGenerator *g, const Frame &e, const EmitterMesh &mesh, Particle *p,
                               int32_t *vertex) {
    const float *k = Params(g);
    MATH_tdst_Vector P = e.T;
    switch (g->uc_Shape) {
    case 0: break;
    // Shapes 1 and 5 spread both ways along X and Z by up to the given sizes. Shape 5 also adds
    // depth along -Y, the direction in which velocity mode 0 sends particles.
    case 1:
    case 5:
        P = Along(P, e.X, (2.0f * Random() - 1.0f) * k[ParticleGen_ShapeSize1]);
        P = Along(P, e.Z, (2.0f * Random() - 1.0f) * k[ParticleGen_ShapeSize2]);
        if (g->uc_Shape == 5) P = Along(P, e.Y, -Random() * k[ParticleGen_ShapeSize3]);
        break;
    case 2:
    case 3:
    case 8:
    case 9: {
        const float a = Random() * 4.0f * kPi;
        // Shapes 2 and 3 draw a radius between 0 and the size, filling the circle, while 8 and 9
        // stay on its rim. Because the radius itself is uniform, filled circles are denser near
        // the centre.
        const float rho = (g->uc_Shape <= 3) ? Random() * k[ParticleGen_ShapeSize1] : k[ParticleGen_ShapeSize1];
        P = Along(Along(P, e.X, Math_FastCos(a) * rho), e.Z, Math_FastSin(a) * rho);
        if (g->uc_Shape == 3 || g->uc_Shape == 9) P = Along(P, e.Y, -Random() * k[ParticleGen_ShapeSize2]);
        break;
    }
    case 4:
    case 10: {
        const float a = Random() * 2.0f * kPi;
        // Shape 4 takes elevations from -90 to 90 degrees and fills a ball; shape 10 takes 0 to 90
        // degrees and fills the half on the +Z side.
        const float el = g->uc_Shape == 4 ? Random() * kPi - kPi / 2.0f : Random() * kPi / 2.0f;
        const float rho = Random() * k[ParticleGen_ShapeSize1];
        const float ce = Math_FastCos(el);
        P = Along(Along(Along(P, e.X, Math_FastCos(a) * ce * rho), e.Y, Math_FastSin(a) * ce * rho), e.Z,
                  Math_FastSin(el) * rho);
        break;
    }
    case 6:
        if (!mesh.geometry) return {0, 0, 0};
        // On triangles, just the triangle, corner weights and push speed are stored. The returned
        // origin is provisional, as AttachedPosition works out the real place when the particle is
        // next moved.
        if (g->ul_Flags & ParticleGen_Flag_OnTriangles) {
            const GeometryElement *element = mesh.geometry->l_NbElements ? &mesh.geometry->dst_Element[0] : nullptr;
            const int32_t triangles = element ? element->l_NbTriangles : 0;
            Particle_tdst_Attached &a = p->st_Attached;
            // A draw at the upper end could give an index equal to the triangle count;
            // AttachedPosition resets such an index to 0.
            a.uw_Triangle = uint16_t(int32_t(Math_RandomFloat(0.0f, float(triangles))));
            a.uc_Element = 0;
            float w[3] = {Math_RandomFloat(0.0f, 1.0f), Math_RandomFloat(0.0f, 1.0f), Math_RandomFloat(0.0f, 1.0f)};
            const float sum = w[0] + w[1] + w[2];
            // Weights are scaled to a total of 255 and cut to whole numbers, so they may fall
            // slightly short: 0.25, 0.25 and 0.5 give 63, 63 and 127. Three zero draws give equal
            // weights of 85.
            for (int i = 0; i < 3; ++i) a.auc_Weights[i] = uint8_t(sum > 0.0f ? w[i] * 255.0f / sum : 85.0f);
            a.f_PushSpeed = Math_RandomFloat(k[ParticleGen_SpeedMin], k[ParticleGen_SpeedMax]);
            p->ul_Flags |= Particle_Flag_Attached;
            return P;
        }
        // An empty mesh has no vertex to choose. The clamp below handles a random value of exactly
        // 1, which for 8 vertices would otherwise give index 8.
        if (mesh.count <= 0) return {0, 0, 0};
        *vertex = std::min(int32_t(Random() * float(mesh.count)), mesh.count - 1);
        return Transformed(mesh.matrix, mesh.points[*vertex]);
    default: return {0, 0, 0};
    }
    return P;
}

MATH_tdst_Vector Velocity(const ParticleGenerator *g, const Frame &e, const EmitterMesh &mesh, int32_t vertex,
                          const MATH_tdst_Vector &P) {
    const float *k = Params(g);
    // One speed is drawn for every mode, even where the mode then leaves the velocity at zero.
    const float s = Lerp(k[ParticleGen_SpeedMin], k[ParticleGen_SpeedMax]);
    MATH_tdst_Vector V{0, 0, 0};
    switch (g->uc_VelocityMode) {
    case 0: Vec3_ScaledCopy(&V, &e.Y, -s); break;
    case 1: {
        // The fan lies in the plane of X and Y. An angle of 0 goes straight along -Y, and a
        // quarter turn goes along +X.
        const float a = Lerp(-k[ParticleGen_SpreadAngle], k[ParticleGen_SpreadAngle]);
        V = Along(Along(V, e.Y, -Math_FastCos(a) * s), e.X, Math_FastSin(a) * s);
        break;
    }
    case 2: {
        const float a = Lerp(-k[ParticleGen_SpreadAngle], k[ParticleGen_SpreadAngle]);
        const float b = Lerp(-k[ParticleGen_SpreadAngle], k[ParticleGen_SpreadAngle2]);
        const float cb = Math_FastCos(b);
        V = Along(Along(Along(V, e.Y, -Math_FastCos(a) * cb * s), e.X, Math_FastSin(a) * cb * s), e.Z,
                  Math_FastSin(b) * s);
        break;
    }
    case 3: {
        MATH_tdst_Vector D;
        // Points away from the frame's origin. P already includes the emission offset, and a
        // particle exactly at the origin gets no velocity, as it has no direction to scale.
        Vec3_Sub(&D, &P, &e.T);
        const float length = Vec3_Length(&D);
        if (length > 0.0f) Vec3_ScaledCopy(&V, &D, s / length);
        break;
    }
    case 4:
        // Follows the normal of the vertex chosen by shape 6, or of vertex 0 for other shapes,
        // then adds a separate random amount to each component.
        if (!mesh.normals || mesh.count <= 0) break;
        Vec3_ScaledCopy(&V, &mesh.normals[std::max(vertex, 0)], s);
        for (float *c : {&V.x, &V.y, &V.z})
            *c += Math_RandomFloat(k[ParticleGen_SpreadAngle], k[ParticleGen_SpreadAngle2]);
        break;
    default: break;
    }
    return V;
}

int16_t Packed(float value) {
    // Holds -1 to 1 in 16 bits, so a skeleton particle farther than one unit from its matrix along
    // an axis is pulled in to that limit. 0.5 is stored as 16383 and reads back as about 0.49998.
    return int16_t(std::clamp(value * 32767.0f, -32767.0f, 32767.0f));
}

void EmitInstance(OBJ_tdst_GameObject *object, ParticleGenerator *g, ParticleState *s, int index, float dt,
                  int forced, const EmitterMesh &mesh) {
    ParticleInstance &I = s->pst_Instances[index];
    // A rate of 0 emits nothing by itself, but a forced count still goes through.
    if (g->f_Rate == 0.0f && forced == 0) return;
    void *emitter = nullptr;
    // While the handle still resolves, the instance follows its emitter. Once it does not, the
    // last matrix stays in use.
    Handle_GetObject(I.h_Emitter, &emitter);
    if (emitter) {
        if (const MATH_tdst_Matrix *m =
                GFX_gst_EngineLinks.pfnpst_ObjectMatrix(static_cast<OBJ_tdst_GameObject *>(emitter), -1))
            Matrix_Mul(&I.st_Matrix, &I.st_LocalMatrix, m);
    }
    const float acc = I.f_EmitAccumulator + dt;
    // Bounded in floating point first: a huge rate never overflows the count.
    const float due = std::min(acc * g->f_Rate, float(s->l_ParticlesPerInstance));
    int32_t n = int32_t(due);
    // Time worth less than a whole particle is carried over. At a rate of 100 with 0.025 seconds
    // gathered, 2.5 are due: 2 are emitted and 0.005 seconds remain.
    I.f_EmitAccumulator = g->f_Rate != 0.0f ? acc - float(n) / g->f_Rate : acc;
    if (forced) n = forced;
    // The time was already deducted above, so particles that find no room are dropped and not
    // saved up for later.
    n = std::min(n, s->l_ParticlesPerInstance - int32_t(I.uw_NumParticles));
    // A burst has a fixed supply that emission by rate draws down. Forced particles do not use it
    // up.
    if ((g->ul_Flags & ParticleGen_Flag_Burst) && !forced) {
        n = std::min(n, I.l_ToEmit);
        I.l_ToEmit = std::max(I.l_ToEmit - n, 0);
    }
    if (n <= 0) return;
    GFX_gst_EngineLinks.pfnv_SetNothingToDraw(object, false);
    // Particle memory is taken just when there is something to put in it, and a failed allocation
    // ends the call before any count changes.
    if (!I.pst_Particles) ParticleGen_AllocParticles(g, s, index);
    if (!I.pst_Particles) return;
    Frame e = FrameOf(ParticleInstance_Frame(&I, object));
    MATH_tdst_Vector step{0, 0, 0};
    if (g->ul_Flags & ParticleGen_Flag_AlongPath) {
        // Spreads the particles evenly between the previous and current positions, so a fast
        // emitter leaves no gaps. The start is moved back and each particle steps forward first:
        // over 10 units, 5 particles land at 2, 4, 6, 8 and 10.
        if (I.uc_Flags & 1) {
            Vec3_Sub(&step, &e.T, &I.st_PrevPosition);
            Vec3_Scale(&step, 1.0f / float(n));
            const MATH_tdst_Vector current = e.T;
            e.T = I.st_PrevPosition;
            I.st_PrevPosition = current;
        } else {
            // The first emission has no earlier position, so the step stays zero and this one is
            // remembered.
            I.st_PrevPosition = e.T;
            I.uc_Flags |= 1;
        }
    }
    const float *k = Params(g);
    for (int i = 0; i < n; ++i) {
        const int at = I.uw_NumParticles++;
        Particle *p = &I.pst_Particles[at];
        if (g->ul_Flags & ParticleGen_Flag_AlongPath) Vec3_AddInPlace(&e.T, &step);
        // Must come before ShapePosition, as it clears the flag word in which that call sets the
        // attached bit.
        StartParticle(g, p);
        int32_t vertex = 0;
        p->st_Pos = ShapePosition(g, e, mesh, p, &vertex);
        p->st_Pos = Along(p->st_Pos, e.Y, -k[ParticleGen_EmitOffset]);
        if (g->ul_Flags & ParticleGen_Flag_Skeleton) {
            MATH_tdst_Vector q;
            // Stored relative to the skeleton frame current at this moment, together with its
            // matrix index, from which SkeletonPosition later rebuilds the position.
            Matrix_TransformVertex(&q, &ParticleGen_gst_SkeletonFrame, &p->st_Pos);
            p->st_Skeleton = {{Packed(q.x), Packed(q.y), Packed(q.z)}, ParticleGen_guc_SkeletonIndex};
            p->ul_Flags |= Particle_Flag_SkeletonRelative;
        }
        // Particles on triangles or the skeleton have their position rebuilt from stored data when
        // they move, so no velocity is computed for them.
        if (!(g->ul_Flags & (ParticleGen_Flag_OnTriangles | ParticleGen_Flag_Skeleton)))
            p->st_Velocity = Velocity(g, e, mesh, vertex, p->st_Pos);
        uint32_t *second = I.pul_SecondRotations ? &I.pul_SecondRotations[2 * at] : nullptr;
        if (g->ul_Flags & ParticleGen_Flag_Rotate) {
            p->ul_Rotation = RotationWord(k[ParticleGen_AngleMin], k[ParticleGen_AngleMax], k[ParticleGen_SpinMin],
                                          k[ParticleGen_SpinMax]);
            if (second) {
                const float *r = g->af_SecondRotation;
                second[0] = RotationWord(r[0], r[1], r[2], r[3]);
                second[1] = RotationWord(r[4], r[5], r[6], r[7]);
            }
        } else {
            p->ul_Rotation = 0;
            // Slots are reused after particles are removed, so old rotations have to be cleared
            // even when this generator does not rotate.
            if (second) second[0] = second[1] = 0;
        }
    }
}

// The generator and state of a child object, or nulls.
struct Child {
    OBJ_tdst_GameObject *object;
    ParticleGenerator *generator;
    ParticleState *state;
    uint16_t count;
};

// A missing object or generator gives a null state, which EmitChild tests, so callers need no
// checks of their own.
Child ChildOf(OBJ_tdst_GameObject *object, uint16_t count) {
    ParticleGenerator *g = object ? Particle_GetGenerator(object) : nullptr;
    return {object, g, g ? Particle_GetState(object) : nullptr, count};
}

void EmitChild(const Child &child, const MATH_tdst_Vector &at, float h) {
    if (!child.state || !child.state->pst_Instances) return;
    ParticleInstance &first = child.state->pst_Instances[0];
    // The child's first instance takes the child's own orientation but the dying particle's
    // position. The type flag is added so that the translation counts even if the matrix had none.
    if (const MATH_tdst_Matrix *m = GFX_gst_EngineLinks.pfnpst_ObjectMatrix(child.object, -1)) first.st_Matrix = *m;
    first.st_Matrix.T = at;
    first.st_Matrix.lType |= MATH_Ci_Translation;
    // A count of 0 is no forced emission, so the child then emits by its own rate over h.
    ParticleGen_Emit(child.object, child.generator, child.state, h, child.count, 0);
}

void AdvanceAtlas(const ParticleGenerator *g, Particle *p, int frames, float dt) {
    uint32_t timer = (p->ul_Flags & Particle_Flag_Timer) >> Particle_C_TimerShift;
    // The timer counts in 1/120 seconds and loses fractions. With a duration of 4 and dt of 0.02,
    // it goes to 2, then 4, and the third call changes the frame and clears the timer.
    if (timer < g->uc_FrameDuration) {
        timer = uint32_t(int32_t(float(timer) + dt * 120.0f)) & 0xFF;
        p->ul_Flags = (p->ul_Flags & ~Particle_Flag_Timer) | (timer << Particle_C_TimerShift);
        return;
    }
    int frame = int((p->ul_Flags & Particle_Flag_Frame) >> Particle_C_FrameShift);
    bool backwards = p->ul_Flags & Particle_Flag_Backwards;
    // Turns round without showing an end frame twice: with 4 frames the order is 0, 1, 2, 3, 2, 1,
    // 0, 1. This needs at least two frames, which the caller checks.
    if (g->ul_Flags2 & ParticleGen_Flag2_AtlasPingPong) {
        if (backwards) {
            if (--frame < 0) frame = 1, backwards = false;
        } else if (++frame >= frames) {
            frame = frames - 2;
            backwards = true;
        }
    } else if (g->ul_Flags2 & ParticleGen_Flag2_AtlasRandom) {
        frame = int(float(frames - 1) * Random());
    } else if (++frame >= frames) {
        // Without looping, the atlas stays on its last frame.
        frame = (g->ul_Flags2 & ParticleGen_Flag2_AtlasLoop) ? 0 : frames - 1;
    }
    p->ul_Flags &= ~(Particle_Flag_Timer | Particle_Flag_Frame | Particle_Flag_Backwards);
    p->ul_Flags |= (uint32_t(std::max(frame, 0)) << Particle_C_FrameShift) & Particle_Flag_Frame;
    if (backwards) p->ul_Flags |= Particle_Flag_Backwards;
}

// The position of a triangle-attached particle in the emitter's frame, and its push vector.
bool AttachedPosition(const ParticleGenerator *g, const EmitterMesh &mesh, Particle *p, MATH_tdst_Vector *P,
                      MATH_tdst_Vector *push) {
    *push = {0, 0, 0};
    Particle_tdst_Attached &a = p->st_Attached;
    // A false result tells the caller to leave the particle where it is; P may then be partly
    // summed and must not be used.
    if (!mesh.geometry || a.uc_Element >= mesh.geometry->l_NbElements) return false;
    const GeometryElement &element = mesh.geometry->dst_Element[a.uc_Element];
    if (element.l_NbTriangles <= 0) return false;
    // The mesh may have fewer triangles than when the particle was made. The reset is stored, so
    // the particle stays on triangle 0 from then on.
    if (a.uw_Triangle >= element.l_NbTriangles) a.uw_Triangle = 0;
    const GeometryTriangle &t = element.dst_Triangle[a.uw_Triangle];
    *P = {0, 0, 0};
    MATH_tdst_Vector n{0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (t.auw_Index[i] >= mesh.count) return false;
        // The three byte weights blend the corners, and the normals in the same way, so the
        // particle follows the triangle as its points move.
        const float w = float(a.auc_Weights[i]) / 255.0f;
        Vec3_AddScaled(P, P, &mesh.points[t.auw_Index[i]], w);
        if (mesh.normals) Vec3_AddScaled(&n, &n, &mesh.normals[t.auw_Index[i]], w);
    }
    if ((g->ul_Flags & ParticleGen_Flag_PushOut) && mesh.normals) Vec3_ScaledCopy(push, &n, a.f_PushSpeed);
    return true;
}

MATH_tdst_Vector SkeletonPosition(const ParticleGenerator *g, const Particle *p) {
    const Particle_tdst_SkeletonRelative &s = p->st_Skeleton;
    // Undoes the scaling done by Packed, then applies the emitter's matrix chosen at emission.
    const MATH_tdst_Vector local{s.aw_Local[0] / 32767.0f, s.aw_Local[1] / 32767.0f, s.aw_Local[2] / 32767.0f};
    return Transformed(GFX_gst_EngineLinks.pfnpst_ObjectMatrix(g->pst_EmitterObject, s.uc_Matrix), local);
}

// The centre of motion modes 1 and 2.
MATH_tdst_Vector MotionCentre(const ParticleGenerator *g) {
    // The live reference object wins; the stored matrix serves when there is no object or it has
    // no matrix.
    const MATH_tdst_Matrix *m =
        g->pst_ReferenceObject ? GFX_gst_EngineLinks.pfnpst_ObjectMatrix(g->pst_ReferenceObject, -1) : nullptr;
    return m ? m->T : g->st_ReferenceMatrix.T;
}

void MoveScripted(OBJ_tdst_GameObject *object, ParticleGenerator *g, Particle *p, float h) {
    switch (g->uc_MotionMode) {
    case 1: {
        Particle_tdst_Spiral &s = p->st_Spiral;
        // An angle of 0 or less means that the spiral has run out, so the particle stays put.
        if (s.f_Angle <= 0.0f) return;
        const MATH_tdst_Vector C = MotionCentre(g);
        MATH_tdst_Vector D;
        Vec3_Sub(&D, &p->st_Pos, &C);
        const float d2 = Vec3_SquaredLength(&D);
        // The turn grows as the squared distance falls, so particles speed up towards the centre.
        // The test avoids a division by zero at the centre itself.
        if (d2 > 0.0f) s.f_Angle -= (0.5f / d2) * h * g->f_MotionA * 4.0f * kPi;
        const float lift = h * g->f_MotionB;
        // Moves the height towards 0 from either side and stops there, so it does not swing past.
        s.f_Height = s.f_Height > 0.0f ? std::max(s.f_Height - lift, 0.0f) : std::min(s.f_Height + lift, 0.0f);
        // The radius is proportional to the remaining angle, so unwinding the angle also draws the
        // particle inwards.
        const float a = std::max(s.f_Angle, 0.0f), rho = a * s.f_RadiusPerRadian;
        const MATH_tdst_Vector local{Math_FastCos(a) * rho, Math_FastSin(a) * rho, s.f_Height};
        Matrix_TransformVertex(&p->st_Pos, &g->st_ReferenceMatrix, &local);
        if (s.f_Angle < kPi / 8.0f) p->ul_Flags |= Particle_Flag_Death;
        return;
    }
    case 2: {
        const MATH_tdst_Vector C = MotionCentre(g);
        MATH_tdst_Vector D;
        Vec3_Sub(&D, &C, &p->st_Pos);
        if (Vec3_SquaredLength(&D) < 0.1f) p->ul_Flags |= Particle_Flag_Death;
        const MATH_tdst_Matrix *m =
            g->pst_ReferenceObject ? GFX_gst_EngineLinks.pfnpst_ObjectMatrix(g->pst_ReferenceObject, -1) : nullptr;
        const MATH_tdst_Vector W = Matrix_GetRow(m ? m : &g->st_ReferenceMatrix, 2);
        // The first move closes part of the distance along the reference's third axis, the second
        // a fraction of the whole offset. D is taken once, before both. With f_MotionB at 0.1, a
        // particle 10 units away across that axis moves 1 unit, then 0.9.
        Vec3_AddScaled(&p->st_Pos, &p->st_Pos, &W, Vec3_Dot(&D, &W) * g->f_MotionA);
        Vec3_AddScaled(&p->st_Pos, &p->st_Pos, &D, g->f_MotionB);
        return;
    }
    case 3: {
        const MATH_tdst_Matrix *own = GFX_gst_EngineLinks.pfnpst_ObjectMatrix(object, -1);
        const MATH_tdst_Vector origin = own ? own->T : MATH_tdst_Vector{0, 0, 0};
        MATH_tdst_Vector L;
        Vec3_Sub(&L, &p->st_Pos, &origin);
        if (p->ul_Flags & (Particle_Flag_Death | Particle_Flag_Captured)) {
            // Eases towards the target by keeping 95 percent of the remaining offset at each call:
            // 10 units become 9.5, then 9.025.
            Vec3_SubInPlace(&L, &g->st_MotionTarget);
            Vec3_Scale(&L, 0.95f);
            Vec3_AddInPlace(&L, &g->st_MotionTarget);
            Vec3_Add(&p->st_Pos, &L, &origin);
            return;
        }
        // The scale is a divisor below, so 0 leaves the particle still.
        if (g->f_MotionScale == 0.0f) return;
        Vec3_Scale(&L, 1.0f / g->f_MotionScale);
        const float q = GFX_gst_EngineLinks.pfnf_FrameDelta() * g->f_MotionA, sigma = g->f_MotionB;
        // One Euler step of the Lorenz equations, with f_MotionB as sigma and f_MotionA as the
        // rate of time. All three components are computed from the old L, so none sees another's
        // new value.
        const MATH_tdst_Vector next{L.x + (L.y - L.x) * sigma * q, L.y + ((g->f_LorenzRho - L.z) * L.x - L.y) * q,
                                    L.z + (L.y * L.x - L.z * g->f_LorenzBeta) * q};
        MATH_tdst_Vector toTarget;
        Vec3_Sub(&toTarget, &next, &g->st_MotionTarget);
        // f_CaptureRadius2 is a squared radius, compared without taking a root.
        if (Vec3_SquaredLength(&toTarget) < g->f_CaptureRadius2) {
            p->ul_Flags |= Particle_Flag_Death | Particle_Flag_Captured;
            // Starts the death phase with its shortest length. SetPhase keeps the captured bit, so
            // later calls take the easing branch above.
            SetPhase(p, Particle_Flag_Death, g->af_Params[ParticleGen_DeathMin]);
        }
        Vec3_AddScaled(&p->st_Pos, &origin, &next, g->f_MotionScale);
        return;
    }
    default: return;
    }
}

// What a free particle's step reads of the generator, taken once per simulation.
struct Physics {
    uint32_t flags;
    MATH_tdst_Vector push, gain; // A x 0.016667 x 0.008333 and A x 0.016667
    float floor, floorBounce, ceiling, ceilingBounce, damping;
};

Physics PhysicsOf(const ParticleGenerator *g) {
    const float *k = Params(g);
    const MATH_tdst_Vector A{k[ParticleGen_Acceleration], k[ParticleGen_Acceleration + 1],
                             k[ParticleGen_Acceleration + 2]};
    Physics f{g->ul_Flags, {}, {}, k[ParticleGen_FloorHeight], k[ParticleGen_FloorBounce],
              k[ParticleGen_CeilingHeight], k[ParticleGen_CeilingBounce], k[ParticleGen_Damping]};
    // For an acceleration of -9.81, each step adds about -0.00136 to the position and -0.1635 to
    // the velocity.
    Vec3_ScaledCopy(&f.push, &A, kStep * kHalfStep);
    Vec3_ScaledCopy(&f.gain, &A, kStep);
    return f;
}

void Die(Particle *p) {
    // With no time left, the particle is removed by EndPhases at the next simulation that covers
    // at least one step, which also emits the death children.
    p->ul_Flags = Particle_Flag_Death;
    p->f_TimeLeft = 0.0f;
}

// Out of line: the step loop then holds no call and keeps its values in registers.
[[gnu::noinline, gnu::cold]] void DieOnFloor(OBJ_tdst_GameObject *object, const ParticleGenerator *g, Particle *p,
                                             const MATH_tdst_Vector &at) {
    // The counter comes last in the test, so hits count only when a sound is set and available.
    if (g->l_ImpactSound != -1 && GFX_gst_EngineLinks.pfnb_SoundAvailable() &&
        ++ParticleGen_gul_FloorHits % ParticleGen_gul_FloorHitPeriod == 0)
        GFX_gst_EngineLinks.pfnv_PlaySoundAt(object, g->l_ImpactSound, &at);
    Die(p);
}

void MoveFree(OBJ_tdst_GameObject *object, const ParticleGenerator *g, const Physics &f, Particle *p, int steps) {
    // Worked on in scalar locals and stored once: they stay in registers, and the
    // particle's fields cannot alias the step's constants.
    float px = p->st_Pos.x, py = p->st_Pos.y, pz = p->st_Pos.z;
    float vx = p->st_Velocity.x, vy = p->st_Velocity.y, vz = p->st_Velocity.z;
    // With the rest flag a particle is placed so that its edge touches the floor or ceiling;
    // without it, its centre is put there.
    const float sizeB = p->f_SizeB, rest = (f.flags & ParticleGen_Flag_RestBySize) ? sizeB : 0.0f;
    for (int i = 0; i < steps; ++i) {
        px += f.push.x, py += f.push.y, pz += f.push.z;
        // Uses the velocity from before this step's gain; the acceleration's share of the movement
        // was added on the line above.
        px = px + vx * kStep, py = py + vy * kStep, pz = pz + vz * kStep;
        // Tested after the move, so the particle is put back on the surface within the same step.
        // The gain is left out on a contact step, which keeps acceleration from eating into the
        // bounce.
        if ((f.flags & ParticleGen_Flag_Floor) && pz - sizeB < f.floor) {
            pz = f.floor + rest;
            if (!(f.flags & ParticleGen_Flag_DieOnFloor)) vz = -f.floorBounce * vz;
            else DieOnFloor(object, g, p, {px, py, pz});
        } else if ((f.flags & ParticleGen_Flag_Ceiling) && pz + sizeB > f.ceiling) {
            pz = f.ceiling - rest;
            if (f.flags & ParticleGen_Flag_DieOnCeiling) Die(p);
            else vz = -f.ceilingBounce * vz;
        } else {
            vx += f.gain.x, vy += f.gain.y, vz += f.gain.z;
        }
        if (f.flags & ParticleGen_Flag_Damping) vx *= f.damping, vy *= f.damping, vz *= f.damping;
    }
    p->st_Pos = {px, py, pz};
    p->st_Velocity = {vx, vy, vz};
}

// Ends phases shorter than h; false when the particle died (it is then removed).
bool EndPhases(OBJ_tdst_GameObject *object, ParticleGenerator *g, Particle *p, float h, const Child *children) {
    const float *k = Params(g);
    // Each pass moves on to the next phase, so the loop ends after at most three. It repeats
    // because a new phase may itself be shorter than h, in which case several end in one call.
    while (p->f_TimeLeft < h) {
        if (p->ul_Flags & Particle_Flag_Birth) {
            SetPhase(p, 0, Lerp(k[ParticleGen_LifeMin], k[ParticleGen_LifeMax]));
        } else if (!(p->ul_Flags & Particle_Flag_Death)) {
            EmitChild(children[0], p->st_Pos, h);
            // The new phase begins with its full length; time by which the old one overran is not
            // taken off.
            SetPhase(p, Particle_Flag_Death, Lerp(k[ParticleGen_DeathMin], k[ParticleGen_DeathMax]));
        } else {
            // A generator can be its own child. With emission switched off, that link is skipped,
            // so its particles do not keep renewing themselves.
            if (!(children[1].object == object && (g->ul_Flags & ParticleGen_Flag_NoEmission)))
                EmitChild(children[1], p->st_Pos, h);
            EmitChild(children[2], p->st_Pos, h);
            return false;
        }
    }
    return true;
}

void MoveParticle(OBJ_tdst_GameObject *object, ParticleGenerator *g, const Physics &physics, ParticleInstance &I,
                  int index, int steps, float h, const EmitterMesh &mesh) {
    Particle *p = &I.pst_Particles[index];
    const bool isStatic = p->ul_Flags & Particle_Flag_Static;
    if ((g->ul_Flags & ParticleGen_Flag_Rotate) && !isStatic) {
        // Turned once per call, not once per step, so the spin does not depend on how many
        // sixtieths have passed.
        p->ul_Rotation = Spun(p->ul_Rotation);
        if ((g->ul_Flags & ParticleGen_Flag_Mesh) && I.pul_SecondRotations) {
            I.pul_SecondRotations[2 * index] = Spun(I.pul_SecondRotations[2 * index]);
            I.pul_SecondRotations[2 * index + 1] = Spun(I.pul_SecondRotations[2 * index + 1]);
        }
    }
    // Static particles still age and change phase; just their place and rotation are fixed.
    if (isStatic) return;
    // The tests go from the most bound particle to the least: stored skeleton or triangle data
    // decide the position before any scripted or free motion is considered.
    if (p->ul_Flags & Particle_Flag_SkeletonRelative) {
        if (g->pst_EmitterObject) p->st_Pos = SkeletonPosition(g, p);
        return;
    }
    if (p->ul_Flags & Particle_Flag_Attached) {
        MATH_tdst_Vector P, push;
        if (!AttachedPosition(g, mesh, p, &P, &push)) return;
        Vec3_AddInPlace(&P, &push);
        p->st_Pos = Transformed(mesh.matrix, P);
        return;
    }
    if (g->ul_Flags & ParticleGen_Flag_Scripted) MoveScripted(object, g, p, h);
    else MoveFree(object, g, physics, p, steps);
}

// The particle at `index` replaced by the last of those live when the step
// began, and that one by the last of all, so new particles stay after `end`.
void RemoveParticle(ParticleInstance &I, int index, int *end) {
    // With live slots 0 to 6 and *end at 5, removing 1 copies 4 into 1 and 6 into 4, leaving 6
    // particles and *end at 4. Particles emitted during this step thus stay out of the current
    // loop. The rotations move along in the same way.
    const int lastOld = *end - 1, last = I.uw_NumParticles - 1;
    I.pst_Particles[index] = I.pst_Particles[lastOld];
    I.pst_Particles[lastOld] = I.pst_Particles[last];
    if (uint32_t *r = I.pul_SecondRotations) {
        for (int w = 0; w < 2; ++w) {
            r[2 * index + w] = r[2 * lastOld + w];
            r[2 * lastOld + w] = r[2 * last + w];
        }
    }
    --I.uw_NumParticles;
    --*end;
}

} // namespace

void ParticleGen_Emit(OBJ_tdst_GameObject *object, ParticleGenerator *generator, ParticleState *state, float dt,
                      int forced, int display) {
    if (!state || !state->pst_Instances) return;
    // Looked up once and shared by all instances, as it depends on the generator and not on the
    // instance.
    const EmitterMesh mesh = FindEmitterMesh(generator, display);
    for (int i = 0; i < state->l_NumInstances; ++i) EmitInstance(object, generator, state, i, dt, forced, mesh);
}

void ParticleGen_Simulate(OBJ_tdst_GameObject *object, ParticleGenerator *g, ParticleState *s, float dt,
                          int display) {
    if (!s || !s->pst_Instances) return;
    const int frames = uint8_t(g->uc_AtlasColumns * g->uc_AtlasRows);
    const EmitterMesh mesh =
        (g->ul_Flags & ParticleGen_Flag_OnTriangles) ? FindEmitterMesh(g, display) : EmitterMesh{};
    const Child children[3] = {ChildOf(g->pst_ChildAtLifeEnd, g->uw_ChildAtLifeEndCount),
                               ChildOf(g->pst_ChildAtDeathA, g->uw_ChildAtDeathACount),
                               ChildOf(g->pst_ChildAtDeathB, g->uw_ChildAtDeathBCount)};
    const Physics physics = PhysicsOf(g);
    for (int i = 0; i < s->l_NumInstances; ++i) {
        ParticleInstance &I = s->pst_Instances[i];
        if (!I.pst_Particles) continue;
        const float acc = dt + I.f_SimAccumulator;
        // The time spent is whole sixtieths: taking 0.016667 a step would leave
        // the carry a little short each frame, until a 60-Hz frame steps nothing.
        const int steps = int(acc * 60.0f + kStepTolerance);
        // Gathering 0.04 seconds gives 2 steps, h of about 0.0333 and a carry of about 0.0067. The
        // tolerance lets 0.01666 count as one step, so the carry can be slightly negative.
        const float h = float(steps) / 60.0f;
        I.f_SimAccumulator = acc - h;
        // Fixed before the loop, because a particle's end may emit more into this same instance.
        // Those start moving at the next simulation.
        int end = I.uw_NumParticles;
        for (int j = 0; j < end;) {
            Particle *p = &I.pst_Particles[j];
            if (frames > 1) AdvanceAtlas(g, p, frames, dt);
            // A particle that changes phase neither moves nor ages further in this call.
            if (p->f_TimeLeft < h) {
                if (!EndPhases(object, g, p, h, children)) {
                    // The index does not advance, since the slot now holds another particle that
                    // has yet to be handled.
                    RemoveParticle(I, j, &end);
                    continue;
                }
            } else {
                p->f_TimeLeft -= h;
                MoveParticle(object, g, physics, I, j, steps, h, mesh);
            }
            ++j;
        }
        const bool empty = I.uw_NumParticles == 0;
        // Memory goes back once nothing lives and nothing is left to emit. The generator's On flag
        // is shared by its instances, so it is cleared here just when the capacity is 1.
        if (empty && I.l_ToEmit == 0) {
            ParticleInstance_ReleaseRun(&I, s->l_ParticlesPerInstance);
            if ((g->ul_Flags2 & ParticleGen_Flag2_SwitchOffWhenDone) && s->l_Capacity == 1) {
                g->ul_Flags &= ~ParticleGen_Flag_On;
                I.l_ToEmit = s->l_ParticlesPerInstance;
            }
        }
        if (empty && (g->ul_Flags2 & ParticleGen_Flag2_OneShot) && s->l_Capacity == 1) {
            ParticleInstance_ReleaseRun(&I, s->l_ParticlesPerInstance);
            g->ul_Flags &= ~ParticleGen_Flag_On;
            g->ul_Flags2 &= ~ParticleGen_Flag2_OneShot;
            // Refilled so that switching the generator on again starts with a full supply.
            I.l_ToEmit = s->l_ParticlesPerInstance;
        }
    }
    bool live = false, toEmit = false;
    for (int i = 0; i < s->l_NumInstances; ++i) {
        live |= s->pst_Instances[i].uw_NumParticles != 0;
        toEmit |= s->pst_Instances[i].l_ToEmit != 0;
    }
    const uint32_t f = g->ul_Flags;
    // A generator that can still emit, by rate or from an unfinished burst, is not marked as
    // having nothing to draw even while no particle lives.
    const bool drawing = (f & ParticleGen_Flag_On) &&
                         (live || ((f & ParticleGen_Flag_Burst) && toEmit) ||
                          !(f & (ParticleGen_Flag_Burst | ParticleGen_Flag_NoEmission)));
    if (!drawing) GFX_gst_EngineLinks.pfnv_SetNothingToDraw(object, true);
}

void ParticleGen_AddParticleAt(ParticleGenerator *g, OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position,
                               const MATH_tdst_Vector *axis1, const MATH_tdst_Vector *axis2,
                               const MATH_tdst_Vector *axis3, uint32_t extraFlags) {
    ParticleState *s = Particle_GetState(object);
    if (!s || !s->pst_Instances) return;
    GFX_gst_EngineLinks.pfnv_SetNothingToDraw(object, false);
    ParticleInstance &I = s->pst_Instances[0];
    if (!I.pst_Particles) ParticleGen_AllocParticles(g, s, 0);
    if (!I.pst_Particles || I.uw_NumParticles + 1 >= s->l_ParticlesPerInstance) return;
    Particle *p = &I.pst_Particles[I.uw_NumParticles++];
    StartParticle(g, p);
    // Added after StartParticle, which clears the word. The static flag makes MoveParticle leave
    // the particle alone and the billboard draw use its stored orientation.
    p->ul_Flags |= extraFlags | Particle_Flag_Static;
    p->st_Pos = *position;
    MATH_tdst_Matrix m;
    const MATH_tdst_Vector unit{1, 1, 1}, none{0, 0, 0};
    // The quaternion can hold only a rotation, so the axes should be perpendicular and of unit
    // length; the quad's size comes from the particle's own sizes.
    Matrix_Build(&m, axis1, axis2, axis3, &none, &unit, MATH_Ci_Rotation);
    MATH_tdst_Quaternion q;
    Quat_FromMatrix(&q, &m);
    Particle_SetOrientation(p, &q);
}

void ParticleGen_DetachParticles(ParticleGenerator *g, ParticleState *s, int display) {
    if (!s || !s->pst_Instances) return;
    const EmitterMesh mesh = FindEmitterMesh(g, display);
    MATH_tdst_Matrix inverse;
    // Inverted once for the whole call; it takes positions into the reference frame, where the
    // spiral of motion mode 1 is measured.
    Matrix_Invert(&inverse, &g->st_ReferenceMatrix);
    for (int i = 0; i < s->l_NumInstances; ++i) {
        ParticleInstance &I = s->pst_Instances[i];
        for (int j = 0; j < I.uw_NumParticles && I.pst_Particles; ++j) {
            Particle *p = &I.pst_Particles[j];
            MATH_tdst_Vector velocity{0, 0, 0};
            if (p->ul_Flags & Particle_Flag_SkeletonRelative) {
                // Once the flag is cleared, the position no longer follows the skeleton, so the
                // current one is worked out here and kept.
                p->ul_Flags &= ~Particle_Flag_SkeletonRelative;
                if (g->pst_EmitterObject) p->st_Pos = SkeletonPosition(g, p);
            } else if (p->ul_Flags & Particle_Flag_Attached) {
                p->ul_Flags &= ~Particle_Flag_Attached;
                MATH_tdst_Vector P, push;
                if (AttachedPosition(g, mesh, p, &P, &push)) {
                    Vec3_AddInPlace(&P, &push);
                    Vec3_Neg(&velocity, &push);
                    p->st_Pos = Transformed(mesh.matrix, P);
                }
            }
            p->st_Velocity = velocity;
            if (g->uc_MotionMode == 1) {
                MATH_tdst_Vector local;
                Matrix_TransformVertex(&local, &inverse, &p->st_Pos);
                const float rho = std::sqrt(local.x * local.x + local.y * local.y);
                // The arctangent covers half a turn, and the line below adds the other half for
                // negative x. A zero x is handled apart to avoid the division.
                float a = local.x != 0.0f ? std::atan(local.y / local.x) : (local.y >= 0.0f ? kPi / 2 : -kPi / 2);
                if (local.x < 0.0f) a += kPi;
                // Two extra turns keep the angle positive, at least 3.5 pi, and give the particle
                // a spiral to wind down.
                a += 4.0f * kPi;
                // Dividing the radius by the angle makes the spiral start at the present place: at
                // local (0, 2) the angle is 4.5 pi, about 14.14, and the stored ratio about 0.1415
                // gives back 2.
                p->st_Spiral = {rho / a, a, local.z};
            }
        }
    }
}

void ParticleGen_Blast(ParticleState *s, const MATH_tdst_Vector *centre, float strength, float falloff, float jitter) {
    if (!s || !s->pst_Instances) return;
    for (int i = 0; i < s->l_NumInstances; ++i) {
        ParticleInstance &I = s->pst_Instances[i];
        for (int j = 0; j < I.uw_NumParticles && I.pst_Particles; ++j) {
            Particle *p = &I.pst_Particles[j];
            MATH_tdst_Vector D;
            Vec3_Sub(&D, &p->st_Pos, centre);
            const float l = Vec3_Length(&D);
            MATH_tdst_Vector V{0, 0, 0};
            // The direction depends on the distance. With strength 10 and falloff 5, a particle 2
            // units away gets speed 15 outwards, one at 5 units gets none, and one at 10 units
            // gets 5 towards the centre.
            if (l > 0.0f) Vec3_ScaledCopy(&V, &D, -(strength / l) * (1.0f - falloff / l));
            if (jitter != 0.0f)
                for (float *c : {&V.x, &V.y, &V.z}) *c += Math_RandomFloat(-jitter, jitter);
            // Replaces the old velocity instead of adding to it. A particle exactly at the centre
            // is left with the jitter alone.
            p->st_Velocity = V;
        }
    }
}

// Must be called before emitting from a skeleton generator, as emission reads both values and they
// stay in force until the next call. The index is cut to 8 bits, so it should stay below 256.
void ParticleGen_SetSkeletonFrame(const MATH_tdst_Matrix *frame, int index) {
    ParticleGen_gst_SkeletonFrame = *frame;
    ParticleGen_guc_SkeletonIndex = uint8_t(index);
}
