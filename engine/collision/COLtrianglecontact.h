// The contact step between a zone's sphere and the geometry of a cob: the
// contact is classified as ground, wall or ceiling against the context's
// ground limit, contacts that cannot hold are rejected, and the push
// direction and depth give the correction that the report keeps. Every input
// comes from the collision context (COLcontext.h), in the cob owner's frame.
#pragma once

#include <cstdint>

#include "engine/collision/COLcontext.h"

// Report flags the contact step reads and writes.
constexpr uint32_t COL_C_ReportFace = 0x1;
constexpr uint32_t COL_C_ReportEdges = 0xE;
constexpr uint32_t COL_C_ReportFeatures = 0xF;
constexpr uint32_t COL_C_ReportSwept = 0x10;
constexpr uint32_t COL_C_ReportSphere = 0x20;
constexpr uint32_t COL_C_ReportGround = 0x40;
constexpr uint32_t COL_C_ReportWall = 0x80;
constexpr uint32_t COL_C_ReportSphereCob = 0x100;
constexpr uint32_t COL_C_ReportBoxCob = 0x200;
constexpr uint32_t COL_C_ReportCylinderCob = 0x400;
constexpr uint32_t COL_C_ReportNoSlide = 0x800;
constexpr uint32_t COL_C_ReportDuplicate = 0x1000;
constexpr uint32_t COL_C_ReportMaterialMatch = 0x2000;
constexpr uint32_t COL_C_ReportForceSlide = 0x10000;
constexpr uint32_t COL_C_ReportSingleStep = 0x20000;
constexpr uint32_t COL_C_ReportNoPenetration = 0x40000;
constexpr uint32_t COL_C_ReportCeiling = 0x100000;
constexpr uint32_t COL_C_ReportProbe = 0x400000;
constexpr uint32_t COL_C_ReportRejected = 0x80000000;

// Zone set pass flags the contact step and the reduction set.
constexpr uint16_t COL_C_PassNoSlide = 0x0002;
constexpr uint16_t COL_C_PassMaterialMiss = 0x0004;
constexpr uint16_t COL_C_PassTransferred = 0x0100;
constexpr uint16_t COL_C_PassFollowed = 0x4000;
constexpr uint16_t COL_C_PassStill = 0x8000;

// The material of the cob under test: of its element when the flags name a
// triangle feature, else of the cob's shape.
COL_tdst_Material *COL_ContextMaterial(COL_tdst_Context *context, uint32_t flags);

// point, normal: in B's frame. Writes the world point and normal, the world
// correction and the flags. 1 when handled (the flags say accepted, rejected
// or without penetration), 0 when there is no contact. direction: the face
// normal a smooth edge is tested against; null takes the world normal.
int COL_SphereTriangleContact(const MATH_tdst_Vector *point, const MATH_tdst_Vector *normal,
                              MATH_tdst_Vector *worldPoint, MATH_tdst_Vector *worldNormal,
                              MATH_tdst_Vector *correction, uint32_t *flags, int triangle, int element,
                              COL_tdst_Context *context, const MATH_tdst_Vector *direction);
// 0 when the flags name an edge whose neighbour face's normal lies within
// 0.99 of direction (a smooth edge); else 1.
int COL_EdgeContactAllowed(const COL_tdst_Context *context, const MATH_tdst_Vector *direction, uint32_t flags);
