// Contact queries of a detection-zone sphere, at rest or moving between two
// frames, against a triangle, an axis-aligned box or a vertical cylinder: the
// contact point, normal, triangle feature and contact kind. Pure functions on
// the primitives of GEOprimitives.h, with their conventions; re-entrant.
#pragma once

#include "engine/collision/GEOprimitives.h"

constexpr uint32_t GEO_C_ContactBoxFace = 0x210;   // a moving sphere met a box face
constexpr uint32_t GEO_C_ContactBoxStatic = 0x220; // a sphere overlaps a box at rest
constexpr uint32_t GEO_C_ContactCylinder = 0x420;  // a moving sphere met a cylinder

// flags: 1 face, else the edge flag, plus 1 when the contact is an end point.
int GEO_SphereTriangleContactPoint(const GEO_Vec *centre, float radius, const GEO_Vec *v0, const GEO_Vec *v1,
                                   const GEO_Vec *v2, const GEO_Vec *normal, GEO_Vec *point, uint32_t *flags);
// m, bigR: the sphere enclosing the whole motion; c, r: the current sphere; u: unit motion.
int GEO_SweptSphereTriangleTest(const GEO_Vec *m, float bigR, const GEO_Vec *c, float r, const GEO_Vec *u,
                                const GEO_Vec *v0, const GEO_Vec *v1, const GEO_Vec *v2, const GEO_Vec *normal,
                                GEO_Vec *closest, uint32_t *flags);
int GEO_MovingSphereAABBContact(const GEO_Vec *current, float radius, const GEO_Vec *min, const GEO_Vec *max,
                                const GEO_Vec *previous, const GEO_Vec *direction, GEO_Vec *normal, GEO_Vec *point,
                                uint32_t *kind);
int GEO_MovingSphereCylinderContact(const GEO_Vec *current, float sphereRadius, const GEO_Vec *centre,
                                    float cylinderRadius, float halfHeight, const GEO_Vec *previous,
                                    const GEO_Vec *direction, GEO_Vec *normal, GEO_Vec *point, uint32_t *kind);
