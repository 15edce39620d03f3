// Decoding and showing the MF-e status: the decoder alone, and the page filling its reply memo from the
// reply string (in DLL access; in Integrador access with the reply file shown above it).
#include "JanelaDeMedida.h"
#include "access/Catalogo.h"
#include "access/UIntegrador.h"
#include "logic/StatusOperacional.h"
#include "pages/PaginaOperacao.h"
#include "xmlutil/XmlDoc.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

namespace {

// A full reply of the emulated device with two network configurations.
QByteArray respostaStatusMFE() {
    // One '|'-separated reply used by every benchmark in this file.
    QByteArray r =
        "123456|10000|Resposta com Sucesso|||900004019|DHCP|010.000.000.108|00:1a:2b:3c:4d:5e|"
        "255.255.255.000|010.000.000.001|008.008.008.008|008.008.004.004|CONECTADO|ALTO|4 GB|120 KB|"
        "20191202153000|01.05.00|00.07|35191211222333000181599000040190000011234567|"
        "35191211222333000181599000040190000011234567|35191211222333000181599000040190000011234567|"
        "20191202152959|20191202153001|20250101|20300101|0|2|35|3|1|ETHE|";
    // The first configuration field holds backslash-escaped quotes as literal bytes, as the device
    // sends them.
    r += "<?xml version=\\\"1.0\\\" encoding=\\\"UTF-8\\\"?><config><tipoInter>ETHE</tipoInter><tipoLan>DHCP"
         "</tipoLan></config>|<config><tipoInter>WIFI</tipoInter><tipoLan>DHCP</tipoLan><ssid>Central</ssid>"
         "<seg>WPA2-PERSONAL</seg><codigo>segredo</codigo></config>|NA|NA|";
    // The reply ends with a trailing '|'.
    r += "VIVO|4G|89551012345678901234|5585999990000|||00000000000000|00000000000000|00:1a:2b:3c:4d:5e|"
         "00:00:00:00:00:00|356938035643809|-3.731862,-38.526670|20191202153000|5|-3.7320,-38.5270|"
         "20191202153000|500|7|18|0|0|";
    return r;
}

// The decoder alone, without any widget.
void BM_DecodificaStatusMFE(benchmark::State &s) {
    const QByteArray r = respostaStatusMFE();
    for (auto _ : s)
        benchmark::DoNotOptimize(StatusOperacional::linhasStatusMFE(r));
}
BENCHMARK(BM_DecodificaStatusMFE)->Unit(benchmark::kMicrosecond);

// The same reply feeds both runs. The integrador flag only changes what the window's
// acessoIntegrador() answers, and the XML reply is always set.
void preenche(benchmark::State &s, bool integrador) {
    JanelaDeMedida janela;
    janela.integrador = integrador;
    EstadoConsole estado(janela);
    estado.RetornoMFE = respostaStatusMFE();
    // The same reply is escaped with xmlutil::escapaTexto before being placed in retorno, so the
    // '<' of its config fields stays text inside the XML.
    estado.RespostaXmlIntegrador =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><Integrador><Identificador><Valor>00012345</Valor>"
        "</Identificador><Componente Nome=\"MF-e\"><Metodo Nome=\"ConsultarStatusOperacionalMFE\"><Resposta>"
        "<retorno>" +
        QByteArray::fromStdString(xmlutil::escapaTexto(respostaStatusMFE().toStdString())) +
        "</retorno></Resposta></Metodo></Componente></Integrador>";
    // Shown at 600 × 500 before the loop, so only filling the memo is measured.
    PaginaCodigo pagina(Catalogo::porPagina(15), estado);
    pagina.resize(600, 500);
    pagina.show();
    for (auto _ : s) {
        // Each iteration fills the same memo again from the same reply.
        pagina.mostraResposta();
        benchmark::DoNotOptimize(pagina.MemoResposta()->document()->blockCount());
    }
    s.counters["linhas"] = pagina.MemoResposta()->document()->blockCount();
}

void BM_PreencheMemoStatusMFE(benchmark::State &s) {
    preenche(s, false);
}
BENCHMARK(BM_PreencheMemoStatusMFE)->Unit(benchmark::kMicrosecond);

void BM_PreencheMemoStatusMFEIntegrador(benchmark::State &s) {
    preenche(s, true);
}
BENCHMARK(BM_PreencheMemoStatusMFEIntegrador)->Unit(benchmark::kMicrosecond);

} // namespace

// Goes through executaMedidas, which sets the offscreen platform the widgets need.
int main(int argc, char **argv) {
    return executaMedidas(argc, argv);
}
