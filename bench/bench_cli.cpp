// quilora-cli as a script runs it: one whole process per call (start, load the driver, call, decode, exit),
// ConsultarSAT against the emulated driver.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Each iteration starts a whole new quilora-cli process, so the measure includes process start,
// driver load and exit, not just the call.
void ConsultarSATProcessoInteiro(benchmark::State &s) {
    QTemporaryDir dir;
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    // Every process gets the same dispositivo path inside the temporary directory, which lives for
    // the whole benchmark, not for one iteration.
    amb.insert(QStringLiteral("MFE_EMULADOR_DIR"), dir.filePath(QStringLiteral("dispositivo")));
    amb.insert(QStringLiteral("QUILORA_CODIGO"), QStringLiteral("12345678"));
    for (auto _ : s) {
        QProcess p;
        p.setProcessEnvironment(amb);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(QV_DIST "/quilora-cli"),
                {QStringLiteral("--acesso"), QStringLiteral("dll"), QStringLiteral("ConsultarSAT")});
        // Waits up to 30 s. A timeout or a nonzero exit code marks the run as failed and leaves
        // the loop.
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            s.SkipWithError("quilora-cli ConsultarSAT falhou");
            break;
        }
    }
}
// 30 iterations in each of 5 repetitions; only the aggregates over the repetitions are reported.
BENCHMARK(ConsultarSATProcessoInteiro)
    ->Iterations(30)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

// No widgets are made, so a QCoreApplication is enough and no platform is set.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
