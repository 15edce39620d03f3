// Integrador access through the real Integrador emulator process: round trip, CPU used while waiting,
// and taking a reply from an Output folder that holds stale replies.
#include "access/Catalogo.h"
#include "access/UIntegrador.h"
#include "xmlutil/XmlDoc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// Starts the emulator process on the Integrador folder and a device folder. It waits until a chunk
// of its output contains "pronto", or until 10 s pass with no output.
struct Integrador {
    QTemporaryDir dir;
    QProcess p;
    QString raiz() const { return dir.filePath("Integrador"); }
    Integrador() {
        QDir().mkpath(dir.filePath("dispositivo"));
        p.setProgram(QStringLiteral(QV_DIST "/integrador-emulador"));
        p.setArguments({"--pasta", raiz(), "--dispositivo", dir.filePath("dispositivo")});
        p.start();
        while (!p.readAllStandardOutput().contains("pronto") && p.waitForReadyRead(10000)) {
        }
    }
    // The process is stopped in the destructor body, before the members are destroyed, so the
    // folder it uses is removed only after it has exited.
    ~Integrador() {
        p.terminate();
        p.waitForFinished();
    }
};

// Shared by every benchmark, so request identifiers are never reused within a process. g_sessao
// wraps like the emulator benchmarks, within 1..999000.
int g_id = 1, g_sessao = 1;

// One client serves every request.
UIntegrador::ClienteIntegrador g_cliente;

QByteArray consulta(const QString &raiz) {
    g_sessao = g_sessao % 999000 + 1;
    return g_cliente
        .requisita({.operacao = &Catalogo::porPagina(0),
                    .identificador = QStringLiteral("%1").arg(g_id++, 8, 10, QLatin1Char('0')),
                    .numeroSessao = g_sessao,
                    .raiz = raiz})
        .retorno;
}

void IdaEVoltaConsultarSAT(benchmark::State &s) {
    Integrador i;
    for (auto _ : s) {
        QByteArray r = consulta(i.raiz());
        // Any reply without the |08000| field fails the run and reports the whole reply.
        if (!r.contains("|08000|"))
            s.SkipWithError(r.constData());
    }
}
BENCHMARK(IdaEVoltaConsultarSAT)
    ->Iterations(40)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// User plus system CPU time used by this process so far, in seconds.
double cpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// No Integrador at all: the 14-second wait of ConsultarMFe ends in the busy reply.
void EsperaAteOTempoEsgotar(benchmark::State &s) {
    // Input and Output exist but no emulator runs, so no reply ever arrives and the client waits
    // until its limit.
    QTemporaryDir d;
    QDir().mkpath(d.filePath("Input"));
    QDir().mkpath(d.filePath("Output"));
    double total = 0;
    for (auto _ : s) {
        double antes = cpu();
        QByteArray r = consulta(d.path());
        total += cpu() - antes;
        if (!r.contains("|08098|"))
            s.SkipWithError(r.constData());
    }
    // Average CPU seconds spent per iteration while waiting.
    s.counters["cpu_s"] = total / double(s.iterations());
}
BENCHMARK(EsperaAteOTempoEsgotar)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Twenty stale replies of other requests sit in Output.
void ComVinteRespostasAntigas(benchmark::State &s) {
    Integrador i;
    // The stale replies use identifiers 90000000 to 90000019, apart from consulta's, which count
    // up from 00000001. Each file is reopened because setting its modification time to 600 s ago
    // needs an open file.
    for (int k = 0; k < 20; ++k) {
        QFile f(i.raiz() + QStringLiteral("/Output/antiga%1.xml").arg(k));
        f.open(QIODevice::WriteOnly);
        f.write("<?xml version=\"1.0\"?><Integrador><Identificador><Valor>" +
                QByteArray::number(90000000 + k) +
                "</Valor></Identificador><Resposta><retorno>000001|08000|antiga||</retorno></Resposta></"
                "Integrador>");
        f.close();
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime);
    }
    for (auto _ : s) {
        QByteArray r = consulta(i.raiz());
        // The reply must be the live one ("|08000|SAT"), not one of the stale "antiga" replies.
        if (!r.contains("|08000|SAT"))
            s.SkipWithError(r.constData());
    }
}
BENCHMARK(ComVinteRespostasAntigas)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The tests here make no widgets, so a QCoreApplication is enough.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    xmlutil::inicializa();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
