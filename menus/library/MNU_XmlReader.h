// The menu packages' XML reader.
//
// One document text is split once into a table of tag records (positions into
// the text, parent, first child, next sibling); a cursor then walks the table:
// the parent tag it is inside and the current tag among that parent's
// children. It knows no attributes, namespaces or character references, it
// decodes five named entities and reads CDATA only as the whole content of a
// leaf tag: package files are written for exactly this grammar.
//
// Package text is outside input: nesting deeper than kMaxDepth and texts longer
// than kMaxTextSize (which keeps every position inside 32 bits) are refused
// with an error text, and no operation reads outside the text.
//
// The menu library as a whole (C++ classes named MNU_C... and FNT_C...):
// positions are page pixels (MNU_PageSize, 640 x 480 until a package sets it),
// y downwards; fonts take baselines upwards from the page bottom. Contract
// checks the program's own callers break end the process (MNU_ASSERT); what
// package data can break is refused with an "[Error]" line in "QOR.LOG".
// Drawing leaves the library only through FNT_CFont::DrawText and the image
// widget, both the binding's. This reader refuses texts over 64 MB and nesting
// deeper than 512 tags with an error text. tools/datakit's MenuXmlWriter
// writes package text; bench_xml compares the reader with libexpat.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MNU_CXmlReader {
public:
    static constexpr int kMaxDepth = 512;
    static constexpr uint32_t kMaxTextSize = 64u << 20;
    static constexpr size_t kErrorSize = 300;

    MNU_CXmlReader();
    virtual ~MNU_CXmlReader();

    // Replaces the document (null means empty) and splits it; false, with an
    // error text, when it is empty or malformed.
    bool Parse(const char *text);
    bool Parse(const char *text, size_t length);
    const std::string &GetError() const { return m_error; }

    // Puts the cursor inside the document tag (which must be named name when
    // one is given); false without a document tag.
    bool ResetToRoot(const char *name = nullptr, bool prefix = false);
    // The next sibling after the current tag named name (any name when null
    // or empty) becomes the current tag; nothing changes when none is found.
    bool FindTag(const char *name = nullptr, bool prefix = false);
    bool EnterTag();
    bool LeaveTag();
    std::string GetTagName() const;    // the tag the cursor is in
    std::string GetSubTagName() const; // the current tag
    std::string GetSubTagData() const; // the current tag's content
    int GetDepth() const { return m_depth; }

private:
    struct Record {
        uint32_t start, startEnd, contentEnd, end, after;
        int32_t parent, firstChild, nextSibling;
    };
    struct Token {
        uint32_t begin = 0, length = 0;
        bool quoted = false;
    };

    bool NextToken(uint32_t &pos, Token &token) const;
    uint32_t FindFrom(uint32_t pos, const char *marker) const;
    std::string NameAt(int32_t record) const;
    bool NameMatches(const Token &token, const char *wanted, bool prefix) const;
    int32_t ParseTag(int32_t parent, int depth);
    int32_t Fail(int32_t record, const char *format, const Token *name = nullptr);
    bool CloseTag(int32_t record, const Token &name);
    bool EnsureInside();
    void Clear();

    std::string m_text;
    int m_depth = 0;
    std::string m_error;
    std::vector<Record> m_tags;
    int32_t m_parent = 0;
    int32_t m_current = 0;
    int32_t m_count = 1;
};
