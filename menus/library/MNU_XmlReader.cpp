/*
 * Splits a document into a table of tag records and answers cursor queries from it, cutting names
 * and content out of the kept text only when asked. Parse copies the text and starts ParseTag,
 * which calls itself for child tags and leaves the check of the end tag to CloseTag. Record 0 is
 * an artificial root above the document tag, and index 0 therefore also means "none" in links and
 * in the cursor. A failed parse leaves an empty table, so the cursor methods then find nothing.
 */
#include "menus/library/MNU_XmlReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Cannot be mistaken for a position, since kMaxTextSize is far smaller.
constexpr uint32_t kNone = UINT32_MAX;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// strchr also finds the terminating zero of its list, so '\0' has to be excluded separately.
bool IsDelimiter(char c) { return std::strchr("<>=\\/?!", c) != nullptr && c != '\0'; }

struct Entity {
    const char *name; // after the '&'
    char value;
};
// The semicolon is part of the name: "&lt" without one stays as written.
constexpr Entity kEntities[] = {{"lt;", '<'}, {"amp;", '&'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'}};

} // namespace

// Creates record 0, which the cursor methods read even before a document is loaded.
MNU_CXmlReader::MNU_CXmlReader() { Parse(nullptr); }

MNU_CXmlReader::~MNU_CXmlReader() = default;

// Needs a table with at least one record, so Parse assigns m_tags first. The error text is left
// alone because Parse calls this after a failure too.
void MNU_CXmlReader::Clear() {
    m_parent = 0;
    m_current = 0;
    m_depth = 0;
    m_count = 1;
    m_tags[0] = Record{};
}

bool MNU_CXmlReader::Parse(const char *text) { return Parse(text, text ? std::strlen(text) : 0); }

bool MNU_CXmlReader::Parse(const char *text, size_t length) {
    if (length > kMaxTextSize) {
        m_text.clear();
        m_tags.assign(8, Record{});
        Clear();
        m_error = "Document too large";
        return false;
    }
    m_text.assign(text ? text : "", text ? length : 0);
    // A first guess of one tag per 64 characters, plus 8: 6400 characters give 108 records.
    // ParseTag enlarges the table when that is too few.
    m_tags.assign(m_text.size() / 64 + 8, Record{});
    Clear();
    if (m_text.empty()) return false;
    // A positive result is the document tag's record, 0 means an end tag came first, and -1 a
    // failure whose text is already set. What follows the document tag is not parsed.
    int32_t document = ParseTag(0, 0);
    if (document > 0) {
        m_tags[0].firstChild = document;
        return true;
    }
    if (document == 0) m_error = "Element tag not found";
    Clear();
    return false;
}

// Yields a quoted string, a single delimiter or a run of other characters, and moves pos past it;
// false means only blanks were left.
bool MNU_CXmlReader::NextToken(uint32_t &pos, Token &token) const {
    const uint32_t size = static_cast<uint32_t>(m_text.size());
    while (pos < size && IsBlank(m_text[pos])) ++pos;
    if (pos >= size) return false;
    token = Token{};
    if (m_text[pos] == '"') {
        token.quoted = true;
        token.begin = pos + 1;
        const void *close = std::memchr(m_text.data() + token.begin, '"', size - token.begin);
        // Without a closing quote the token runs to the end of the text. The quotes themselves are
        // not part of it.
        uint32_t end = close ? static_cast<uint32_t>(static_cast<const char *>(close) - m_text.data()) : size;
        token.length = end - token.begin;
        pos = end < size ? end + 1 : size;
        return true;
    }
    token.begin = pos;
    if (IsDelimiter(m_text[pos])) {
        ++pos;
    } else {
        while (pos < size && !IsDelimiter(m_text[pos]) && !IsBlank(m_text[pos])) ++pos;
    }
    token.length = pos - token.begin;
    return true;
}

uint32_t MNU_CXmlReader::FindFrom(uint32_t pos, const char *marker) const {
    if (pos >= m_text.size()) return kNone;
    size_t found = m_text.find(marker, pos);
    return found == std::string::npos ? kNone : static_cast<uint32_t>(found);
}

// Compares a token with a wanted name that may itself be followed by more text. With prefix, token
// BUTTONINST matches wanted BUTTON, as only 6 characters are compared; without it the longer token
// fails. Token BUTTON never matches wanted BUTTONINST, because the next wanted character is 'I'
// and does not end a name.
bool MNU_CXmlReader::NameMatches(const Token &token, const char *wanted, bool prefix) const {
    size_t wantedLength = std::strlen(wanted);
    size_t length = token.length;
    if (prefix && wantedLength < length) length = wantedLength;
    if (wantedLength < length || std::memcmp(m_text.data() + token.begin, wanted, length) != 0) return false;
    char next = wanted[length];
    return next == '\0' || next == ' ' || next == '=' || next == '/' || next == '[';
}

std::string MNU_CXmlReader::NameAt(int32_t record) const {
    if (record <= 0) return std::string();
    uint32_t pos = m_tags[record].start + 1;
    Token token;
    if (!NextToken(pos, token)) return std::string();
    return m_text.substr(token.begin, token.length);
}

// Also gives back the failed record and those after it, by resetting m_count. The constant -1 lets
// ParseTag return the call directly. With a name, format must hold one %s.
int32_t MNU_CXmlReader::Fail(int32_t record, const char *format, const Token *name) {
    char buffer[kErrorSize];
    if (name) {
        // The tag name is cut so the whole text fits the buffer.
        std::string text = m_text.substr(name->begin, std::min<size_t>(name->length, kErrorSize));
        std::snprintf(buffer, sizeof buffer, format, text.c_str());
    } else {
        std::snprintf(buffer, sizeof buffer, "%s", format);
    }
    m_error = buffer;
    m_count = record;
    return -1;
}

bool MNU_CXmlReader::CloseTag(int32_t record, const Token &name) {
    Record &tag = m_tags[record];
    // The ParseTag call that met the end tag stored the position of its '<' here before returning
    // 0.
    const uint32_t lt = tag.contentEnd;
    uint32_t pos = lt + 1;
    Token token;
    int seen = 0;
    // For "</PAGE>" the tokens are '/', PAGE and '>', with seen at 0, 1 and 2. Further tokens
    // between the name and '>' are skipped.
    while (NextToken(pos, token)) {
        if (token.quoted) continue;
        if (seen == 0) {
            if (m_text[token.begin] != '/') return Fail(record, "Expecting end tag of element %s", &name), false;
        } else if (seen == 1) {
            std::string wanted = m_text.substr(name.begin, name.length);
            if (!NameMatches(token, wanted.c_str(), false))
                return Fail(record, "End tag does not correspond to %s", &name), false;
        } else if (token.length == 1 && m_text[token.begin] == '>') {
            tag.end = token.begin;
            return true;
        }
        ++seen;
    }
    return Fail(record, "End tag not completed for element %s", &name), false;
}

// Reads the next tag at or after the parent's contentEnd, with its whole subtree. Returns its
// record, 0 when the parent's end tag comes first, or -1 on failure.
int32_t MNU_CXmlReader::ParseTag(int32_t parent, int depth) {
    // Growing moves the records, so pointers into m_tags do not survive a call of this method.
    if (m_count == static_cast<int32_t>(m_tags.size())) m_tags.resize(m_tags.size() + m_tags.size() / 2);
    const int32_t record = m_count++;
    m_tags[record] = Record{m_tags[parent].contentEnd, 0, 0, 0, 0, parent, 0, 0};
    uint32_t pos = m_tags[record].start;
    Token name;
    for (;;) {
        uint32_t lt = FindFrom(pos, "<");
        if (lt == kNone) return Fail(record, "Element tag not found");
        // Noted for the parent at every '<' met; if this one opens an end tag, CloseTag starts
        // from it.
        m_tags[parent].contentEnd = lt;
        uint32_t after = lt + 1;
        Token token;
        if (!NextToken(after, token)) return Fail(record, "Abrupt end within tag");
        if (token.quoted) return Fail(record, "Tag starts with quote");
        const char first = m_text[token.begin];
        // Comments run to "-->", CDATA to "]]>", instructions to "?>" and other declarations to
        // the first '>'. Skipping them whole keeps a '<' inside a comment or CDATA section from
        // opening a tag.
        const char *marker = ">";
        if (first == '?') {
            marker = "?>";
        } else if (first == '!') {
            char next = token.begin + 1 < m_text.size() ? m_text[token.begin + 1] : '\0';
            marker = next == '[' ? "]]>" : next == '-' ? "-->" : ">";
        } else if (first == '/') {
            // The end tag belongs to the parent, so the record taken for a child is given back.
            m_count = record;
            return 0;
        }
        uint32_t close = FindFrom(token.begin + token.length, marker);
        if (close == kNone) return Fail(record, "End of tag not found");
        if (first == '?' || first == '!') {
            pos = close + static_cast<uint32_t>(std::strlen(marker));
            continue;
        }
        name = token;
        m_tags[record].start = lt;
        m_tags[record].startEnd = close;
        break;
    }
    // Tested after the end tag case: a tag at depth 511 may still be closed by the call at depth
    // 512, which returns 0 above. It also bounds the recursion.
    if (depth >= kMaxDepth) return Fail(record, "Elements nested too deeply in %s", &name);
    Record *tag = &m_tags[record];
    // In "<A/>" the '/' is at 2 and '>' at 3, so contentEnd is 2 and end equals startEnd, the sign
    // of an empty tag for GetSubTagData. In "<A>x</A>" startEnd is 2, contentEnd finally 4 and end
    // 7.
    if (m_text[tag->startEnd - 1] == '/') {
        tag->contentEnd = tag->startEnd - 1;
        tag->end = tag->startEnd;
    } else {
        tag->contentEnd = tag->startEnd + 1;
        int32_t last = 0;
        for (;;) {
            int32_t child = ParseTag(record, depth + 1);
            if (child < 0) {
                m_count = record;
                return -1;
            }
            tag = &m_tags[record]; // the table may have grown
            if (child == 0) {
                if (!CloseTag(record, name)) return -1;
                break;
            }
            if (last == 0) tag->firstChild = child;
            else m_tags[last].nextSibling = child;
            last = child;
            // The search for the next child, or for the end tag, resumes behind this child.
            tag->contentEnd = m_tags[child].end + 1;
        }
    }
    uint32_t next = FindFrom(tag->end, "<");
    tag->after = next == kNone ? static_cast<uint32_t>(m_text.size()) : next;
    return record;
}

// A cursor not yet placed enters the document tag by itself, so a query may follow Parse without
// ResetToRoot.
bool MNU_CXmlReader::EnsureInside() {
    if (m_parent != 0) return true;
    if (m_tags[0].firstChild == 0) return false;
    m_parent = m_tags[0].firstChild;
    m_current = 0;
    return true;
}

bool MNU_CXmlReader::ResetToRoot(const char *name, bool prefix) {
    int32_t document = m_tags[0].firstChild;
    if (document == 0) return false;
    if (name && name[0]) {
        uint32_t pos = m_tags[document].start + 1;
        Token token;
        if (!NextToken(pos, token) || !NameMatches(token, name, prefix)) return false;
    }
    m_parent = document;
    m_current = 0;
    return true;
}

bool MNU_CXmlReader::FindTag(const char *name, bool prefix) {
    if (!EnsureInside()) return false;
    // The search goes forward only, so repeated calls step through equally named siblings, and a
    // tag before the current one is not found.
    int32_t candidate = m_current ? m_tags[m_current].nextSibling : m_tags[m_parent].firstChild;
    for (; candidate != 0; candidate = m_tags[candidate].nextSibling) {
        if (!name || !name[0]) break;
        uint32_t pos = m_tags[candidate].start + 1;
        Token token;
        if (NextToken(pos, token) && NameMatches(token, name, prefix)) break;
    }
    if (candidate == 0) return false;
    m_current = candidate;
    return true;
}

// Without a current tag the first child is entered. Afterwards there is no current tag, so FindTag
// starts with the first child of the new parent.
bool MNU_CXmlReader::EnterTag() {
    if (m_current == 0) {
        if (!EnsureInside()) return false;
        m_current = m_tags[m_parent].firstChild;
    }
    if (m_current == 0) return false;
    m_parent = m_current;
    m_current = 0;
    ++m_depth;
    return true;
}

bool MNU_CXmlReader::LeaveTag() {
    // The document tag's parent is record 0, so it cannot be left.
    if (m_parent == 0 || m_tags[m_parent].parent == 0) return false;
    // The tag just left becomes current, and the next FindTag goes on with its following sibling.
    m_current = m_parent;
    m_parent = m_tags[m_parent].parent;
    --m_depth;
    return true;
}

std::string MNU_CXmlReader::GetTagName() const { return NameAt(m_parent); }

std::string MNU_CXmlReader::GetSubTagName() const { return NameAt(m_current); }

std::string MNU_CXmlReader::GetSubTagData() const {
    if (m_current == 0) return std::string();
    const Record &tag = m_tags[m_current];
    // Only leaf tags have data; a tag with children or of the form "<A/>" gives an empty string.
    if (tag.firstChild != 0 || tag.end == tag.startEnd) return std::string();
    const uint32_t begin = tag.startEnd + 1, end = tag.contentEnd;
    if (end <= begin) return std::string();
    uint32_t pos = begin;
    while (pos < end && IsBlank(m_text[pos])) ++pos;
    // 12 is the length of "<![CDATA[" and "]]>" together. The section's content is returned
    // undecoded, so "&amp;" inside it stays five characters.
    if (pos < end && m_text[pos] == '<' && end - pos >= 12 && m_text.compare(pos + 1, 8, "![CDATA[") == 0) {
        size_t close = m_text.find("]]>", pos + 9);
        if (close != std::string::npos && close + 3 <= end) return m_text.substr(pos + 9, close - (pos + 9));
    }
    std::string out;
    out.reserve(end - begin);
    const char *text = m_text.data();
    // Starts at begin, not pos, so leading blanks of ordinary content are kept.
    for (uint32_t i = begin; i < end;) {
        const void *amp = std::memchr(text + i, '&', end - i);
        uint32_t stop = amp ? static_cast<uint32_t>(static_cast<const char *>(amp) - text) : end;
        out.append(text + i, stop - i);
        if (stop == end) break;
        i = stop + 1;
        // An unknown entity keeps its '&', and the text after it is copied by the next pass.
        // Decoded characters are not looked at again: "&amp;lt;" becomes "&lt;", not "<".
        char value = '&';
        for (const Entity &entity : kEntities) {
            size_t length = std::strlen(entity.name);
            if (end - i >= length && std::memcmp(text + i, entity.name, length) == 0) {
                value = entity.value;
                i += static_cast<uint32_t>(length);
                break;
            }
        }
        out.push_back(value);
    }
    return out;
}
