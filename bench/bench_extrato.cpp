// The extrato of a 500-item CF-e the emulated device emits: reading and laying out, and the whole way to
// a PDF and to a PNG.
#include "emulator/Codigos.h"
#include "emulator/Dispositivo.h"
#include "extrato/Renderizador.h"
#include "xmlutil/XmlDoc.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <sstream>

namespace {

// A sale of 'itens' items with long descriptions, a discount every fifth item and a buyer.
QByteArray cfeEmitido(int itens) {
    const std::string contribuinte = emulador::cnpjComDigitos("112223330001"),
                      softwareHouse = emulador::cnpjComDigitos("167161140001");
    const std::string assinatura = emulador::base64(std::string(256, 'y')), codigo = "codigo123";
    std::ostringstream o;
    o << "<CFe><infCFe versaoDadosEnt=\"0.07\"><ide><CNPJ>" << softwareHouse << "</CNPJ><signAC>"
      << assinatura << "</signAC><numeroCaixa>002</numeroCaixa></ide><emit><CNPJ>" << contribuinte
      << "</CNPJ><IE>111222333444</IE><indRatISSQN>N</indRatISSQN></emit><dest><CPF>11144477735</CPF></dest>";
    for (int i = 1; i <= itens; ++i)
        o << "<det nItem=\"" << i << "\"><prod><cProd>789100000" << i
          << "</cProd><xProd>Mercadoria de numero " << i
          << " em embalagem economica</xProd><CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom>"
          << "<vUnCom>4.99</vUnCom><indRegra>A</indRegra>" << (i % 5 ? "" : "<vDesc>0.50</vDesc>")
          << "</prod><imposto><vItem12741>1.20</vItem12741><ICMS><ICMS40><Orig>0</Orig><CST>40</CST></ICMS40>"
             "</ICMS><PIS><PISNT><CST>04</CST></PISNT></PIS><COFINS><COFINSNT><CST>04</CST></COFINSNT></"
             "COFINS>"
             "</imposto></det>";
    o << "<total><vCFeLei12741>600.00</vCFeLei12741></total><pgto><MP><cMP>01</cMP><vMP>5000.00</vMP></MP>"
         "</pgto></infCFe></CFe>";

    emulador::Estado estado;
    emulador::Configuracao cfg;
    cfg.ambiente = 1;
    emulador::Dispositivo d(estado, cfg, 1765630000);
    d.chama("AtivarSAT", 1, {codigo, contribuinte}, {1, 35});
    d.chama("AssociarAssinatura", 2, {codigo, softwareHouse + contribuinte, assinatura}, {});
    std::string xml;
    emulador::deBase64(emulador::divide(d.chama("EnviarDadosVenda", 3, {codigo, o.str()}, {}), '|').at(6),
                       xml);
    return QByteArray::fromStdString(xml);
}

const QByteArray &cfe500() {
    static const QByteArray c = cfeEmitido(500);
    return c;
}

void BM_Modelo500Itens(benchmark::State &s) {
    for (auto _ : s)
        benchmark::DoNotOptimize(Extrato::extrato(cfe500(), {}));
}
BENCHMARK(BM_Modelo500Itens)->Unit(benchmark::kMillisecond);

// The target: a 500-item CF-e to PDF in 300 ms at most.
void BM_Pdf500Itens(benchmark::State &s) {
    const Extrato::Largura largura = s.range(0) ? Extrato::Largura::Mm58 : Extrato::Largura::Mm80;
    qsizetype tamanho = 0;
    for (auto _ : s)
        tamanho = Renderizador::pdf(*Extrato::extrato(cfe500(), {largura, false})).size();
    s.counters["bytes"] = double(tamanho);
}
BENCHMARK(BM_Pdf500Itens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Png500Itens(benchmark::State &s) {
    for (auto _ : s)
        benchmark::DoNotOptimize(Renderizador::imagem(*Extrato::extrato(cfe500(), {})));
}
BENCHMARK(BM_Png500Itens)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    xmlutil::inicializa();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
