// The demo's wind; see demo_wind.h.
#include "tools/mkdemo/demo_wind.h"

#include "tools/datakit/gao_writer.h"
#include "tools/datakit/geometry_writer.h"
#include "tools/datakit/modifier_writer.h"
#include "tools/datakit/pendulum_writer.h"
#include "tools/datakit/windzone_writer.h"
#include "tools/mkdemo/demo_codes.h"
#include "tools/mkdemo/demo_scenery.h"

namespace mkdemo {

namespace {

constexpr uint32_t kPostGeometry = kDemoPostKey + 0x10, kLanternGeometry = kDemoPostKey + 0x11,
                   kFanGeometry = kDemoPostKey + 0x12;
constexpr uint8_t kTwoZoneReceiver = 0x20;               // misc flags
constexpr uint32_t kPendulum = 22, kWindZone = 27;

// The post: 0.2 square, from the floor up to the hook; the lantern 0.4 high
// below its origin (the hook end); the fan a 1.2 square disc facing +y.
constexpr MATH_tdst_Vector kPostMin{-0.1f, -0.1f, -kDemoHookAt.z}, kPostMax{0.1f, 0.1f, 0.0f};
constexpr MATH_tdst_Vector kLanternMin{-0.2f, -0.2f, -0.2f}, kLanternMax{0.2f, 0.2f, 0.2f};
constexpr MATH_tdst_Vector kFanMin{-0.6f, -0.1f, -0.6f}, kFanMax{0.6f, 0.1f, 0.6f};

// A part drawn with the cube's materials; its extended record holds its modifiers and flags.
datakit::GaoObject WindPart(const char *name, uint32_t geometry, const MATH_tdst_Vector &at,
                            const MATH_tdst_Vector &min, const MATH_tdst_Vector &max) {
    datakit::GaoObject gao = DemoDrawnObject(name, geometry, kDemoCubeMaterialKey, at, min, max);
    gao.identity |= kExtended;
    return gao;
}

} // namespace

std::vector<uint32_t> AddDemoWind(datakit::ArchiveWriter &archive) {
    archive.AddFile(kPostGeometry, datakit::WriteGeometry(7, DemoBoxGeometry(kPostMin, kPostMax)));
    archive.AddFile(kLanternGeometry, datakit::WriteGeometry(7, DemoBoxGeometry(kLanternMin, kLanternMax)));
    archive.AddFile(kFanGeometry, datakit::WriteGeometry(7, DemoBoxGeometry(kFanMin, kFanMax)));

    archive.AddFile(kDemoPostKey,
                    datakit::WriteGao(WindPart("Demo lantern post", kPostGeometry, kDemoHookAt, kPostMin, kPostMax)));

    const MATH_tdst_Vector lanternAt{kDemoHookAt.x, kDemoHookAt.y, kDemoHookAt.z - kDemoLanternDrop};
    datakit::GaoObject lantern = WindPart("Demo lantern", kLanternGeometry, lanternAt, kLanternMin, kLanternMax);
    lantern.identity |= kHierarchy;
    lantern.miscFlags = kTwoZoneReceiver;
    lantern.fatherKey = kDemoPostKey;
    lantern.localMatrix.T = {0.0f, 0.0f, -kDemoLanternDrop};
    lantern.localMatrix.lType = MATH_Ci_Translation;
    datakit::PayloadWriter pendulum;
    datakit::AppendPendulum(pendulum, datakit::PendulumSettings{});
    lantern.modifiers = datakit::ModifierListBuilder().Add(kPendulum, 0, pendulum).Bytes();
    archive.AddFile(kDemoLanternKey, datakit::WriteGao(lantern));

    // Steady: the strength stays at its high point.
    datakit::WindZoneSettings steady;
    steady.minStrength = steady.maxStrength = 1.0f;
    const MATH_tdst_Vector fanAt{lanternAt.x, lanternAt.y - kDemoFanDistance, lanternAt.z};
    datakit::GaoObject fan = WindPart("Demo fan", kFanGeometry, fanAt, kFanMin, kFanMax);
    fan.modifiers = datakit::ModifierListBuilder().Add(kWindZone, 0, datakit::WindZonePayload(steady)).Bytes();
    archive.AddFile(kDemoFanKey, datakit::WriteGao(fan));
    return {kDemoPostKey, kDemoLanternKey, kDemoFanKey};
}

} // namespace mkdemo
