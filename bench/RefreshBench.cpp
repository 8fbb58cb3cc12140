// One full refresh of the model's texts, as the tray title and the panel need
// them: a fresh calendar and fresh formatters each time.
//
//   cmake --preset ci && cmake --build build-ci --target refresh_bench
//   TZ=Europe/Berlin LC_ALL=en_US.UTF-8 build-ci/bin/refresh_bench
#include "model/Settings.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void FullRefresh(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    qm::Settings settings(qm::Settings::Environment{qm::SystemClock::instance(),
                                                    [path] { return qm::Preferences(path); }});
    settings.setStartDate(qm::SystemClock::instance().now().addingTimeInterval(-1234.5 * 86400));
    for (auto _ : state) {
        settings.updateToday();
        benchmark::DoNotOptimize(settings.label());
        benchmark::DoNotOptimize(settings.sinceText());
        benchmark::DoNotOptimize(settings.breakdown());
    }
}
BENCHMARK(FullRefresh)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
