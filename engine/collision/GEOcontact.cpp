// Moving-sphere contact queries; see GEOcontact.h.
#include "engine/collision/GEOcontact.h"
#include "engine/collision/GEOlocal.h"

#include <cmath>

#include "sdk/MATHs/MATHtables.h"

namespace {

using namespace geo;

// Finds where a sphere touches a triangle, an axis-aligned box or an upright cylinder, and reports
// the point with a normal or feature flags. The triangle tests try the face first, then edges or
// the nearest point. The moving box and cylinder tests first cast the path of the sphere's centre
// from its previous to its current position, then fall back to an overlap test where it is now.
// Outputs may be written even when the result is 0.
inline float PointDistance(const GEO_Vec &a, const GEO_Vec &b) { return Vec3_Distance(&a, &b); }

// |closest + u ((c - closest) . u) - c|: how far the line through c along u passes from closest.
float LineDistance(const GEO_Vec &closest, const GEO_Vec *u, const GEO_Vec *c) {
    GEO_Vec y;
    // Correct only for a unit u, since the dot product serves directly as a distance along it.
    Vec3_AddScaled(&y, &closest, u, Dot(Sub(*c, closest), *u));
    return PointDistance(y, *c);
}

} // namespace

int GEO_SphereTriangleContactPoint(const GEO_Vec *centre, float radius, const GEO_Vec *v0, const GEO_Vec *v1,
                                   const GEO_Vec *v2, const GEO_Vec *normal, GEO_Vec *point, uint32_t *flags) {
    GEO_Vec s, e;
    // The probe runs from one radius in front of the centre to one radius behind it, so a hit
    // means the plane is within reach. The normal must have unit length.
    Vec3_AddScaled(&s, centre, normal, radius);
    Vec3_AddScaled(&e, &s, normal, -2.0f * radius);
    uint8_t failing = 0;
    if (GEO_SegmentIntersectTriangle(&s, &e, v0, v1, v2, normal, point, &failing)) {
        *flags = GEO_C_FlagFace;
        return 1;
    }
    struct Edge {
        const GEO_Vec *a, *b;
        uint32_t flag;
    };
    const Edge e01{v0, v1, GEO_C_FlagEdge01}, e12{v1, v2, GEO_C_FlagEdge12}, e20{v2, v0, GEO_C_FlagEdge20};
    // The first edge that touches wins, so the edge reported by the failed face test is tried
    // first. A value of 3 or more falls back to the first order.
    const Edge orders[3][3] = {{e01, e12, e20}, {e12, e01, e20}, {e20, e01, e12}};
    for (const Edge &edge : orders[failing < 3 ? failing : 0]) {
        int code = GEO_SegmentSphereContact(edge.a, edge.b, centre, radius, point);
        // Codes 2 and 3 raise the edge flag by one, which tells them from the other contacts on
        // that edge.
        if (!code) continue;
        *flags = edge.flag + (code == 2 || code == 3 ? 1 : 0);
        return 1;
    }
    return 0;
}

int GEO_SweptSphereTriangleTest(const GEO_Vec *m, float bigR, const GEO_Vec *c, float r, const GEO_Vec *u,
                                const GEO_Vec *v0, const GEO_Vec *v1, const GEO_Vec *v2, const GEO_Vec *normal,
                                GEO_Vec *closest, uint32_t *flags) {
    GEO_Vec s, v, x;
    Vec3_AddScaled(&s, m, u, -bigR);
    Vec3_ScaledCopy(&v, u, 2.0f * bigR);
    float g = Dot(v, *normal);
    // False when the motion goes along the normal or nearly parallel to the face; such motion can
    // only succeed in the second try below.
    bool entering = !(g > 0.0f || std::fabs(g) < 1e-5f);
    if (g != 0.0f) {
        // With the plane at z = 0, m at height 1, u straight down and bigR 2, s is at height 3 and
        // g is -4, so t = 0.75 lands on the plane.
        float t = Dot(*normal, Sub(*v0, s)) / g;
        if (t > 0.0f) {
            Vec3_AddScaled(&x, &s, &v, t);
            GEO_TriangleClosestPointInPlane(v0, v1, v2, normal, &x, closest, flags);
            if (PointDistance(*closest, *m) <= bigR && LineDistance(*closest, u, c) <= r && entering) return 1;
        }
    }
    // Second try, from the foot of the perpendicular from m to the plane. It overwrites closest
    // and flags and does not ask whether the motion enters the face.
    Vec3_AddScaled(&x, m, normal, Dot(*normal, Sub(*v0, *m)));
    GEO_TriangleClosestPointInPlane(v0, v1, v2, normal, &x, closest, flags);
    if (PointDistance(*closest, *m) > bigR) return 0;
    return LineDistance(*closest, u, c) <= r;
}

