// Saving and loading a full call log (1000 records, 645,008 bytes) against
// the bare minimum: the same bytes written with one write() and a rename,
// and read back with one read().

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "records/DataFiles.h"

namespace {

// Built once and shared by every benchmark below: a fresh temporary folder, a 1000-record call
// log, and that log's serialized bytes. The destructor removes the folder and everything in it,
// and any error there is ignored through the error_code.
struct Fixture {
    std::string folder;
    std::string path;
    CallerTable log;
    std::string bytes;

    Fixture() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "belvox-bench-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX of pattern in place, so pattern must be a writable
        // buffer. If no folder can be made, the run aborts instead of benchmarking in an unknown
        // place.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        path = folder + "/belvox.CallLog";
        // Each record gets its own number (5550000 up to 5550999), while the name and time are the
        // same text in every record.
        for (int i = 0; i < 1000; ++i) {
            auto r = NewCallerRecord();
            SetRecordField(r->szName, "(none)");
            SetRecordField(r->szPhoneNumber, std::to_string(5550000 + i));
            SetRecordField(r->szCallTime, "Thu Jan 31 2008 (09:41:05 PM)");
            AppendCallLogEntry(log, std::move(r));
        }
        // These bytes are what the reference benchmarks write and read, so their throughput counts
        // the same data as the real save and load.
        bytes = RecordFileBytes(log);
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// A function-local static is built on first use, by whichever benchmark runs first. It is
// destroyed at program exit, and the folder goes with it.
Fixture& Data() {
    static Fixture f;
    return f;
}

// The write goes to path + ".tmp" and is then renamed over path, so the target is replaced in one
// step. A short write, a failed fsync (when flush is set) or a failed rename aborts the run.
void WriteRename(const Fixture& f, bool flush) {
    const std::string temp = f.path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    if (::write(fd, f.bytes.data(), f.bytes.size()) != static_cast<ssize_t>(f.bytes.size()))
        std::abort();
    if (flush && ::fsync(fd) != 0) std::abort();
    ::close(fd);
    if (::rename(temp.c_str(), f.path.c_str()) != 0) std::abort();
}

void BM_SaveCallLog(benchmark::State& state) {
    auto& f = Data();
    for (auto _ : state) {
        if (!SaveRecordFile(f.path, f.log)) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}

void BM_Reference_WriteRename(benchmark::State& state) {
    auto& f = Data();
    for (auto _ : state) WriteRename(f, false);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}

// Where the save's time goes: the flush to disk that makes it crash-safe.
void BM_Reference_WriteFsyncRename(benchmark::State& state) {
    auto& f = Data();
    for (auto _ : state) WriteRename(f, true);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}

// Only serialization is timed here, with no file I/O. DoNotOptimize keeps the unused result from
// being optimized away.
void BM_SerializeCallLog(benchmark::State& state) {
    auto& f = Data();
    for (auto _ : state) benchmark::DoNotOptimize(RecordFileBytes(f.log));
}

void BM_LoadCallLog(benchmark::State& state) {
    auto& f = Data();
    // The file is saved once, before timing starts. Each pass then loads into a new table, so
    // records never pile up across passes, and any count other than 1000 is reported as a failure.
    if (!SaveRecordFile(f.path, f.log)) state.SkipWithError("save failed");
    for (auto _ : state) {
        CallerTable t;
        if (!LoadRecordFile(f.path, t) || t.size() != 1000) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(t.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}

void BM_Reference_ReadWhole(benchmark::State& state) {
    auto& f = Data();
    // The buffer is allocated outside the loop, so only open, read and close are timed. One read()
    // must return the whole file.
    WriteRename(f, false);
    std::string buffer(f.bytes.size(), '\0');
    for (auto _ : state) {
        int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 ||
            ::read(fd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size())) {
            state.SkipWithError("read failed");
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}

}  // namespace

// Save and write are reported in milliseconds, and serialize and read in microseconds, which suits
// their expected cost.
BENCHMARK(BM_SaveCallLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_WriteRename)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_WriteFsyncRename)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializeCallLog)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadCallLog)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference_ReadWhole)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
