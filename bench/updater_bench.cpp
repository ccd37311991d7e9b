// First pass of the soundpack updater: 2,000 files totalling 100 MB served by
// nginx on loopback into an empty directory. Reports wall time, the
// process's CPU time (the client should wait on the server, not compute) and
// its peak resident memory (the files are streamed, so it stays flat however
// large the soundpack).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "updater/filesystem_updater.h"
#include "updater/remote_list_writer.h"
#include "http_test_servers.h"

using namespace http_test;

namespace {

constexpr int file_count = 2000;
constexpr size_t total_bytes = 100u << 20;

void BM_FirstPass(benchmark::State& state) {
    scratch_dir site;
    std::string content(total_bytes / file_count, '\0');
    for (int i = 0; i < file_count; ++i) {
        for (size_t j = 0; j < content.size(); j += 64) content[j] = static_cast<char>(i + j);
        write_file(site / ("soundpack/dir" + std::to_string(i % 40) + "/sound " + std::to_string(i) + ".ogg"), content);
    }
    std::string error;
    if (!kest_write_soundpack_file_list((site / "soundpack").c_str(), (site / "soundpack/file_manifest_audio.txt.gz").c_str(),
                                        &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    nginx_server server(site.path());
    if (!server.up()) {
        state.SkipWithError("nginx did not start");
        return;
    }
    int updated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scratch_dir local;
        std::string L = local.path().string() + "/";
        state.ResumeTiming();
        mzu_filesystem_updater pass((L + "update_manifest.lst").c_str(), (L + "tmp/update.tmp").c_str(), L.c_str(), false);
        pass.set_port(server.port());
        pass.load_manifest((L + "update_manifest.lst").c_str());
        if (pass.update("127.0.0.1", "/soundpack", "file_manifest_audio.txt.gz") != 0) state.SkipWithError("pass failed");
        updated = pass.files_updated();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["files"] = updated;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(total_bytes));
}
BENCHMARK(BM_FirstPass)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
