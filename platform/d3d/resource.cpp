// Reference counting of resources, the device link they share, vertex
// declarations and shader programs (the parts that need no OpenGL).
#include "platform/d3d/device.h"
#include "platform/d3d/gl_api.h"
#include "platform/d3d/resource.h"

namespace d3d {

// Lets resources be dropped away from the render thread although OpenGL names can only be deleted
// where the context is current. Destructors queue names, and shaders their serials, under the
// link's lock; DrainGraveyard later deletes the names and hands the serials back, so that linked
// programs can be forgotten. Once the link has no device, nothing more is queued.
void DeviceLink::DeleteGl(GlKind kind, uint32_t name) {
    if (name == 0) return;
    std::lock_guard<std::mutex> hold(lock);
    if (device == nullptr) return; // the context, and every name in it, is gone
    graveyard.emplace_back(kind, name);
    graveyardFull = true;
}

std::vector<uint32_t> DeviceLink::DrainGraveyard() {
    std::vector<uint32_t> shaders;
    // Avoids the lock when nothing is queued; an entry missed here waits for the next drain.
    if (!graveyardFull.load(std::memory_order_acquire)) return shaders;
    std::vector<std::pair<GlKind, uint32_t>> names;
    {
        // Swapping keeps the lock short and out of the OpenGL calls. The flag is cleared under the
        // same lock, so a later entry sets it again.
        std::lock_guard<std::mutex> hold(lock);
        names.swap(graveyard);
        shaders.swap(forgottenShaders);
        graveyardFull = false;
    }
    for (auto [kind, name] : names) {
        GLuint n = name;
        switch (kind) {
        case TEXTURE: glDeleteTextures(1, &n); break;
        case BUFFER: glDeleteBuffers(1, &n); break;
        case RENDERBUFFER: glDeleteRenderbuffers(1, &n); break;
        case QUERY: glDeleteQueries(1, &n); break;
        }
    }
    return shaders;
}

Resource::Resource(Device *device, bool defaultPool) : m_device(device), m_link(device->link()) {
    if (defaultPool) {
        std::lock_guard<std::mutex> hold(m_link->lock);
        m_link->defaultPool.insert(this);
    }
}

Resource::~Resource() {
    std::lock_guard<std::mutex> hold(m_link->lock);
    // Does nothing for resources that were not registered.
    m_link->defaultPool.erase(this);
}

uint32_t Resource::AddRef() { return ++m_refs; }

uint32_t Resource::Release() {
    // The count is kept in a local because no member may be read after the delete.
    uint32_t left = --m_refs;
    if (left == 0) delete this;
    return left;
}

VertexDeclaration::VertexDeclaration(Device *device, std::vector<VertexElement> elements)
    : Resource(device, false), m_elements(std::move(elements)), m_serial(device->NextSerial()) {
    for (const VertexElement &e : m_elements)
        if (e.usage == uint8_t(9)) m_pretransformed = true; // position already transformed
}

bool VertexDeclaration::Has(uint8_t usage, uint8_t index) const {
    for (const VertexElement &e : m_elements)
        if (e.usage == usage && e.usageIndex == index) return true;
    return false;
}

Shader::Shader(Device *device, uint32_t kind, std::vector<Input> inputs, std::string source, uint32_t uses)
    : Resource(device, false), m_kind(kind), m_inputs(std::move(inputs)), m_source(std::move(source)), m_uses(uses),
      m_serial(device->NextSerial()) {}

Shader::~Shader() {
    // Released when this body ends, before ~Resource takes the same lock.
    std::lock_guard<std::mutex> hold(m_link->lock);
    if (m_link->device == nullptr) return;
    m_link->forgottenShaders.push_back(m_serial);
    m_link->graveyardFull = true;
}

} // namespace d3d
