// Checking a CF-e against its schema element by element: a full sale of 500 items, valid and with an error
// in every item, from the file on disk to the list of reasons (reading, schema, every element).
#include "xmlutil/Validacao.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Builds a sale in memory, writes it to a temporary file and times xmlutil::ValidarXmlComXsd on
// that file against the CFeRecebido_7 schema. venda repeats one det block per item, numbered from
// 1. With comErro, each item's qCom is written as 1.00 instead of 1.0000, and the benchmark then
// requires exactly one reason per item; the valid sale must give none.
std::string venda(int itens, bool comErro) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe "
         "versaoDadosEnt=\"0.07\"><ide><CNPJ>47115926000196"
         "</CNPJ><signAC>"
      << std::string(342, 'A') << "=="
      << "</signAC><numeroCaixa>001</numeroCaixa></ide><emit><CNPJ>20304050000170</CNPJ><IE>111111111111</IE>"
         "<indRatISSQN>N</indRatISSQN></emit><dest><CPF>12345678909</CPF></dest>";
    for (int i = 1; i <= itens; ++i)
        o << "<det nItem=\"" << i << "\"><prod><cProd>" << i
          << "</cProd><cEAN>7891234567895</cEAN><xProd>Produto " << i
          << "</xProd><NCM>22030000</NCM><CEST>0300100</CEST><CFOP>5102</CFOP><uCom>UN</uCom><qCom>"
          << (comErro ? "1.00" : "1.0000")
          << "</qCom><vUnCom>3.50</vUnCom><indRegra>A</indRegra><vDesc>0.10</vDesc></prod><imposto>"
             "<vItem12741>0.50</vItem12741><ICMS><ICMS00><Orig>0</Orig><CST>00</CST><pICMS>18.00</pICMS></"
             "ICMS00>"
             "</ICMS><PIS><PISAliq><CST>01</CST><vBC>3.50</vBC><pPIS>0.0165</pPIS></PISAliq></PIS><COFINS>"
             "<COFINSAliq><CST>01</CST><vBC>3.50</vBC><pCOFINS>0.0760</pCOFINS></COFINSAliq></COFINS></"
             "imposto>"
             "<infAdProd>Item "
          << i << "</infAdProd></det>";
    o << "<total><vCFeLei12741>250.00</vCFeLei12741></total><pgto><MP><cMP>01</cMP><vMP>5000.00</vMP></MP>"
         "</pgto><infAdic><infCpl>Obrigado</infCpl></infAdic></infCFe></CFe>";
    return xmlutil::reindenta(o.str());
}

void ValidaVenda500Itens(benchmark::State &st) {
    const bool comErro = st.range(0) != 0;
    const auto arquivo =
        std::filesystem::temp_directory_path() / (comErro ? "venda500-erros.xml" : "venda500.xml");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the timing loop opens the file.
    std::ofstream(arquivo, std::ios::binary) << venda(500, comErro);
    const std::string esquema = QV_DADOS "/Schemas/CFeRecebido_7.xsd";
    size_t motivos = 0;
    for (auto _ : st)
        motivos = xmlutil::ValidarXmlComXsd(arquivo.string(), esquema).size();
    // Only the count from the last iteration is checked; a wrong count marks the run as failed
    // instead of reporting its time.
    if (motivos != (comErro ? 500u : 0u))
        st.SkipWithError("resultado inesperado");
    st.counters["motivos"] = static_cast<double>(motivos);
    st.counters["bytes"] = static_cast<double>(std::filesystem::file_size(arquivo));
}
// The two arguments arrive as st.range(0): 0 builds the valid sale, 1 the sale with an error in
// every item.
BENCHMARK(ValidaVenda500Itens)->Arg(0)->Arg(1)->ArgName("erro_em_cada_item")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
