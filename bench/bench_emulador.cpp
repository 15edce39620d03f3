// Emission and status through the emulated device, state file and session records included, and the
// emission alone.
#include "emulator/Armazem.h"
#include "emulator/Dispositivo.h"
#include "xmlutil/XmlDoc.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <sstream>

namespace {

// Built during static initialisation, so they exist before BENCHMARK_MAIN runs any benchmark.
const std::string CONTRIB = emulador::cnpjComDigitos("112223330001"),
                  SW = emulador::cnpjComDigitos("167161140001");
// SIG is used both as signAC in the sale and in AssociarAssinatura; the two must be equal.
const std::string SIG = emulador::base64(std::string(256, 'x'));

// Builds a sale of 'itens' items that are alike but numbered; the benchmarks use 1 and 500.
std::string venda(int itens) {
    std::ostringstream o;
    o << "<CFe><infCFe versaoDadosEnt=\"0.07\"><ide><CNPJ>" << SW << "</CNPJ><signAC>" << SIG
      << "</signAC><numeroCaixa>001</numeroCaixa></ide><emit><CNPJ>" << CONTRIB
      << "</CNPJ><IE>111111111111</IE><indRatISSQN>N</indRatISSQN></emit><dest/>";
    for (int i = 1; i <= itens; ++i)
        o << "<det nItem=\"" << i << "\"><prod><cProd>" << i << "</cProd><xProd>Produto " << i
          << "</xProd><NCM>22030000</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>3.50</"
             "vUnCom>"
             "<indRegra>A</indRegra></prod><imposto><ICMS><ICMS00><Orig>0</Orig><CST>00</CST><pICMS>18.00</"
             "pICMS>"
             "</ICMS00></ICMS><PIS><PISAliq><CST>01</CST><vBC>3.50</vBC><pPIS>0.0165</pPIS></PISAliq></"
             "PIS><COFINS>"
             "<COFINSAliq><CST>01</CST><vBC>3.50</vBC><pCOFINS>0.0760</pCOFINS></COFINSAliq></COFINS></"
             "imposto></det>";
    // The total is left empty. The payment of 5000.00 covers 500 × 3.50 = 1750.00.
    o << "<total/><pgto><MP><cMP>01</cMP><vMP>5000.00</vMP></MP></pgto></infCFe></CFe>";
    return o.str();
}

// One device store on disk, shared by Venda and StatusMFE. The constructor empties the folder,
// activates and associates once, and sessao keeps counting across every call afterwards.
struct Bancada {
    std::filesystem::path pasta = std::filesystem::temp_directory_path() / "mfe-bench";
    std::unique_ptr<emulador::Armazem> a;
    int sessao = 1;
    Bancada() {
        xmlutil::inicializa();
        // Removing the folder first means a folder left by an earlier run does not carry its state
        // into this one.
        std::filesystem::remove_all(pasta);
        a = std::make_unique<emulador::Armazem>(pasta.string());
        a->chama({}, "AtivarSAT", sessao++, {"codigo123", CONTRIB}, {1, 23});
        a->chama({}, "AssociarAssinatura", sessao++, {"codigo123", SW + CONTRIB, SIG}, {});
    }
    ~Bancada() { std::filesystem::remove_all(pasta); }
    // Wraps within 1..999000: 999000 % 999000 + 1 = 1. After the two setup calls sessao is 3, so
    // the first proxima() returns 4.
    int proxima() { return sessao = sessao % 999000 + 1; }
};

Bancada &bancada() {
    // Static, so the setup runs once per process and both disk benchmarks see the same store and
    // session sequence.
    static Bancada b;
    return b;
}

void Venda(benchmark::State &s) {
    auto &b = bancada();
    const std::string doc = venda(static_cast<int>(s.range(0)));
    for (auto _ : s) {
        std::string r = b.a->chama({}, "EnviarDadosVenda", b.proxima(), {"codigo123", doc}, {});
        // Offset 7 is the field after the six-digit session and its '|'. An iteration whose reply
        // does not carry 06000 there is reported with the first 200 characters of the reply.
        if (r.compare(7, 5, "06000") != 0)
            s.SkipWithError(r.substr(0, 200).c_str());
    }
}
BENCHMARK(Venda)->Arg(1)->Arg(500)->Unit(benchmark::kMillisecond);

// The device alone, without the state file and the session records: reading, completing, signing (XML
// signature and QR code) and encoding the sale.
void VendaSemDisco(benchmark::State &s) {
    // e and cfg outlive every Dispositivo below. Activation is done by a device in its own scope,
    // and each iteration makes a new device over the same state.
    emulador::Estado e;
    emulador::Configuracao cfg;
    int sessao = 1;
    {
        emulador::Dispositivo d(e, cfg, std::time(nullptr));
        d.chama("AtivarSAT", sessao++, {"codigo123", CONTRIB}, {1, 23});
        d.chama("AssociarAssinatura", sessao++, {"codigo123", SW + CONTRIB, SIG}, {});
    }
    const std::string doc = venda(static_cast<int>(s.range(0)));
    for (auto _ : s) {
        emulador::Dispositivo d(e, cfg, std::time(nullptr));
        // Same wrap as Bancada::proxima, so the session numbers stay within 1..999000.
        sessao = sessao % 999000 + 1;
        std::string r = d.chama("EnviarDadosVenda", sessao, {"codigo123", doc}, {});
        if (r.compare(7, 5, "06000") != 0)
            s.SkipWithError(r.substr(0, 200).c_str());
    }
}
BENCHMARK(VendaSemDisco)->Arg(1)->Arg(500)->Unit(benchmark::kMillisecond);

void StatusMFE(benchmark::State &s) {
    auto &b = bancada();
    for (auto _ : s)
        benchmark::DoNotOptimize(
            b.a->chama({}, "ConsultarStatusOperacionalMFE", b.proxima(), {"codigo123"}, {}));
}
// Measured in microseconds, not the milliseconds of the sale benchmarks.
BENCHMARK(StatusMFE)->Unit(benchmark::kMicrosecond);

} // namespace

// The emulator benchmarks need no Qt application, so the library's own main is used.
BENCHMARK_MAIN();
