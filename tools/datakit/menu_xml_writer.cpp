/*
 * Appends tags to one growing string, with a stack of open names that supplies both the closing
 * tags and the indent depth. Open and Close must be paired by the caller.
 */
#include "tools/datakit/menu_xml_writer.h"

namespace datakit {

// Works character by character, so the ampersands it adds are not escaped again: "a<b" becomes
// "a&lt;b".
std::string EscapeMenuText(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

void MenuXmlWriter::Indent() { m_text.append(m_open.size(), '\t'); }

void MenuXmlWriter::Open(const std::string &name) {
    Indent();
    m_text += "<" + name + ">\n";
    // Pushed after the indent, so the tag stands at its parent's depth.
    m_open.push_back(name);
}

void MenuXmlWriter::Close() {
    // Needs an open tag. The name is copied because pop_back destroys the original, and the pop
    // comes before Indent so that the closing tag lines up with its opening one.
    std::string name = m_open.back();
    m_open.pop_back();
    Indent();
    m_text += "</" + name + ">\n";
}

void MenuXmlWriter::Leaf(const std::string &name, const std::string &text) {
    Indent();
    m_text += "<" + name + ">" + EscapeMenuText(text) + "</" + name + ">\n";
}

void MenuXmlWriter::LeafCData(const std::string &name, const std::string &text) {
    Indent();
    m_text += "<" + name + "><![CDATA[" + text + "]]></" + name + ">\n";
}

void MenuXmlWriter::Empty(const std::string &name) {
    Indent();
    m_text += "<" + name + "/>\n";
}

} // namespace datakit
