// The data tables against bare libxml2 on the same files, in one run:
//   - loading the stored "LevelData.xml" and "RoomData.xml" (kept at the program's version) and
//     building the table, against libxml2 reading the file and walking every element's text;
//   - the first start: an empty writable folder, the shipped copy installed and the table built;
//   - releasing a loaded table that nothing changed (it must not write the file).
// Each "Ours" benchmark reports `ratio`: its time over the latest time of its "Bare" partner, and
// `cpuRatio`, the same for the thread's CPU time (less moved by other work on a loaded machine;
// the first start's file syncs wait off the CPU, so only `ratio` shows them).
// bench/pairs.py runs the program repeatedly, interleaved, and prints min/median/max per pair.
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>

#include "Data/LevelsData.h"
#include "Data/RoomsData.h"
#include "Data/testing/LevelsDataTesting.h"
#include "Data/testing/RoomsDataTesting.h"
#include "engine/FileUtils.h"
#include "engine/Object.h"
#include "engine/standin/Log.h"

namespace {

using Clock = std::chrono::steady_clock;

// The calling thread's CPU time, in seconds.
double cpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Folder {
    std::string path;
    Folder() {
        char name[] = "/tmp/bingo-data-bench-XXXXXX";
        if (::mkdtemp(name)) path = name;
        engine::setLogLevel(engine::LogLevel::Warning);
        engine::EngineFileUtils::getInstance()->setWriteablePathOverride(path + "/");
    }
    ~Folder() {
        for (const char* name : {"LevelData.xml", "RoomData.xml", "UserDefault.xml"}) std::remove(file(name).c_str());
        ::rmdir(path.c_str());
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

Folder& folder() {
    static Folder f;
    return f;
}

std::string shipped(const std::string& name) { return engine::EngineFileUtils::getInstance()->fullPath("xml/" + name); }

void copyFile(const std::string& from, const std::string& to) {
    std::string text;
    engine::EngineFileUtils::getInstance()->readInto(from, text);
    if (FILE* out = std::fopen(to.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
}

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The latest per-iteration time (seconds) of each bare benchmark, for the ratio of its partner.
double& bareTime(const std::string& name) {
    static std::map<std::string, double> times;
    return times[name];
}
double& bareCpuTime(const std::string& name) {
    static std::map<std::string, double> times;
    return times[name];
}

// What a reader of the whole file must do at least: parse it and visit every element's text.
size_t bareReadAndWalk(const std::string& path) {
    xmlDocPtr doc = xmlReadFile(path.c_str(), "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return 0;
    size_t bytes = 0;
    std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr node) {
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            if (child->children && child->children == child->last && child->children->type == XML_TEXT_NODE) {
                xmlChar* text = xmlNodeGetContent(child);
                bytes += text ? xmlStrlen(text) : 0;
                xmlFree(text);
            } else {
                walk(child);
            }
        }
    };
    walk(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return bytes;
}

void purge(LevelsData*) { LevelsDataTesting::purge(); }
void purge(RoomsData*) { RoomsDataTesting::purge(); }

template <class Table>
void drop() {
    purge(static_cast<Table*>(nullptr));
    engine::AutoreleasePool::current()->drain();
}

void runBare(benchmark::State& state, const std::string& name, const std::string& key) {
    const std::string path = shipped(name);
    xmlInitParser();
    size_t bytes = 0;
    auto start = Clock::now();
    const double cpuStart = cpuSeconds();
    for (auto _ : state) benchmark::DoNotOptimize(bytes = bareReadAndWalk(path));
    bareCpuTime(key) = (cpuSeconds() - cpuStart) / static_cast<double>(state.iterations());
    bareTime(key) =
        std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
    state.counters["textBytes"] = static_cast<double>(bytes);
}

// Times only `measured`; `prepare` runs before each iteration outside the measurement.
void runOurs(benchmark::State& state, const std::string& bareKey, const std::function<void()>& prepare,
             const std::function<void()>& measured, const std::function<void()>& after) {
    double total = 0;
    double cpu = 0;
    for (auto _ : state) {
        prepare();
        auto start = Clock::now();
        const double cpuStart = cpuSeconds();
        measured();
        cpu += cpuSeconds() - cpuStart;
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
        after();
    }
    const double bare = bareTime(bareKey);
    if (bare > 0) state.counters["ratio"] = total / static_cast<double>(state.iterations()) / bare;
    const double bareCpu = bareCpuTime(bareKey);
    if (bareCpu > 0) state.counters["cpuRatio"] = cpu / static_cast<double>(state.iterations()) / bareCpu;
}

void BM_LevelDataLoad_Bare(benchmark::State& state) { runBare(state, "LevelData.xml", "level"); }
void BM_RoomDataLoad_Bare(benchmark::State& state) { runBare(state, "RoomData.xml", "room"); }

template <class Table>
void loadStored(benchmark::State& state, const char* name, const char* bareKey) {
    Folder& f = folder();
    copyFile(shipped(name), f.file(name));
    int rows = 0;
    runOurs(
        state, bareKey, [] {}, [&] { benchmark::DoNotOptimize(Table::getInstance()); },
        [&] {
            rows = Table::getInstance()->getDataFile() ? 1 : 0;
            drop<Table>();
        });
    state.counters["kept"] = rows;
}

void BM_LevelDataLoad_Ours(benchmark::State& state) { loadStored<LevelsData>(state, "LevelData.xml", "level"); }
void BM_RoomDataLoad_Ours(benchmark::State& state) { loadStored<RoomsData>(state, "RoomData.xml", "room"); }

template <class Table>
void firstStart(benchmark::State& state, const char* name, const char* bareKey) {
    Folder& f = folder();
    const std::string stored = f.file(name);
    runOurs(
        state, bareKey, [&] { std::remove(stored.c_str()); }, [&] { benchmark::DoNotOptimize(Table::getInstance()); },
        [&] { drop<Table>(); });
    state.counters["installed"] = inodeOf(stored) != 0;
}

void BM_LevelDataFirstStart_Ours(benchmark::State& state) { firstStart<LevelsData>(state, "LevelData.xml", "level"); }
void BM_RoomDataFirstStart_Ours(benchmark::State& state) { firstStart<RoomsData>(state, "RoomData.xml", "room"); }

// Releasing a table nothing changed; `rewrites` counts the releases that replaced the file.
template <class Table>
void releaseUnchanged(benchmark::State& state, const char* name) {
    Folder& f = folder();
    const std::string stored = f.file(name);
    copyFile(shipped(name), stored);
    double rewrites = 0;
    ino_t before = 0;
    runOurs(
        state, "",
        [&] {
            Table::getInstance();
            before = inodeOf(stored);
        },
        [&] { drop<Table>(); }, [&] { rewrites += inodeOf(stored) != before; });
    state.counters["rewrites"] = rewrites;
}

void BM_LevelDataRelease_Ours(benchmark::State& state) { releaseUnchanged<LevelsData>(state, "LevelData.xml"); }
void BM_RoomDataRelease_Ours(benchmark::State& state) { releaseUnchanged<RoomsData>(state, "RoomData.xml"); }

BENCHMARK(BM_LevelDataLoad_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelDataLoad_Ours)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_RoomDataLoad_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoomDataLoad_Ours)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_LevelDataFirstStart_Ours)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_RoomDataFirstStart_Ours)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_LevelDataRelease_Ours)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_RoomDataRelease_Ours)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
