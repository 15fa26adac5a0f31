// bench_xml: the menu packages' XML reader against libexpat.
//
// A generated 2 MB package (nested areas, elements and keyframes, texts with
// entities, CDATA sections) is parsed by our reader, which then walks every
// tag and reads every leaf, and by libexpat with handlers that collect the
// same tag names and leaf texts. Both collections are checked equal before
// anything is timed.
#include "menus/library/MNU_XmlReader.h"
#include "tools/datakit/menu_xml_writer.h"

#include "support/ratio.h"
#include <expat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Fills g_package once, has both parsers reduce it to a Collected, and registers the timings only
// if the two agree. Ours pulls tags through the recursive Walk, while Expat is driven by callbacks
// that build the same lists in an ExpatState. Names are kept in the order the tags open and leaf
// texts in document order, so comparing the vectors directly is enough. Generate has to run first,
// since both parsers and the byte counts read g_package.
constexpr size_t kPackageBytes = 2u << 20;

struct Collected {
    std::vector<std::string> names;
    std::vector<std::string> leaves; // the text of every tag without children
};

std::string g_package;

void Generate() {
    datakit::MenuXmlWriter writer;
    writer.Open("PACKAGE");
    writer.Leaf("VERSION", "4.5");
    uint32_t x = 12345;
    // The size is tested only between areas, so the last area runs past the limit and the package
    // ends somewhat above 2 MiB.
    for (int area = 0; writer.Text().size() < kPackageBytes; ++area) {
        writer.Open("AREA");
        writer.Leaf("NAME", "Area" + std::to_string(area));
        writer.Leaf("FRAMERATE", "25");
        for (int element = 0; element < 8; ++element) {
            // Unsigned arithmetic wraps modulo 2^32. The first step turns 12345 into 3554416254:
            // bit 16 is clear, so the type is IMAGE; (x >> 20) % 3 is 2, so no LABEL is written;
            // the string ends in #254 and the RECT is "254 20 414 40".
            x = x * 1103515245u + 12345u;
            writer.Open("ELEMENT");
            writer.Leaf("NAME", "El" + std::to_string(element));
            writer.Leaf("TYPE", (x >> 16) & 1 ? "TEXT" : "IMAGE");
            writer.Open("TEXT");
            writer.Leaf("STRING", "Press <Enter> & \"go\" 'now' #" + std::to_string(x % 1000));
            if ((x >> 20) % 3 == 0) writer.LeafCData("LABEL", "<b>raw &amp; kept</b>");
            // A leaf without text: OnEnd records an empty string for it, so Walk has to record one
            // too.
            writer.Empty("WRAPPING");
            writer.Close();
            for (int key = 0; key < 3; ++key) {
                writer.Open("KEYFRAME");
                writer.Leaf("IDX", std::to_string(key * 10));
                writer.Leaf("INTERPOLATION", "Linear");
                writer.Open("STATE");
                writer.Leaf("RECT", std::to_string(x % 640) + " 20 " + std::to_string(x % 480) + " 40");
                writer.Leaf("COLOR", "255 255 255 255");
                writer.Close();
                writer.Close();
            }
            writer.Close();
        }
        writer.Close();
    }
    writer.Close();
    g_package = writer.Text();
}

void Walk(MNU_CXmlReader &xml, Collected &out) {
    while (xml.FindTag()) {
        out.names.push_back(xml.GetSubTagName());
        // Read before EnterTag and the nested Walk move the reader on.
        std::string data = xml.GetSubTagData();
        size_t before = out.names.size();
        if (xml.EnterTag()) {
            Walk(xml, out);
            xml.LeaveTag();
        }
        // Children append to the same vector, so an unchanged count means that no child was found,
        // whether or not EnterTag succeeded.
        if (out.names.size() == before) out.leaves.push_back(std::move(data));
    }
}

Collected Ours() {
    MNU_CXmlReader xml;
    Collected out;
    if (!xml.Parse(g_package.data(), g_package.size()) || !xml.ResetToRoot()) return out;
    // Walk records only sub-tags, so the root is added here; libexpat reports it through OnStart
    // like the others.
    out.names.push_back(xml.GetTagName());
    Walk(xml, out);
    return out;
}

struct ExpatState {
    Collected out;
    std::string text;
    bool leaf = false;
};

void XMLCALL OnStart(void *data, const XML_Char *name, const XML_Char **) {
    auto *state = static_cast<ExpatState *>(data);
    state->out.names.emplace_back(name);
    state->text.clear();
    // Holds until the next end tag. With B inside A, the end of B records a leaf and clears the
    // flag, so the end of A records nothing.
    state->leaf = true;
}

void XMLCALL OnEnd(void *data, const XML_Char *) {
    auto *state = static_cast<ExpatState *>(data);
    if (state->leaf) state->out.leaves.push_back(state->text);
    state->leaf = false;
}

void XMLCALL OnText(void *data, const XML_Char *text, int length) {
    // libexpat may deliver one text in several pieces, for instance around entities, so the pieces
    // are joined.
    static_cast<ExpatState *>(data)->text.append(text, length);
}

Collected Expat() {
    ExpatState state;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    // The last argument marks the buffer as the whole document. On failure the partly filled lists
    // are dropped.
    if (XML_Parse(parser, g_package.data(), static_cast<int>(g_package.size()), 1) != XML_STATUS_OK)
        state.out = Collected{};
    XML_ParserFree(parser);
    return state.out;
}

void ParseOurs(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(Ours().names.size());
    state.SetBytesProcessed(int64_t(state.iterations() * g_package.size()));
}

void ParseExpat(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(Expat().names.size());
    state.SetBytesProcessed(int64_t(state.iterations() * g_package.size()));
}

} // namespace

int main(int argc, char **argv) {
    Generate();
    Collected ours = Ours(), expat = Expat();
    // The empty test matters because two failed parses would compare equal.
    if (ours.names.empty() || ours.names != expat.names || ours.leaves != expat.leaves) {
        std::fprintf(stderr, "bench_xml: the reader and libexpat disagree (%zu/%zu names, %zu/%zu leaves)\n",
                     ours.names.size(), expat.names.size(), ours.leaves.size(), expat.leaves.size());
        return 1;
    }
    std::printf("package: %zu bytes, %zu tags, %zu leaves\n", g_package.size(), ours.names.size(),
                ours.leaves.size());
    benchmark::RegisterBenchmark("xml/ours", ParseOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("xml/expat", ParseExpat)->Unit(benchmark::kMillisecond);
    // Five repetitions give the reporter a median to keep, and interleaving spreads slow drifts of
    // the machine over both parsers.
    bench::Initialize(argc, argv,
                      {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                       "--benchmark_report_aggregates_only=true", "--benchmark_color=false"});
    bench::RatioReporter reporter(bench::Keep::kMedian, bench::Clock::kReal);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    reporter.PrintRatio("xml vs expat", "xml/ours", "xml/expat");
    return 0;
}
