// The call history: what recording adds to a call; opening the history window on 100,000 calls and
// filtering them; the console's resident memory over 5,000 calls through the window.
//
//   build/bin/bench_historico --benchmark_filter=Gravacao
//   build/bin/bench_historico --benchmark_filter=CemMil      (makes build/bin/historico-100mil.sqlite once)
//   build/bin/bench_historico --benchmark_filter=Memoria
#include "JanelaDeMedida.h"
#include "access/Plataforma.h"
#include "app/UQuilora.h"
#include "historico/Historico.h"
#include "pages/FormHistorico.h"
#include "pages/PaginaOperacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <fstream>
#include <string>

namespace {
// About 4 KB in all: 4000 'x' bytes inside the CFe tags. It is stored as the sale argument both
// per call and in the 100,000-call history.
const QByteArray Documento =
    "<CFe><infCFe versaoDadosEnt=\"0.07\">" + QByteArray(4000, 'x') + "</infCFe></CFe>";

// Shaped like a sale reply. For session 42 it starts "000042|06000|", and it carries a 6000-byte
// seventh field and a 344-byte last field, about 6.4 KB in all.
QByteArray respostaVenda(int sessao) {
    return QByteArray::number(sessao).rightJustified(6, '0') +
           "|06000|0000|Emitido com sucesso + conteúdo notas.|||" + QByteArray(6000, 'Q') +
           "|20250101120000|CFe35250111222333000181590000000000011234567890|5.00|11144477735|" +
           QByteArray(344, 'A');
}

// The history recording a sale: the row before the call, its completion after.
void BM_GravacaoPorChamada(benchmark::State &state) {
    // Each run records into a fresh database in a temporary folder, which is removed when the
    // function returns.
    QTemporaryDir dir;
    Historico::Banco banco;
    // If the database cannot be opened, the run is skipped with the reason Banco gives.
    if (!banco.abre(dir.path(), QStringLiteral("medida"))) {
        state.SkipWithError(banco.motivo().toStdString().c_str());
        return;
    }
    // Arg 1 records a sale with its two arguments and a file; Arg 0 records the call labelled
    // ConsultarSAT, with no arguments.
    const bool venda = state.range(0) == 1;
    const Catalogo::Operacao &op = Catalogo::porPagina(venda ? 8 : 0);
    int sessao = 0;
    for (auto _ : state) {
        ++sessao;
        const Chamada::Pedido p{.operacao = &op,
                                .numeroSessao = sessao,
                                .argumentos = venda ? std::vector<Argumento>{Argumento::Txt("codigo123"),
                                                                             Argumento::Txt(Documento)}
                                                    : std::vector<Argumento>{}};
        // inicia writes the row before the call and returns its id. conclui completes that same
        // row with the result. Both are inside the timed loop.
        const qint64 id = banco.inicia(p, venda ? QStringLiteral("venda.xml") : QString());
        Chamada::Resultado r;
        r.retorno = venda ? respostaVenda(sessao) : QByteArray("000001|08000|SAT em operação||");
        banco.conclui(id, r,
                      venda ? QStringList{QStringLiteral("/x/Retornos/Resp_venda.xml")} : QStringList());
    }
    state.SetLabel(venda ? "venda (documento 4 KB, resposta 6 KB)" : "ConsultarSAT");
}
BENCHMARK(BM_GravacaoPorChamada)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A history of 100,000 calls, made once: a third sales with their documents and replies, a third status
// queries, a third ConsultarSAT.
QString historicoCemMil() {
    // The file is kept next to the executable and reused whenever it exists, with no check of its
    // content; deleting it makes the next run build it again.
    const QString arquivo =
        QCoreApplication::applicationDirPath() + QStringLiteral("/historico-100mil.sqlite");
    if (QFile::exists(arquivo))
        return arquivo;
    // Built in a scratch folder and renamed only at the end, so an interrupted build never leaves
    // a file under the final name.
    const QString tmp = QCoreApplication::applicationDirPath() + QStringLiteral("/historico-100mil.tmp");
    QDir(tmp).removeRecursively();
    QDir().mkpath(tmp);
    {
        // Opening a Banco creates the schema in the scratch folder. It is closed at the end of
        // this scope, before the raw connection opens the same file.
        Historico::Banco b; // the schema
        b.abre(tmp, QStringLiteral("medida"));
    }
    {
        // A named connection keeps these inserts off the default one. It is removed only after
        // this scope ends, once db and the queries are destroyed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cem-mil"));
        db.setDatabaseName(tmp + QLatin1Char('/') + QLatin1String(Historico::NomeArquivo));
        db.open();
        // Turning off synchronous writes and using a single transaction for all 100,000 rows keeps
        // the build short; the file is only meant for measuring.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=OFF"));
        db.transaction();
        QSqlQuery c(db), a(db), r(db);
        // acesso, origem and processo are literals, the same for every row; ten values are bound
        // per row.
        c.prepare(QStringLiteral("INSERT INTO chamadas (id, inicio, duracao_ms, operacao, acesso, origem, "
                                 "processo, sessao, codigo, "
                                 "mensagem, desfecho, arquivos, busca) VALUES (?, ?, ?, ?, 'DLL', 'janela', "
                                 "1, ?, ?, ?, ?, ?, ?)"));
        a.prepare(
            QStringLiteral("INSERT INTO argumentos (chamada, posicao, nome, valor) VALUES (?, ?, ?, ?)"));
        r.prepare(QStringLiteral("INSERT INTO respostas (chamada, retorno) VALUES (?, ?)"));
        // Calls start a year ago and come 300 s apart: 100,000 × 300 s = 30,000,000 s, about 347
        // days. The newest call therefore still lies in the past.
        const QDateTime inicio = QDateTime::currentDateTime().addDays(-365);
        for (int i = 1; i <= 100000; ++i) {
            // i % 3 picks the kind: 0 is a sale, 1 a status query, 2 ConsultarSAT. That gives
            // 33,333 sales, 33,334 status queries and 33,333 ConsultarSAT, e.g. i = 1 is status
            // and i = 3 is a sale.
            const int tipo = i % 3;
            // For i up to 100,000 this is just i + 1. The session is padded to six digits, e.g. i
            // = 5 gives "000006".
            const int sessao = i % 999998 + 1;
            const QString s = QStringLiteral("%1").arg(sessao, 6, 10, QLatin1Char('0'));
            const QString op = tipo == 0   ? QStringLiteral("EnviarDadosVenda")
                               : tipo == 1 ? QStringLiteral("ConsultarStatusOperacional")
                                           : QStringLiteral("ConsultarSAT");
            const QString codigo = tipo == 0 ? QStringLiteral("06000") : tipo == 1 ? "10000" : "08000";
            const QString msg = tipo == 0   ? QStringLiteral("Emitido com sucesso + conteúdo notas.")
                                : tipo == 1 ? QStringLiteral("Resposta com Sucesso")
                                            : QStringLiteral("SAT em operação");
            const QByteArray retorno =
                tipo == 0   ? respostaVenda(sessao)
                : tipo == 1 ? s.toLatin1() + "|10000|Resposta com Sucesso|||900004019|DHCP|010.000.000.108|"
                                             "00:11:22:33:44:55|255.255.255.000|CONECTADO|ALTO|4 GB|260 MB"
                            : s.toLatin1() + "|08000|SAT em operação||";
            // The binding order must follow the placeholders: id, inicio, duracao_ms, operacao,
            // sessao, codigo, mensagem, desfecho, arquivos, busca.
            c.addBindValue(i);
            c.addBindValue(inicio.addSecs(i * 300).toString(Qt::ISODateWithMs));
            c.addBindValue(tipo == 0 ? 1200 : 80);
            c.addBindValue(op);
            c.addBindValue(sessao);
            c.addBindValue(codigo);
            c.addBindValue(msg);
            c.addBindValue(QStringLiteral("resposta"));
            // Only sales get a file path, numbered by id; the other rows bind a null QString.
            c.addBindValue(tipo == 0 ? QStringLiteral("/dados/Retornos/Resp_venda%1.xml").arg(i) : QString());
            // busca is the lower-cased join of operation, session, code and message. For sales it
            // also holds the date, lower-cased key, value and CPF that respostaVenda carries.
            c.addBindValue(
                (op + QLatin1Char(' ') + s + QLatin1Char(' ') + codigo + QLatin1Char(' ') + msg +
                 (tipo == 0
                      ? QStringLiteral(" 20250101120000 cfe35250111222333000181590000000000011234567890 "
                                       "5.00 11144477735")
                      : QString()))
                    .toLower());
            c.exec();
            // Sales and status rows get a masked first argument; ConsultarSAT rows get none.
            if (tipo != 2) {
                a.addBindValue(i);
                a.addBindValue(1);
                a.addBindValue(QStringLiteral("codigoDeAtivacao"));
                a.addBindValue(QByteArray("********"));
                a.exec();
            }
            // Sales also store the 4 KB document as a second argument.
            if (tipo == 0) {
                a.addBindValue(i);
                a.addBindValue(2);
                a.addBindValue(QStringLiteral("dadosVenda"));
                a.addBindValue(Documento);
                a.exec();
            }
            r.addBindValue(i);
            r.addBindValue(retorno);
            r.exec();
        }
        db.commit();
        // The checkpoint folds the write-ahead log into the database file, so the rename below
        // moves one complete file.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cem-mil"));
    // The target does not exist here, since an existing file would have been returned at the top.
    QFile::rename(tmp + QLatin1Char('/') + QLatin1String(Historico::NomeArquivo), arquivo);
    QDir(tmp).removeRecursively();
    return arquivo;
}

// The console's state over a copy of the 100,000 calls, as the console has it open at start.
struct CemMil {
    // Copies the cached history into this object's own temporary folder, so the benchmarks never
    // change the shared file. The members below are built before this body runs.
    CemMil() {
        QFile::copy(historicoCemMil(), dir.filePath(QLatin1String(Historico::NomeArquivo)));
        estado.historico.abre(dir.path(), QStringLiteral("medida"));
    }
    QTemporaryDir dir;
    JanelaDeMedida janela;
    // Declared after janela, so estado is built on an already constructed window.
    EstadoConsole estado{janela};
};

// The console opening the history file at start (marking calls left in progress).
void BM_AbreBancoCemMil(benchmark::State &state) {
    CemMil m;
    for (auto _ : state) {
        // Reopens the same copied file on every iteration; pendentes() is read so the result is
        // kept.
        m.estado.historico.abre(m.dir.path(), QStringLiteral("medida"));
        benchmark::DoNotOptimize(m.estado.historico.pendentes());
    }
}
BENCHMARK(BM_AbreBancoCemMil)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Histórico" clicked: the window made, its first page read, the newest call selected and its detail
// shown, painted.
void BM_AbreJanelaCemMil(benchmark::State &state) {
    CemMil m;
    for (auto _ : state) {
        // A new window per iteration, destroyed at its end. processEvents lets the work queued by
        // abre run inside the measure.
        FormHistorico f(m.estado);
        f.abre();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(f.modelo()->rowCount());
    }
}
BENCHMARK(BM_AbreJanelaCemMil)->Unit(benchmark::kMillisecond)->UseRealTime();

// A filter typed: the first page read again under it, its first call selected, painted. Worst case: a text
// that no call holds, read over every row.
void BM_FiltroCemMil(benchmark::State &state) {
    CemMil m;
    FormHistorico f(m.estado);
    f.abre();
    QCoreApplication::processEvents();
    auto *filtro = f.findChild<QLineEdit *>(QStringLiteral("EdtFiltroHistorico"));
    // The CPF that every sale holds; a sale key whose last digit is replaced by 'x', so no row
    // matches; and "status", which every status-query row holds in its operation name.
    const char *textos[] = {"11144477735", "cfe3525011122233300018159000000000001123456789x", "status"};
    const QString texto = QString::fromLatin1(textos[state.range(0)]);
    int linhas = 0;
    for (auto _ : state) {
        filtro->setText(texto);
        QCoreApplication::processEvents();
        linhas = f.modelo()->rowCount();
        // Clearing the filter is kept out of the measure, so each timed step starts from the
        // unfiltered list and times only the filtered read.
        state.PauseTiming();
        filtro->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(linhas) + " linhas na primeira página: " + texto.toStdString());
}
BENCHMARK(BM_FiltroCemMil)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads VmRSS (in kB) from /proc/self/status and returns 0 when the line is absent or the file
// cannot be read.
long residenteKb() {
    std::ifstream f("/proc/self/status");
    for (std::string l; std::getline(f, l);)
        if (l.rfind("VmRSS:", 0) == 0)
            return std::stol(l.substr(6));
    return 0;
}

// 5,000 calls of ConsultarSAT through the window, on the emulated driver, each one recorded: resident
// memory after every 500.
void BM_MemoriaCincoMilChamadas(benchmark::State &state) {
    QTemporaryDir dir;
    const QString programa = dir.filePath(QStringLiteral("QuiloraVoda"));
    // The program, the emulated driver under the platform's driver name, and an ini that selects
    // DLL access are all placed in the temporary folder.
    QFile::copy(QStringLiteral(QV_DIST "/QuiloraVoda"), programa);
    QFile::copy(QStringLiteral(QV_DIST "/libmfe.so"), dir.filePath(Plataforma::nomeDriver()));
    QFile ini(dir.filePath(QStringLiteral("QuiloraVoda.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write("[DEFAULT]\nACESSO=DLL\n");
    ini.close();
    // The variable stays set for the rest of the process; only the executable path is reset at the
    // end.
    qputenv("MFE_EMULADOR_DIR", dir.path().toLocal8Bit());
    Plataforma::defineExecutavel(programa);
    for (auto _ : state) {
        TFQuilora j;
        j.show();
        j.abrePagina(0);
        PaginaOperacao *p = j.pagina(0);
        for (int i = 1; i <= 5000; ++i) {
            // Events are processed after each click so that each call is handled before the next
            // one starts.
            p->BtnExecutaClick();
            QCoreApplication::processEvents();
            // Ten counters, MB_500 to MB_5000, each in MB (kB / 1024).
            if (i % 500 == 0)
                state.counters["MB_" + std::to_string(i)] = double(residenteKb()) / 1024.0;
        }
        // Reads at most 10,000 rows, enough to count the 5,000 recorded calls.
        state.counters["linhas"] = double(j.estado.historico.linhas({}, 0, 10000).size());
    }
    Plataforma::defineExecutavel({});
}
// Memory grows across calls, so a single iteration is run and timed in seconds.
BENCHMARK(BM_MemoriaCincoMilChamadas)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
} // namespace

int main(int argc, char **argv) {
    return executaMedidas(argc, argv);
}
