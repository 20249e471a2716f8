// Loading a 300-node layout document with the stock loaders: a screen of sprites from the common
// sheet, labels, bitmap labels, menus with items, nine-slice boxes and buttons. The shipped art
// under assets/ is used; the sheet and fonts are cached after the first load, as in the game.
// Its partner reads the same file and parses it with jansson; `ratio` is ours over the latest bare
// time (bench/pairs.py prints min/median/max over interleaved runs).
#include <benchmark/benchmark.h>
#include <jansson.h>

#include <chrono>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "engine/standin/Log.h"

namespace {

using namespace engine;

// 1 root layer + 11 groups (a node each) + 288 leaves = 300 nodes.
std::string makeDocument() {
    static const char* frames[] = {"closeButton.png", "yellowButton.png", "coinBar.png", "xpStar.png"};
    std::string doc = R"({"format": "bingo-layout", "version": 1, "root": {"class": "Layer", "children": [)";
    int leaves = 0;
    // Ten groups take 27 leaves each, 270 in all, and the eleventh stops after 18, when the count
    // reaches 288. A comma goes before each element except the first, in the groups as in their
    // children, which keeps the joined text valid JSON.
    for (int g = 0; g < 11; ++g) {
        if (g) doc += ",";
        doc += R"({"class": "Node", "tag": )" + std::to_string(g) + R"(, "position": [)" + std::to_string(g * 10) +
               R"(, 50], "positionUnit": "percent", "children": [)";
        for (int i = 0; i < 27 && leaves < 288; ++i, ++leaves) {
            if (i) doc += ",";
            const std::string pos = R"("position": [)" + std::to_string(i * 7) + ", " + std::to_string(i * 3) + "]";
            switch (i % 6) {
                case 0:
                    doc += R"({"class": "Sprite", "sheet": "Images/Common/common.plist", "frame": ")" +
                           std::string(frames[i % 4]) + R"(", )" + pos + "}";
                    break;
                case 1:
                    doc +=
                        R"({"class": "Label", "text": "Round 12 of 30", "font": "fonts/grobold.ttf", "fontSize": 18, )" +
                        pos + "}";
                    break;
                case 2:
                    doc +=
                        R"({"class": "BitmapLabel", "fnt": "fonts/Grobold21-pink.fnt", "text": "1,250", )" + pos + "}";
                    break;
                case 3:
                    doc +=
                        R"({"class": "Menu", "position": [0, 0], "children": [{"class": "MenuItemSprite", "normal": {"frame": "yellowButton.png"}, "selected": {"frame": "yellowButtonPressed.png"}, )" +
                        pos + "}]}";
                    // The Menu holds a nested item, so this step writes two nodes and both
                    // counters move once more than the loop moves them. In the last group i = 15
                    // takes leaves from 285 to 287, and i = 17 then brings it to exactly 288.
                    ++i;
                    ++leaves;
                    break;
                case 4:
                    doc +=
                        R"({"class": "Scale9Sprite", "file": "Images/Common/popUpBox.png", "capInsets": [10, 10, 70, 70], "preferredSize": [200, 120], )" +
                        pos + "}";
                    break;
                default:
                    doc +=
                        R"({"class": "ControlButton", "title": "PLAY", "titleFontSize": 16, "background": {"frame": "greyButton.png"}, "preferredSize": [90, 36], )" +
                        pos + "}";
                    break;
            }
        }
        doc += "]}";
    }
    doc += "]}}";
    return doc;
}

// Counts the node itself plus its whole subtree by recursion. The child list is dereferenced for
// leaves too, so getChildren() has to give a list even where there are no children, and each entry
// has to be a Node for the static_cast to hold.
int countNodes(Node* node) {
    int n = 1;
    for (Object* child : *node->getChildren()) n += countNodes(static_cast<Node*>(child));
    return n;
}

// Process-wide setup for both benchmarks: a view for the director, the loader library and the
// document written to a temporary file, which the destructor removes at exit.
struct Fixture {
    NodeLoaderLibrary* library;
    std::string path;
    int documentNodes = 0;
    Fixture() {
        setLogLevel(LogLevel::Warning);
        GLView* view = GLView::create("bench");
        view->setFrameSize(480, 320);
        Director::getInstance()->setOpenGLView(view);
        library = NodeLoaderLibrary::newDefaultLibrary();
        // The library serves every iteration, and each of those drains the autorelease pool, so
        // the fixture holds a reference of its own.
        library->retain();
        char name[] = "/tmp/bingo-layout-bench-XXXXXX";
        // mkstemp creates the file and writes the chosen name over the X's, which is why name is a
        // writable array. The descriptor is closed because the document is written through the
        // path.
        int fd = ::mkstemp(name);
        if (fd >= 0) ::close(fd);
        path = name;
        const std::string doc = makeDocument();
        // Each node has one "class" key, nested menu items included, so counting the key gives
        // 300.
        for (size_t at = doc.find("\"class\""); at != std::string::npos; at = doc.find("\"class\"", at + 1))
            ++documentNodes;
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before a benchmark opens it.
        std::ofstream(path) << doc;
    }
    ~Fixture() { std::remove(path.c_str()); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Seconds per iteration of the latest bare run. Zero means there was none yet, and the ratio is
// then left out.
double gBareSeconds = 0;

void BM_LoadLayout300Nodes_Bare(benchmark::State& state) {
    Fixture& f = fixture();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::string text;
        if (FILE* in = std::fopen(f.path.c_str(), "rb")) {
            char buffer[65536];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
            std::fclose(in);
        }
        json_error_t error;
        // Takes the length from the text instead of a terminator, and refuses repeated keys, which
        // jansson would otherwise accept.
        json_t* doc = json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES, &error);
        benchmark::DoNotOptimize(doc);
        json_decref(doc);
    }
    gBareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                   static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadLayout300Nodes_Bare)->Unit(benchmark::kMicrosecond);

void BM_LoadLayout300Nodes_Ours(benchmark::State& state) {
    Fixture& f = fixture();
    int nodes = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto* reader = new LayoutReader(f.library);
        // The tree outlives the reader released on the next line; it is given up by the drain at
        // the end of the iteration. That drain is timed, as json_decref is in the bare loop.
        Node* root = reader->readFile(f.path);
        reader->release();
        if (!root) {
            state.SkipWithError("the document gave no node");
            break;
        }
        nodes = countNodes(root);             // with the glyphs, item images and button parts
        AutoreleasePool::current()->drain();  // the tree goes, as when a screen closes
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    if (gBareSeconds > 0) state.counters["ratio"] = seconds / gBareSeconds;
    state.counters["documentNodes"] = f.documentNodes;
    state.counters["treeNodes"] = nodes;
}
BENCHMARK(BM_LoadLayout300Nodes_Ours)->Unit(benchmark::kMicrosecond);

}  // namespace
