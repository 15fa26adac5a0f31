// A Bullet triangle mesh (btBvhTriangleMeshShape over its quantised BVH) of
// the points and index triples a bench also builds its own cob from.
#pragma once

#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdint>
#include <vector>

#include "sdk/MATHs/MATHvector.h"

namespace bench {

class BulletMesh {
public:
    BulletMesh(const std::vector<MATH_tdst_Vector> &points, const std::vector<std::array<uint16_t, 3>> &triangles) {
        for (const MATH_tdst_Vector &p : points) m_vertices.insert(m_vertices.end(), {p.x, p.y, p.z});
        for (const auto &t : triangles) m_indices.insert(m_indices.end(), {t[0], t[1], t[2]});
        m_mesh = new btTriangleIndexVertexArray(int(triangles.size()), m_indices.data(), 3 * sizeof(int),
                                                int(points.size()), m_vertices.data(), 3 * sizeof(float));
        m_shape = new btBvhTriangleMeshShape(m_mesh, true);
    }
    ~BulletMesh() {
        delete m_shape;
        delete m_mesh;
    }
    BulletMesh(const BulletMesh &) = delete;
    BulletMesh &operator=(const BulletMesh &) = delete;
    btBvhTriangleMeshShape *Shape() const { return m_shape; }

private:
    std::vector<float> m_vertices;
    std::vector<int> m_indices;
    btTriangleIndexVertexArray *m_mesh = nullptr;
    btBvhTriangleMeshShape *m_shape = nullptr;
};

} // namespace bench
