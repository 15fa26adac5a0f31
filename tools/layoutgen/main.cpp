// layoutgen TABLE.layout OUTDIR: reads a compiled model's variable layout and
// writes OUTDIR/<Model>Layout.h (slot constants, typed accessors, defaults,
// the rows the checks read) and OUTDIR/<Model>LayoutTest.cpp (the layout's
// own test: no unintended overlap, aliases declared, extents as accessed).
//
// Table lines: "model NAME", "words N" (the block's words), then one line a
// variable: NAME WORD KIND [ext=AxBxC] [hdr=H] [def=V,...] [alias=OTHER].
// KIND is i32, f32, ref, vec or msg; WORD is the first element; an array has
// 1, 2 or 3 extents, the first the fastest index, and H header words in
// front: the number of extents unless given, 0 for a table stored without
// them. Defaults: one value fills the variable (every element of an array),
// or one value per element in element order; a vector takes three numbers
// (x, y, z) per value. Messages take no default: they start empty. A
// word of another model is not a row here: the code names it by the owner's
// own layout constant. '#' starts a comment. Any fault stops the generator
// with the table's file and line.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
    std::string name, kind, alias;
    std::vector<std::string> defaults; // C++ literals, one a word of the value given
    unsigned word = 0, header = 0;
    std::vector<int> extents;
};

unsigned KindWords(const std::string &kind) {
    if (kind == "vec") return 3;
    if (kind == "msg") return 13;
    if (kind == "i32" || kind == "f32" || kind == "ref") return 1;
    return 0;
}

std::string CType(const std::string &kind) {
    if (kind == "i32") return "int32_t";
    if (kind == "f32") return "float";
    if (kind == "ref") return "uint32_t";
    if (kind == "vec") return "MATH_tdst_Vector";
    return "AI_tdst_Message";
}

unsigned Elements(const Row &r) {
    unsigned n = 1;
    for (int e : r.extents) n *= unsigned(e);
    return n;
}

std::string g_path;
int g_line = 0;

[[noreturn]] void Fail(const std::string &what) {
    std::cerr << g_path << ":" << g_line << ": " << what << "\n";
    std::exit(1);
}

// One default word as a C++ literal of the row's kind.
std::string Literal(const std::string &kind, const std::string &text) {
    char *end = nullptr;
    errno = 0;
    if (kind == "f32" || kind == "vec") {
        float value = std::strtof(text.c_str(), &end);
        if (text.empty() || *end || errno || !std::isfinite(value)) Fail("bad float default " + text);
        char literal[40];
        std::snprintf(literal, sizeof literal, "%.9g", double(value));
        std::string s = literal;
        if (s.find_first_of(".e") == std::string::npos) s += ".0";
        return s + "f";
    }
    long long value = std::strtoll(text.c_str(), &end, 0);
    if (text.empty() || *end || errno || value < INT32_MIN || value > int64_t(UINT32_MAX))
        Fail("bad integer default " + text);
    const uint32_t word = uint32_t(value);
    char literal[40];
    if (kind == "ref")
        std::snprintf(literal, sizeof literal, "0x%08Xu", word);
    else if (word == 0x80000000u)
        std::snprintf(literal, sizeof literal, "int32_t(0x80000000u)");
    else
        std::snprintf(literal, sizeof literal, "%d", int32_t(word));
    return literal;
}

// The defaults of def=: one value for the whole variable, or one per element.
std::vector<std::string> Defaults(const Row &r, const std::string &list) {
    if (r.kind == "msg") Fail("a msg row takes no default: messages start empty");
    if (list.empty() || list.back() == ',') Fail("empty default in '" + list + "'");
    std::vector<std::string> words;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');) words.push_back(Literal(r.kind, item));
    const unsigned per = KindWords(r.kind);
    if (words.size() == per || words.size() == per * Elements(r)) return words;
    std::string takes = "def= gives " + std::to_string(words.size()) + " numbers; the row takes " + std::to_string(per);
    if (!r.extents.empty())
        takes += " (one value for all) or " + std::to_string(per * Elements(r)) + " (one per element)";
    Fail(takes);
}

// A value of the row's type from its default words from first on.
std::string Value(const Row &r, size_t first) {
    if (r.kind != "vec") return r.defaults[first];
    return "MATH_tdst_Vector{" + r.defaults[first] + ", " + r.defaults[first + 1] + ", " + r.defaults[first + 2] + "}";
}

