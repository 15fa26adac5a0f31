// Writer of menu package text: nested tags, leaf tags with their text escaped
// with the five entities the menu reader decodes (or held in a CDATA section),
// and empty tags, indented one tab per level.
#pragma once

#include <string>
#include <vector>

namespace datakit {

class MenuXmlWriter {
public:
    void Open(const std::string &name);
    void Close();
    void Leaf(const std::string &name, const std::string &text);
    void LeafCData(const std::string &name, const std::string &text);
    void Empty(const std::string &name);
    // The text written so far; every open tag must have been closed.
    const std::string &Text() const { return m_text; }

private:
    void Indent();

    std::string m_text;
    std::vector<std::string> m_open;
};

std::string EscapeMenuText(const std::string &text);

} // namespace datakit
