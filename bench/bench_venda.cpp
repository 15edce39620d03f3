// A 500-item sale: the reply string of the emulated device decoded, and put on the sale page's reply memo
// (the returned CF-e kept under Retornos included), with and without the first paint.
#include "JanelaDeMedida.h"
#include "access/Catalogo.h"
#include "logic/Venda.h"
#include "pages/Dialogos.h"
#include "pages/PaginaVenda.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Builds a 500-item sale around the signature read from the data folder, sends it once through the
// emulated device library and caches the reply, then times two things on it:
// Venda::decodificaVenda alone, and the sale page's mostraResposta filling its reply memo,
// optionally followed by a forced repaint. The page runs inside a measuring window with a program
// folder of its own. A dialog handler that discards messages and aborts on errors replaces the
// installed handler for the run, and the previous handler is put back afterwards.
QByteArray assinatura() {
    QFile f(QStringLiteral(QV_DADOS "/exemplos/assinatura.txt"));
    f.open(QIODevice::ReadOnly);
    return f.readAll().trimmed();
}

QByteArray venda(int itens) {
    QByteArray d =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe versaoDadosEnt=\"0.07\"><ide>"
        "<CNPJ>12345678000195</CNPJ><signAC>" +
        assinatura() +
        "</signAC><numeroCaixa>001</numeroCaixa></ide><emit><CNPJ>11222333000181</CNPJ>"
        "<IE>111222333444</IE><indRatISSQN>N</indRatISSQN></emit><dest><CPF>52998224725</CPF></dest>";
    for (int i = 1; i <= itens; ++i)
        d += "<det nItem=\"" + QByteArray::number(i) + "\"><prod><cProd>" +
             QByteArray::number(7891000000000 + i) + "</cProd><xProd>Produto de número " +
             QByteArray::number(i) +
             "</xProd><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>1.99</vUnCom>"
             "<indRegra>A</indRegra></prod><imposto><ICMS><ICMS00><Orig>0</Orig><CST>00</CST><pICMS>18.00</"
             "pICMS>"
             "</ICMS00></ICMS><PIS><PISAliq><CST>01</CST><vBC>1.99</vBC><pPIS>0.0165</pPIS></PISAliq></PIS>"
             "<COFINS><COFINSAliq><CST>01</CST><vBC>1.99</vBC><pCOFINS>0.0760</pCOFINS></COFINSAliq></COFINS>"
             "</imposto></det>";
    return d + "<total/><pgto><MP><cMP>01</cMP><vMP>1000.00</vMP></MP></pgto></infCFe></CFe>";
}

// The reply of the emulated device to a 500-item sale, on a fresh device of its own.
const QByteArray &respostaVenda500() {
    // The static lambda runs on the first call only, so both benchmarks share one device session
    // and one reply.
    static const QByteArray r = [] {
        // The folder and the library are static, so the device folder outlives the lambda and
        // lasts the whole run; the environment variable is set before the first resolve loads the
        // library.
        static QTemporaryDir dispositivo;
        qputenv("MFE_EMULADOR_DIR", dispositivo.path().toUtf8());
        static QLibrary lib(QStringLiteral(QV_DIST "/libmfe.so"));
        using Ativar = const char *(*)(int, int, const char *, const char *, int);
        using Associar = const char *(*)(int, const char *, const char *, const char *);
        using Enviar = const char *(*)(int, const char *, const char *);
        // The order matters: the device is activated first, then the signature is associated, and
        // only then is the sale sent.
        reinterpret_cast<Ativar>(lib.resolve("AtivarSAT"))(101, 1, "codigo123", "11222333000181", 35);
        reinterpret_cast<Associar>(lib.resolve("AssociarAssinatura"))(
            102, "codigo123", "1234567800019511222333000181", assinatura().constData());
        return QByteArray(reinterpret_cast<Enviar>(lib.resolve("EnviarDadosVenda"))(103, "codigo123",
                                                                                    venda(500).constData()));
    }();
    return r;
}

class Silencio : public Dialogos {
    void mensagem(QWidget *, const QString &) override {}
    // An error dialog aborts the process, so a failing page is never timed as if it had worked.
    void erro(QWidget *, const QString &m) override { qFatal("%s", qPrintable(m)); }
};

// The window around the page: DLL access, a program folder of its own.
struct Janela : JanelaDeMedida {
    // pasta is constructed before the constructor body runs, so its path is ready here; the
    // trailing slash makes programa usable as a folder prefix.
    Janela() { programa = pasta.path() + QLatin1Char('/'); }
    QTemporaryDir pasta;
};

void DecodificaVenda500(benchmark::State &s) {
    const QByteArray &r = respostaVenda500();
    // A reply without that code skips the benchmark, giving the reply's first 200 bytes as the
    // reason.
    if (!r.contains("|06000|"))
        s.SkipWithError(r.left(200).constData());
    for (auto _ : s)
        benchmark::DoNotOptimize(Venda::decodificaVenda(r));
    s.counters["bytes"] = double(r.size());
}

void RespostaNoMemo(benchmark::State &s, bool pinta) {
    const QByteArray &r = respostaVenda500();
    if (!r.contains("|06000|"))
        s.SkipWithError(r.left(200).constData());
    Janela janela;
    Silencio silencio;
    // instala returns the handler it replaces, and that handler is restored at the end of the
    // function.
    Dialogos *anterior = Dialogos::instala(&silencio);
    EstadoConsole estado(janela);
    PaginaEnviarDadosVenda pagina(Catalogo::porPagina(8), estado);
    pagina.resize(600, 500);
    pagina.show();
    // Setting index 1 of PC() and processing events happen before the timing loop, so the first
    // show is not measured; with pinta false, the loop times only the filling of the memo.
    pagina.PC()->setCurrentIndex(1);
    QApplication::processEvents();
    estado.RetornoMFE = r;
    for (auto _ : s) {
        pagina.mostraResposta();
        if (pinta)
            pagina.MemoResposta()->viewport()->repaint();
    }
    s.counters["linhas"] = pagina.MemoResposta()->blockCount();
    Dialogos::instala(anterior);
}

} // namespace

BENCHMARK(DecodificaVenda500)->Unit(benchmark::kMillisecond);
// The capture name and the bool give the two variants: memo filled only, and memo filled then
// painted.
BENCHMARK_CAPTURE(RespostaNoMemo, preenchido, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RespostaNoMemo, preenchidoEPintado, true)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
    return executaMedidas(argc, argv);
}