Row ParseRow(const std::string &name, std::istringstream &line) {
    Row r;
    r.name = name;
    if (!(line >> r.word >> r.kind) || !KindWords(r.kind)) Fail("needs a word and a kind");
    int header = -1;
    std::string def;
    bool hasDef = false;
    for (std::string field; line >> field;) {
        size_t eq = field.find('=');
        if (eq == std::string::npos) Fail("field without '=': " + field);
        std::string key = field.substr(0, eq), value = field.substr(eq + 1);
        if (key == "ext") {
            std::istringstream dims(value);
            for (std::string d; std::getline(dims, d, 'x');) {
                int extent = std::atoi(d.c_str());
                if (extent <= 0) Fail("bad extent " + d);
                r.extents.push_back(extent);
            }
            if (r.extents.empty() || r.extents.size() > 3) Fail("1 to 3 extents");
        } else if (key == "hdr") {
            char *end = nullptr;
            header = int(std::strtol(value.c_str(), &end, 10));
            if (value.empty() || *end) Fail("bad header count " + value);
        } else if (key == "def") {
            def = value;
            hasDef = true;
        } else if (key == "alias") {
            r.alias = value;
        } else {
            Fail("unknown field " + key);
        }
    }
    if (header >= 0 && r.extents.empty()) Fail("hdr= on a row that is not an array");
    if (header > 0 && unsigned(header) != r.extents.size())
        Fail("an array keeps one header word per extent, or none (hdr=0)");
    r.header = header >= 0 ? unsigned(header) : unsigned(r.extents.size());
    if (hasDef) r.defaults = Defaults(r, def);
    return r;
}

void WriteAccessor(std::ostream &h, const Row &r) {
    const std::string type = CType(r.kind), word = std::to_string(r.word);
    std::string extents;
    for (int e : r.extents) extents += ", " + std::to_string(e);
    if (r.extents.empty() && r.kind == "msg")
        h << "    static " << type << " &" << r.name << "(const AI_tdst_Instance *in) { return arr1<" << type << ">(in, "
          << word << ", 1, 0); }\n";
    else if (r.extents.empty())
        h << "    static " << type << " &" << r.name << "(const AI_tdst_Instance *in) { return " << r.kind << "(in, "
          << word << "); }\n";
    else if (r.extents.size() == 1)
        h << "    static " << type << " &" << r.name << "(const AI_tdst_Instance *in, int32_t i) { return arr1<" << type
          << ">(in, " << word << extents << ", i); }\n";
    else if (r.extents.size() == 2)
        h << "    static " << type << " &" << r.name
          << "(const AI_tdst_Instance *in, int32_t i, int32_t j) { return arr2<" << type << ">(in, " << word << extents
          << ", i, j); }\n";
    else
        h << "    static " << type << " &" << r.name
          << "(const AI_tdst_Instance *in, int32_t i, int32_t j, int32_t k) { return arr3<" << type << ">(in, "
          << word << extents << ", i, j, k); }\n";
}

// Defaults(): every array's header words (its extents, slowest index first,
// as a loaded block holds them), then the table's values.
void WriteDefaults(std::ostream &h, const std::vector<Row> &rows) {
    h << "    // Writes the layout-default block: header words and the table's default values.\n"
      << "    static void Defaults([[maybe_unused]] const AI_tdst_Instance *in) {\n";
    for (const Row &r : rows)
        for (unsigned d = 0; d < r.header; ++d)
            h << "        i32(in, " << r.word - r.header + d << ") = " << r.extents[r.extents.size() - 1 - d] << ";\n";
    for (const Row &r : rows) {
        if (r.defaults.empty()) continue;
        const std::string type = CType(r.kind);
        const unsigned per = KindWords(r.kind), elements = Elements(r);
        if (r.extents.empty()) {
            h << "        " << r.kind << "(in, " << r.word << ") = " << Value(r, 0) << ";\n";
        } else if (r.defaults.size() == per) {
            h << "        for (int32_t e = 0; e < " << elements << "; ++e) arr1<" << type << ">(in, " << r.word << ", "
              << elements << ", e) = " << Value(r, 0) << ";\n";
        } else {
            h << "        {\n            static constexpr " << type << " values[] = {";
            for (unsigned e = 0; e < elements; ++e) h << (e ? ", " : "") << Value(r, size_t(e) * per);
            h << "};\n            for (int32_t e = 0; e < " << elements << "; ++e) arr1<" << type << ">(in, " << r.word
              << ", " << elements << ", e) = values[e];\n        }\n";
        }
    }
    h << "    }\n";
}