int GEO_MovingSphereAABBContact(const GEO_Vec *current, float radius, const GEO_Vec *min, const GEO_Vec *max,
                                const GEO_Vec *previous, const GEO_Vec *direction, GEO_Vec *normal, GEO_Vec *point,
                                uint32_t *kind) {
    float d = PointDistance(*current, *previous);
    const float box[6] = {min->x, min->y, min->z, max->x, max->y, max->z};
    // A null direction has no path to cast, so a resting sphere goes straight to the overlap test.
    // The radius plays no part in the cast.
    if (!Vec3_IsNull(direction) && GEO_RayIntersectAABB(previous, direction, box, point, d, nullptr)) {
        if (kind) *kind = GEO_C_ContactBoxFace;
        struct Face {
            float point, plane;
            GEO_Vec normal;
        };
        const Face faces[6] = {{point->x, max->x, {1, 0, 0}},  {point->y, max->y, {0, 1, 0}},
                               {point->z, max->z, {0, 0, 1}},  {point->x, min->x, {-1, 0, 0}},
                               {point->y, min->y, {0, -1, 0}}, {point->z, min->z, {0, 0, -1}}};
        bool onFace = false;
        // The loop does not stop at a match, so on an edge or corner the later face wins: a point
        // on both max x and max z gets the normal (0, 0, 1).
        for (const Face &f : faces)
            if (std::fabs(f.point - f.plane) < 1e-5f) {
                *normal = f.normal;
                onFace = true;
            }
        // The previous centre was inside the box: no face was crossed, so the
        // normal points from the box centre to the sphere, up when they coincide.
        if (!onFace) {
            GEO_Vec mid = {(min->x + max->x) / 2.0f, (min->y + max->y) / 2.0f, (min->z + max->z) / 2.0f};
            GEO_Vec out = Sub(*current, mid);
            if (Vec3_IsNull(&out))
                *normal = MATH_gst_BaseVectorK;
            else
                Vec3_Normalize(normal, &out);
        }
        return 1;
    }
    if (!GEO_SphereAABBClosestPoint(current, radius, min, max, point)) return 0;
    if (kind) *kind = GEO_C_ContactBoxStatic;
    GEO_Vec n = Sub(*current, *point);
    // A centre that coincides with its closest point gives no direction for a normal, so no
    // contact is reported, though kind is already written.
    if (Vec3_IsNull(&n)) return 0;
    Vec3_Normalize(normal, &n);
    return 1;
}

int GEO_MovingSphereCylinderContact(const GEO_Vec *current, float sphereRadius, const GEO_Vec *centre,
                                    float cylinderRadius, float halfHeight, const GEO_Vec *previous,
                                    const GEO_Vec *direction, GEO_Vec *normal, GEO_Vec *point, uint32_t *kind) {
    float d = PointDistance(*current, *previous);
    if (GEO_RayIntersectCylinder(previous, direction, centre, &MATH_gst_BaseVectorK, cylinderRadius, halfHeight, d,
                                 nullptr, point, nullptr)) {
        // The height is dropped, so the normal is horizontal wherever the path hit; only a hit on
        // the axis itself gets the up vector.
        GEO_Vec out = {point->x - centre->x, point->y - centre->y, 0.0f};
        if (Vec3_IsNull(&out))
            *normal = MATH_gst_BaseVectorK;
        else
            Vec3_Normalize(normal, &out);
    } else {
        // With half height 1 and radius 0.5, centres more than 1.5 apart in height cannot touch.
        if (sphereRadius + halfHeight < std::fabs(current->z - centre->z)) return 0;
        GEO_Vec h = {current->x - centre->x, current->y - centre->y, 0.0f};
        if (sphereRadius + cylinderRadius < Vec3_Length(&h)) return 0;
        float top = centre->z + halfHeight, bottom = centre->z - halfHeight;
        // On the axis there is no horizontal direction, so the normal is vertical, and equal
        // heights give down.
        if (Vec3_IsNull(&h)) {
            *normal = {0.0f, 0.0f, current->z > centre->z ? 1.0f : -1.0f};
            *point = {centre->x, centre->y, current->z + cylinderRadius * normal->z};
        } else if (current->z < bottom || current->z > top) {
            // Above or below the body the normal runs from the cap centre to the sphere, and the
            // point lies on the rim. For a unit cylinder at the origin with half height 1 and a
            // sphere at (1, 0, 2), the normal is (0.707, 0, 0.707) and the point (1, 0, 1).
            GEO_Vec q = {centre->x, centre->y, current->z < bottom ? bottom : top};
            GEO_Vec toSphere = Sub(*current, q), side;
            Vec3_Normalize(normal, &toSphere);
            GEO_Vec flat = {normal->x, normal->y, 0.0f};
            Vec3_Normalize(&side, &flat);
            Vec3_AddScaled(point, &q, &side, cylinderRadius);
        } else {
            // Beside the body the contact lies on the side wall at the sphere's own height.
            Vec3_Normalize(normal, &h);
            GEO_Vec axisPoint = {centre->x, centre->y, current->z};
            Vec3_AddScaled(point, &axisPoint, normal, cylinderRadius);
        }
    }
    // Reached only on contact, so kind stays untouched on a miss, unlike in the box test.
    if (kind) *kind = GEO_C_ContactCylinder;
    return 1;
}
