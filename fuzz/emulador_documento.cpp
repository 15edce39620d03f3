// One document entry of the emulated device (QV_OPERACAO), the input being the document, on a device that
// is activated, bound to the application's signature and has just sold (so a cancellation can match).
#include "emulator/Dispositivo.h"
#include "xmlutil/XmlDoc.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef QV_OPERACAO
#error "QV_OPERACAO names the entry under the fuzzer"
#endif

namespace {

const std::string Codigo = "senha1234";
const std::time_t Agora = 1735732800; // a fixed clock: the same input gives the same reply
emulador::Estado g_pronto;
emulador::Configuracao g_cfg;

std::string cfe() {
    return "<CFe><infCFe versaoDadosEnt=\"0.07\"><ide><CNPJ>16716114000172</CNPJ><signAC>" +
           emulador::base64(std::string(256, 'Z')) +
           "</signAC><numeroCaixa>001</numeroCaixa></ide><emit><CNPJ>11222333000181</CNPJ>"
           "<IE>111111111111</IE><indRatISSQN>N</indRatISSQN></emit><dest/><det nItem=\"1\"><prod>"
           "<cProd>1</cProd><xProd>Caf\xC3\xA9</xProd><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom>"
           "<vUnCom>1.00</vUnCom><indRegra>A</indRegra></prod><imposto><ICMS><ICMS00><Orig>0</Orig>"
           "<CST>00</CST><pICMS>18.00</pICMS></ICMS00></ICMS></imposto></det><total/><pgto><MP>"
           "<cMP>01</cMP><vMP>1.00</vMP></MP></pgto></infCFe></CFe>";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    xmlutil::inicializa();
    emulador::Dispositivo d(g_pronto, g_cfg, Agora);
    d.chama("AtivarSAT", 1, {Codigo, "11222333000181"}, {1, 35});
    d.chama("AssociarAssinatura", 2,
            {Codigo, "1671611400017211222333000181", emulador::base64(std::string(256, 'Z'))}, {});
    const std::string venda = d.chama("EnviarDadosVenda", 3, {Codigo, cfe()}, {});
    if (g_pronto.ultimaVenda.chave.empty()) {
        // Fuzzing a device that refuses everything before the document is read would find nothing.
        std::fprintf(stderr, "dispositivo não ficou pronto: %s\n", venda.substr(0, 200).c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
    const std::string documento(reinterpret_cast<const char *>(dados), tamanho);
    emulador::Estado e = g_pronto;
    emulador::Dispositivo d(e, g_cfg, Agora);
    const std::string op = QV_OPERACAO;
    if (op == "CancelarUltimaVenda")
        (void)d.chama(op, 4, {Codigo, "CFe" + e.ultimaVenda.chave, documento}, {});
    else
        (void)d.chama(op, 4, {Codigo, documento}, {});
    return 0;
}