void WriteTest(std::ostream &t, const std::string &model, unsigned words, const std::vector<Row> &rows) {
    t << "// Generated by layoutgen from " << model << ".layout: the layout's own checks.\n"
      << "#include <gtest/gtest.h>\n\n#include \"" << model << "Layout.h\"\n\n"
      << "TEST(" << model << "Layout, rowsShareWordsOnlyWhereDeclaredAndFitTheBlock) {\n"
      << "    EXPECT_EQ(AIModel_LayoutProblems(" << model << "Layout::Rows, " << model << "Layout::RowCount, " << model
      << "Layout::Words), \"\");\n}\n";
    bool arrays = false;
    for (const Row &r : rows) arrays = arrays || !r.extents.empty();
    if (!arrays) return;
    t << "\nTEST(" << model << "Layout, theLastElementOfEveryArrayEndsItsRow) {\n"
      << "    alignas(16) static uint8_t block[" << words << " * 4];\n"
      << "    AIModel_tdst_LooseBlock loose(block, sizeof block);\n";
    for (const Row &r : rows) {
        if (r.extents.empty()) continue;
        std::string args;
        for (int e : r.extents) args += ", " + std::to_string(e - 1);
        t << "    EXPECT_EQ(reinterpret_cast<uint8_t *>(&Slots" << model << "::" << r.name << "(&loose.st_Instance" << args
          << ")), block + (" << r.word + Elements(r) * KindWords(r.kind) - KindWords(r.kind) << ") * 4) << \""
          << r.name << "\";\n";
    }
    t << "}\n";
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: layoutgen TABLE.layout OUTDIR\n";
        return 2;
    }
    g_path = argv[1];
    const std::string out = argv[2];
    std::ifstream in(g_path);
    if (!in) Fail("cannot be read");
    std::string model, text;
    unsigned words = 0;
    std::vector<Row> rows;
    for (g_line = 1; std::getline(in, text); ++g_line) {
        if (size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        std::istringstream line(text);
        std::string first;
        if (!(line >> first)) continue;
        if (first == "model") {
            line >> model;
        } else if (first == "words") {
            if (!(line >> words)) Fail("words needs a count");
        } else {
            rows.push_back(ParseRow(first, line));
        }
    }
    g_line = 0;
    if (model.empty() || words == 0) Fail("needs 'model' and 'words' lines");

    std::ofstream h(out + "/" + model + "Layout.h");
    h << "// Generated by layoutgen from " << model << ".layout: edit the table, not this file.\n"
      << "#pragma once\n\n#include <cstdint>\n\n#include \"logic/shared/Slots.h\"\n\n"
      << "inline constexpr AIModel_tdst_LayoutRow k" << model << "LayoutRows[] = {\n";
    for (const Row &r : rows)
        h << "    {\"" << r.name << "\", " << r.word << ", " << Elements(r) * KindWords(r.kind) << ", " << r.header << ", "
          << (r.alias.empty() ? "nullptr" : "\"" + r.alias + "\"") << "},\n";
    h << "};\n\nstruct " << model << "Layout {\n"
      << "    static constexpr const char *Name = \"" << model << "\";\n"
      << "    static constexpr uint32_t Words = " << words << ";\n"
      << "    static constexpr const AIModel_tdst_LayoutRow *Rows = k" << model << "LayoutRows;\n"
      << "    static constexpr int32_t RowCount = " << rows.size() << ";\n";
    for (const Row &r : rows) h << "    static constexpr uint32_t " << r.name << " = " << r.word << ";\n";
    h << "};\n\nstruct Slots" << model << " : Slots<" << model << "Layout> {\n";
    for (const Row &r : rows) WriteAccessor(h, r);
    WriteDefaults(h, rows);
    h << "};\n";

    std::ofstream t(out + "/" + model + "LayoutTest.cpp");
    WriteTest(t, model, words, rows);
    if (!h || !t) Fail("cannot write into " + out);
    return 0;
}
