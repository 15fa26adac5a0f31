// Feeds arbitrary bytes to the menu packages' XML reader and walks every tag
// it accepts with the cursor operations the package loader uses, reading the
// content of each.
#include "menus/library/MNU_XmlReader.h"

#include <cstddef>
#include <cstdint>

namespace {

void Walk(MNU_CXmlReader &xml) {
    while (xml.FindTag()) {
        xml.GetSubTagName();
        xml.GetSubTagData();
        if (xml.EnterTag()) {
            xml.GetTagName();
            Walk(xml);
            xml.LeaveTag();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    MNU_CXmlReader xml;
    if (!xml.Parse(reinterpret_cast<const char *>(data), size)) return 0;
    xml.ResetToRoot();
    Walk(xml);
    // Named lookups from the document tag, as the loader makes them.
    xml.ResetToRoot();
    while (xml.FindTag("AREA")) {
        if (xml.EnterTag()) {
            xml.FindTag("NAME");
            xml.GetSubTagData();
            xml.LeaveTag();
        }
    }
    return 0;
}
