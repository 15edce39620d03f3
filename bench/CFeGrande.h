// The 500-item CF-e of the receipt benchmarks, as the emulated device emits it.
#pragma once

#include "emulator/Codigos.h"
#include "emulator/Dispositivo.h"

#include <QByteArray>
#include <sstream>

// A sale of 'itens' items with long descriptions, a discount every fifth item and a buyer.
inline QByteArray cfeEmitido(int itens) {
    // Both CNPJs come from emulador::cnpjComDigitos on the same bases that the device calls below
    // receive. The sale's ide and emit therefore match what AtivarSAT and AssociarAssinatura set
    // up.
    const std::string contribuinte = emulador::cnpjComDigitos("112223330001"),
                      softwareHouse = emulador::cnpjComDigitos("167161140001");
    // The signature goes into signAC and is also handed to AssociarAssinatura, so the sale carries
    // the signature that was associated.
    const std::string assinatura = emulador::base64(std::string(256, 'y')), codigo = "codigo123";
    std::ostringstream o;
    o << "<CFe><infCFe versaoDadosEnt=\"0.07\"><ide><CNPJ>" << softwareHouse << "</CNPJ><signAC>"
      << assinatura << "</signAC><numeroCaixa>002</numeroCaixa></ide><emit><CNPJ>" << contribuinte
      << "</CNPJ><IE>111222333444</IE><indRatISSQN>N</indRatISSQN></emit><dest><CPF>11144477735</CPF></dest>";
    // Each item is 2 × 4.99. Only items where i % 5 == 0 (5, 10, …) get a 0.50 discount; the rest
    // insert an empty string.
    for (int i = 1; i <= itens; ++i)
        o << "<det nItem=\"" << i << "\"><prod><cProd>789100000" << i
          << "</cProd><xProd>Mercadoria de numero " << i
          << " em embalagem economica</xProd><CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom>"
          << "<vUnCom>4.99</vUnCom><indRegra>A</indRegra>" << (i % 5 ? "" : "<vDesc>0.50</vDesc>")
          << "</prod><imposto><vItem12741>1.20</vItem12741><ICMS><ICMS40><Orig>0</Orig><CST>40</CST></ICMS40>"
             "</ICMS><PIS><PISNT><CST>04</CST></PISNT></PIS><COFINS><COFINSNT><CST>04</CST></COFINSNT></"
             "COFINS>"
             "</imposto></det>";
    // The totals are written here, not summed from the items. With 500 items, 500 × 1.20 = 600.00.
    // The 5000.00 payment covers 500 × 9.98 − 100 × 0.50 = 4940.00.
    o << "<total><vCFeLei12741>600.00</vCFeLei12741></total><pgto><MP><cMP>01</cMP><vMP>5000.00</vMP></MP>"
         "</pgto></infCFe></CFe>";

    emulador::Estado estado;
    emulador::Configuracao cfg;
    cfg.ambiente = 1;
    // The third argument is a fixed number, where bench_emulador passes std::time(nullptr).
    emulador::Dispositivo d(estado, cfg, 1765630000);
    // Activation comes first, then the association, then the sale, each with its own session
    // number 1, 2 and 3.
    d.chama("AtivarSAT", 1, {codigo, contribuinte}, {1, 35});
    d.chama("AssociarAssinatura", 2, {codigo, softwareHouse + contribuinte, assinatura}, {});
    std::string xml;
    // The reply is split on '|' and field 6 is decoded from base64 into xml. at() throws if the
    // reply has fewer than seven fields.
    emulador::deBase64(emulador::divide(d.chama("EnviarDadosVenda", 3, {codigo, o.str()}, {}), '|').at(6),
                       xml);
    return QByteArray::fromStdString(xml);
}

inline const QByteArray &cfe500() {
    // A function-local static, so the 500-item CF-e is emitted once, on first use, and every later
    // caller shares it.
    static const QByteArray c = cfeEmitido(500);
    return c;
}
