// Occlusion queries: Issue(BEGIN) and Issue(END) bracket the draws whose
// samples passing the depth test are counted; GetData answers S_NOTREADY until
// OpenGL has the count, and never waits.
#include "platform/d3d/device.h"
#include "platform/d3d/gl_api.h"
#include "platform/d3d/resource.h"

#include <algorithm>
#include <cstring>

namespace d3d {

Query::Query(Device *device, QueryType type) : Resource(device, false), m_type(type) {}

Query::~Query() { m_link->DeleteGl(DeviceLink::QUERY, m_gl); }

Result Query::Issue(uint32_t flags) {
    if (!m_device->OnRenderThread()) return ERR_INVALIDCALL;
    if (m_gl == 0) glGenQueries(1, &m_gl);
    if (flags & ISSUE_BEGIN) {
        glBeginQuery(GL_SAMPLES_PASSED, m_gl);
        m_issued = false;
    } else if (flags & ISSUE_END) {
        glEndQuery(GL_SAMPLES_PASSED);
        m_issued = true;
    }
    return OK;
}

Result Query::GetData(void *data, uint32_t size, uint32_t flags) {
    if (!m_device->OnRenderThread()) return ERR_INVALIDCALL;
    if (!m_issued) return ERR_INVALIDCALL;
    GLuint available = 0;
    glGetQueryObjectuiv(m_gl, GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available) {
        if (flags & GETDATA_FLUSH) glFlush();
        return S_NOTREADY;
    }
    GLuint count = 0;
    glGetQueryObjectuiv(m_gl, GL_QUERY_RESULT, &count);
    if (data != nullptr) std::memcpy(data, &count, std::min<size_t>(size, sizeof count));
    return OK;
}

} // namespace d3d
