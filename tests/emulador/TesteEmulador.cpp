// The emulated device through the driver library's C entries, loaded as a console loads it.
#include "emulador/ApoioEmulador.h"

#include <libxml/parser.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <sstream>

TEST_F(Emulador, VidaCompletaDoEquipamento) {
    EXPECT_EQ(chama("ConsultarSAT"), "000101|08000|SAT em operação||");
    // Session 101, the first call, kept so its reply can be fetched again near the end.
    const int sessaoConsulta = ns;
    struct Passo {
        std::string op;
        std::vector<std::string> a;
        std::vector<int> n;
        std::string esperado;
    };
    // Steps run in order, each on the state the previous ones left: the second AtivarSAT gets
    // 04003 because the first activated, and the sale before association gets 06003.
    // "11222333000100" is a CNPJ whose check digits fail (04002); UF 99 and a five-character code
    // are refused (04099).
    const std::vector<Passo> antes = {
        {"ConsultarStatusOperacional", {CODIGO}, {}, "10099"},
        {"EnviarDadosVenda", {CODIGO, "<CFe/>"}, {}, "06002"},
        {"AtivarSAT", {CODIGO, "11222333000100"}, {1, 23}, "04002"},
        {"AtivarSAT", {"curto", CNPJ_CONTRIB}, {1, 23}, "04099"},
        {"AtivarSAT", {CODIGO, CNPJ_CONTRIB}, {1, 99}, "04099"},
        {"AtivarSAT", {CODIGO, CNPJ_CONTRIB}, {1, 23}, "04000"},
        {"AtivarSAT", {CODIGO, CNPJ_CONTRIB}, {1, 23}, "04003"},
        {"AssociarAssinatura", {"errado123", CNPJ_SW + CNPJ_CONTRIB, ASSINATURA}, {}, "13001"},
        {"AssociarAssinatura", {CODIGO, CNPJ_SW + CNPJ_CONTRIB, "curta"}, {}, "13003"},
        {"AssociarAssinatura", {CODIGO, CNPJ_SW + CNPJ_SW, ASSINATURA}, {}, "13004"},
        {"EnviarDadosVenda", {CODIGO, cfe(CNPJ_SW, ASSINATURA, CNPJ_CONTRIB)}, {}, "06003"},
        {"AssociarAssinatura", {CODIGO, CNPJ_SW + CNPJ_CONTRIB, ASSINATURA}, {}, "13000"},
    };
    for (const auto &p : antes)
        EXPECT_EQ(codigo(chama(p.op, p.a, p.n)), p.esperado) << p.op;

    // An end-to-end test may carry test CNPJs and a literal signAC.
    auto teste = campos(
        chama("TesteFimAFim", {CODIGO, cfe(emulador::cnpjComDigitos("999999990001"), "SISTEMA DE TESTE",
                                           emulador::cnpjComDigitos("888888880001"))}));
    // A test's reply has 9 fields: document at 5, CF-e number at 7, Id at 8. Characters 34 to 39
    // of the Id (key positions 31 to 36) hold that number, 000000 for a test.
    ASSERT_EQ(teste.size(), 9u);
    EXPECT_EQ(teste[1], "09000");
    EXPECT_EQ(confereCFe(teste[5], "CFe"), teste[8]);
    EXPECT_EQ(teste[7], "000000") << "a test uses no CF-e number";
    EXPECT_EQ(teste[8].substr(34, 6), "000000");

    // A sale's reply has 12 fields: document at 6, timestamp at 7, Id at 8, total at 9, CPF at 10,
    // the 344-character assinaturaQRCODE at 11.
    auto venda = campos(chama("EnviarDadosVenda", {CODIGO, cfe(CNPJ_SW, ASSINATURA, CNPJ_CONTRIB)}));
    ASSERT_EQ(venda.size(), 12u);
    EXPECT_EQ(venda[1], "06000");
    const std::string id = confereCFe(venda[6], "CFe");
    EXPECT_EQ(venda[8], id);
    EXPECT_EQ(id.substr(34, 6), "000001") << "the first sale after the test is the first CF-e";
    EXPECT_EQ(venda[9], "5.02"); // 2 items of 2 x 1.255 = 2.51 each
    EXPECT_EQ(venda[10], "11144477735");
    EXPECT_EQ(venda[11].size(), 344u);
    EXPECT_EQ(venda[7].size(), 14u);
    {
        std::string xml;
        emulador::deBase64(venda[6], xml);
        auto doc = xmlutil::Documento::deTextoOuErro(xml);
        EXPECT_EQ(doc.texto(doc.primeiro("//CFe/infCFe/total/vCFe")), "5.02");
        // 100.00 paid less the 5.02 total.
        EXPECT_EQ(doc.texto(doc.primeiro("//CFe/infCFe/pgto/vTroco")), "94.98");
        EXPECT_EQ(doc.texto(doc.primeiro("//CFe/infCFe/det/prod/vProd")), "2.51");
        // UF 23 from activation sets cUF, and xMun follows it, as UF 35 gives SAO PAULO elsewhere.
        EXPECT_EQ(doc.texto(doc.primeiro("//CFe/infCFe/ide/cUF")), "23");
        EXPECT_EQ(doc.texto(doc.primeiro("//CFe/infCFe/emit/enderEmit/xMun")), "FORTALEZA");
    }

    // The status has 28 fields; 20 is the last key without "CFe" and 23 the sale's timestamp.
    auto st = campos(chama("ConsultarStatusOperacional", {CODIGO}));
    ASSERT_EQ(st.size(), 28u);
    EXPECT_EQ(st[1], "10000");
    EXPECT_EQ(st[20], id.substr(3));
    // Transmitted as emitted: no CF-e waits in memory.
    EXPECT_EQ(st[21], std::string(44, '0'));
    EXPECT_EQ(st[22], std::string(44, '0'));
    EXPECT_EQ(st[23], venda[7]);
    EXPECT_EQ(st[25].size(), 8u);
    // Fields 25 and 26 are eight-character digit strings, so comparing them as strings compares
    // them as numbers.
    EXPECT_GT(st[26], st[25]) << "the certificate expires after it was issued";
    EXPECT_EQ(st[27], "0");
    auto mfe = campos(chama("ConsultarStatusOperacionalMFE", {CODIGO}));
    ASSERT_EQ(mfe.size(), 59u); // 58 fields and the closing "|"
    EXPECT_EQ(mfe[58], "");
    // Field 29 repeats the UF; 33 is the first network's configuration, "NA" while none is set.
    EXPECT_EQ(mfe[29], "23");
    EXPECT_EQ(mfe[33], "NA");

    const std::string canc = "<CFeCanc><infCFe chCanc=\"" + id + "\"><ide><CNPJ>" + CNPJ_SW +
                             "</CNPJ><signAC>" + ASSINATURA +
                             "</signAC><numeroCaixa>001</numeroCaixa></ide><emit/><dest/><total/>"
                             "</infCFe></CFeCanc>";
    // The cancellation's own Id differs from the sale's. A second cancellation of the same sale is
    // refused with 1218 in field 2.
    auto c = campos(chama("CancelarUltimaVenda", {CODIGO, id, canc}));
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(c[1], "07000");
    EXPECT_EQ(confereCFe(c[6], "CFeCanc"), c[8]);
    EXPECT_NE(c[8], id);
    EXPECT_EQ(campos(chama("CancelarUltimaVenda", {CODIGO, id, canc}))[2], "1218");

    // Order matters here too. While blocked, sales (06006) and tests (09099) are refused. After
    // the code changes to novocodigo1, the old code fails ExtrairLogs (15001). Option 2 takes the
    // emergency code but still needs matching confirmation (18099). From then on the code is
    // outro12345. Session 999999 was never used, so it gives 11003.
    const std::vector<Passo> depois = {
        {"BloquearSAT", {CODIGO}, {}, "16000"},
        {"BloquearSAT", {CODIGO}, {}, "16002"},
        {"EnviarDadosVenda", {CODIGO, cfe(CNPJ_SW, ASSINATURA, CNPJ_CONTRIB)}, {}, "06006"},
        {"TesteFimAFim", {CODIGO, cfe(CNPJ_SW, ASSINATURA, CNPJ_CONTRIB)}, {}, "09099"},
        {"DesbloquearSAT", {CODIGO}, {}, "17000"},
        {"TrocarCodigoDeAtivacao", {CODIGO, "novocodigo1", "novocodigo1"}, {1}, "18000"},
        {"ExtrairLogs", {CODIGO}, {}, "15001"},
        {"TrocarCodigoDeAtivacao", {"errado", "outro12345", "outro12345"}, {2}, "18002"},
        {"TrocarCodigoDeAtivacao", {"EMERGENCIA123", "outro12345", "diferente1"}, {2}, "18099"},
        {"TrocarCodigoDeAtivacao", {"EMERGENCIA123", "outro12345", "outro12345"}, {2}, "18000"},
        {"AtualizarSoftwareSAT", {"outro12345"}, {}, "14000"},
        {"ConfigurarInterfaceDeRedeMFE",
         {"outro12345",
          "<?xml version=\"1.0\"?><config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan></config>|||"},
         {},
         "12000"},
        {"ConfigurarInterfaceDeRede",
         {"outro12345", "<config><tipoInter>XX</tipoInter></config>"},
         {},
         "12002"},
        {"ConsultarNumeroSessao", {"outro12345"}, {999999}, "11003"},
    };
    for (const auto &p : depois)
        EXPECT_EQ(codigo(chama(p.op, p.a, p.n)), p.esperado) << p.op;
    auto mfe2 = campos(chama("ConsultarStatusOperacionalMFE", {"outro12345"}));
    // The version after AtualizarSoftwareSAT.
    EXPECT_EQ(mfe2[18], "01.00.01");
    EXPECT_NE(mfe2[33].find("<tipoInter>ETHE</tipoInter>"), std::string::npos);
    EXPECT_NE(mfe2[33].find("version=\\\"1.0\\\""), std::string::npos); // quotes escaped for the console

    // An earlier session's reply, verbatim.
    EXPECT_EQ(chama("ConsultarNumeroSessao", {"outro12345"}, {sessaoConsulta}),
              "000101|08000|SAT em operação||");
    // The log holds the device's life.
    auto log = campos(chama("ExtrairLogs", {"outro12345"}));
    ASSERT_EQ(log.size(), 6u);
    std::string texto;
    ASSERT_TRUE(emulador::deBase64(log[5], texto));
    for (const char *evento : {"equipamento ativado", "CF-e emitido", "cancelado", "bloqueado", "emergência"})
        EXPECT_NE(texto.find(evento), std::string::npos) << evento;
    // A session number used among the last 100 is refused.
    ns -= 2;
    EXPECT_EQ(codigo(chama("ConsultarSAT")), "08099");
}

TEST_F(Emulador, EntradasRuinsNuncaDerrubam) {
    ativaEAssocia();
    // 1,600 KiB of plain text, refused by size (06005, 0000) rather than parsed. profundo opens
    // 3,000 nested elements and closes none. bomba nests one entity in another, each b expanding
    // to 8 copies of a.
    std::string grande(1600 * 1024, 'x');
    std::string profundo;
    for (int i = 0; i < 3000; ++i)
        profundo += "<a>";
    const std::string bomba =
        "<?xml version=\"1.0\"?><!DOCTYPE CFe [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;"
        "&a;&a;&a;&a;&a;\">]><CFe>&b;</CFe>";
    // A sale labelled UTF-7 whose bytes hide a document type declaration and 2,500 references to a
    // 4,000-character entity.
    const std::string utf7 = fixture("hostis/venda-utf7-bomba.xml");
    ASSERT_FALSE(utf7.empty());
    // Each case's reply code and CCCC code, plus a message of more than 10 characters in field 3.
    // Amounts: 0 items, 1.00 paid against 5.02, a non-numeric payment, version 9.99. CNPJs: the
    // taxpayer's in place of the software house's (1454), then the software house's as issuer. An
    // unknown signAC gives 1455.
    struct {
        std::string xml;
        std::string codigo, cccc;
    } casos[] = {
        {"", "06010", "1999"},
        {utf7, "06010", "1999"},
        {"<CFe><infCFe", "06010", "1999"},
        {"<NFe/>", "06010", "1999"},
        {bomba, "06010", "1999"},
        {profundo, "06010", "1999"},
        {grande, "06005", "0000"},
        {cfe(CNPJ_SW, ASSINATURA, CNPJ_CONTRIB, 0), "06010", "1999"},
        {cfe(CNPJ_SW, ASSINATURA, CNPJ_CONTRIB, 2, "1.00"), "06010", "1999"},
        {cfe(CNPJ_SW, ASSINATURA, CNPJ_CONTRIB, 2, "abc"), "06010", "1999"},
        {cfe(CNPJ_SW, ASSINATURA, CNPJ_CONTRIB, 1, "100.00", "9.99"), "06010", "1999"},
        {cfe(CNPJ_CONTRIB, ASSINATURA, CNPJ_CONTRIB), "06010", "1454"},
        {cfe(CNPJ_SW, "outra", CNPJ_CONTRIB), "06010", "1455"},
        {cfe(CNPJ_SW, ASSINATURA, CNPJ_SW), "06010", "1999"},
    };
    for (const auto &c : casos) {
        auto r = campos(chama("EnviarDadosVenda", {CODIGO, c.xml}));
        EXPECT_EQ(r.at(1), c.codigo) << c.xml.substr(0, 60);
        EXPECT_EQ(r.at(2), c.cccc) << c.xml.substr(0, 60);
        EXPECT_GT(r.at(3).size(), 10u) << "a message that says what is wrong";
    }
    // Null pointers in every entry: the device's error reply, never a crash.
    for (const char *op :
         {"AssociarAssinatura", "TesteFimAFim", "EnviarDadosVenda", "CancelarUltimaVenda",
          "ConsultarStatusOperacional", "ConsultarStatusOperacionalMFE", "ExtrairLogs", "BloquearSAT",
          "DesbloquearSAT", "AtualizarSoftwareSAT", "ConfigurarInterfaceDeRede",
          "ConfigurarInterfaceDeRedeMFE", "ComunicarCertificadoICPBRASIL"})
        EXPECT_EQ(codigo(chama(op)).substr(2), "001") << op;
    // Null strings to AtivarSAT on an already active device give 04003.
    EXPECT_EQ(codigo(chama("AtivarSAT", {}, {1, 23})), "04003");
    EXPECT_EQ(codigo(chama("TrocarCodigoDeAtivacao", {}, {2})), "18002");
    EXPECT_EQ(codigo(chama("ConsultarNumeroSessao", {}, {1})), "11001");
    // Cancelling without a sale, with a malformed key.
    EXPECT_EQ(campos(chama("CancelarUltimaVenda", {CODIGO, "CFe123", "<CFeCanc/>"}))[2], "1270");
}

TEST_F(Emulador, EstadoSobreviveEArquivoCorrompidoEPostoDeLado) {
    ativaEAssocia();
    {
        // Another process on the same folder (here: another store) sees the activation.
        emulador::Armazem outro(pasta.string());
        auto r = campos(outro.chama({}, "ConsultarStatusOperacional", 5000, {CODIGO}, {}));
        EXPECT_EQ(r[1], "10000");
        outro.chama({}, "BloquearSAT", 5001, {CODIGO}, {});
    }
    EXPECT_EQ(codigo(chama("BloquearSAT", {CODIGO})), "16002"); // the library sees the other's change
    // The state file is replaced by a header and garbage. The next call treats the device as new
    // and keeps the bad file under a name starting "mfe-emulador.estado.ilegivel-".
    std::ofstream(pasta / "mfe-emulador.estado", std::ios::trunc) << "MFE-EMULADOR 1\nuf=abc\nmeio arquivo";
    EXPECT_EQ(codigo(chama("ConsultarStatusOperacional", {CODIGO})), "10099"); // fresh, not activated
    bool aparte = false;
    for (const auto &e : fs::directory_iterator(pasta))
        aparte = aparte || e.path().filename().string().find("mfe-emulador.estado.ilegivel-") == 0;
    EXPECT_TRUE(aparte);
    EXPECT_EQ(codigo(chama("AtivarSAT", {CODIGO, CNPJ_CONTRIB}, {1, 35})), "04000");
}

TEST_F(Emulador, FalhasInjetadas) {
    // Settings that inject failures: a forced reply code for ConsultarSAT, invalid UTF-8 bytes in
    // one reply, a truncated reply under 30 characters, and a replacement emergency code. The
    // second ajustes replaces the file, leaving only the Base64 failure.
    ajustes("[emulador]\nforcar_codigo=ConsultarSAT:08098\nutf8_invalido=ConsultarStatusOperacional\n"
            "resposta_cortada=BloquearSAT\ncodigo_emergencia=OUTRAEMERG\n");
    EXPECT_EQ(chama("ConsultarSAT"), "000101|08098|SAT em processamento. Tente novamente.||");
    ativaEAssocia();
    EXPECT_NE(chama("ConsultarStatusOperacional", {CODIGO}).find("\xE7\xFF"), std::string::npos);
    std::string cortada = chama("BloquearSAT", {CODIGO});
    EXPECT_LT(cortada.size(), 30u);
    EXPECT_EQ(codigo(chama("TrocarCodigoDeAtivacao", {"OUTRAEMERG", "abcdefgh1", "abcdefgh1"}, {2})),
              "18000");
    ajustes("base64_invalido=ExtrairLogs\n");
    std::string b;
    EXPECT_FALSE(emulador::deBase64(campos(chama("ExtrairLogs", {"abcdefgh1"}))[5], b));
}

// Round-trips a state holding backslashes, line breaks, a carriage return and "|" in its strings,
// and a CF-e number above 2^31. Serialising what was read must give the same bytes. Half of the
// text must be refused, not half read.
TEST(EstadoEmDisco, CadaCampoVoltaComoFoiGravado) {
    emulador::Estado e;
    e.ativado = e.bloqueado = true;
    e.uf = 23;
    e.numeroCFe = 123456789012LL;
    e.codigoAtivacao = "com\\barra\ne quebra\r";
    e.ultimaVenda.chave = std::string(44, '7');
    e.ultimaVenda.instante = 1700000000;
    e.ultimaVenda.cancelada = true;
    e.redes = {"<config>\n<a/></config>", "NA", "x=y", "NA"};
    e.sessoes = {1, 999999};
    e.log = {"20250101120000|SAT|info|linha com | e \\"};
    const std::string gravado = emulador::Armazem::serializa(e);
    emulador::Estado lido;
    ASSERT_TRUE(emulador::Armazem::desserializa(gravado, lido));
    EXPECT_EQ(emulador::Armazem::serializa(lido), gravado);
    EXPECT_EQ(lido.codigoAtivacao, e.codigoAtivacao);
    EXPECT_EQ(lido.redes, e.redes);
    EXPECT_EQ(lido.numeroCFe, e.numeroCFe);
    EXPECT_TRUE(lido.ultimaVenda.cancelada);
    // A file cut short is not taken.
    EXPECT_FALSE(emulador::Armazem::desserializa(gravado.substr(0, gravado.size() / 2), lido));
}

TEST_F(Emulador, CFeEmitidoDizACodificacaoEmQueEstaEscrito) {
    ativaEAssocia();
    // A sale declared ISO-8859-1, with Latin-1 bytes.
    auto r = campos(chama("TesteFimAFim", {CODIGO, fixture("venda-iso-8859-1.xml")}));
    ASSERT_EQ(r.at(1), "09000") << r.at(2);
    std::string xml;
    ASSERT_TRUE(emulador::deBase64(r.at(5), xml));
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    // Read as any reader would, by its label.
    xmlDoc *d = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    ASSERT_NE(d, nullptr);
    for (const auto &[caminho, texto] :
         {std::pair{"xProd", "Caf\xC3\xA9 com p\xC3\xA3o"}, {"infCpl", "Obrigado pela prefer\xC3\xAAncia"}}) {
        xmlNode *n = xmlDocGetRootElement(d);
        std::vector<xmlNode *> pilha{n};
        std::string achado;
        // Depth-first search for the first element with that name; xmlNodeGetContent gives its
        // text, freed after copying.
        while (!pilha.empty() && achado.empty()) {
            n = pilha.back();
            pilha.pop_back();
            if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST caminho)) {
                xmlChar *t = xmlNodeGetContent(n);
                achado = reinterpret_cast<char *>(t);
                xmlFree(t);
            }
            for (xmlNode *c = n->children; c; c = c->next)
                pilha.push_back(c);
        }
        EXPECT_EQ(achado, texto) << caminho;
    }
    xmlFreeDoc(d);
}

TEST_F(Emulador, SobrasDeUmProcessoMortoSaoLimpasNaPartida) {
    ativaEAssocia();
    // Activation, association and three queries leave five stored replies in 'sessoes', one per
    // session.
    for (int i = 0; i < 3; ++i)
        chama("ConsultarSAT");
    const auto guardadas = [&] {
        std::set<std::string> s;
        for (const auto &e : fs::directory_iterator(pasta / "sessoes"))
            s.insert(e.path().filename().string());
        return s;
    };
    const std::set<std::string> antes = guardadas();
    ASSERT_EQ(antes.size(), 5u);
    // What kills during atomic writes leave, and replies of sessions the state never recorded.
    for (const fs::path &p : {pasta / "mfe-emulador.estado.tmp4242", pasta / "sessoes" / "103.tmp4242",
                              pasta / "sessoes" / "7", pasta / "sessoes" / "999999"})
        std::ofstream(p) << "sobra";
    std::ofstream(pasta / "mfe-emulador.estado.ilegivel-1700000000") << "guardado para exame";
    {
        emulador::Armazem partida(pasta.string()); // a process starting on the folder
        EXPECT_EQ(campos(partida.chama({}, "ConsultarSAT", 5000, {}, {})).at(1), "08000");
    }
    std::set<std::string> depois = guardadas();
    // Session 5000 is the starting store's own call; all else must equal the five earlier replies.
    depois.erase("5000");
    EXPECT_EQ(depois, antes);
    EXPECT_FALSE(fs::exists(pasta / "mfe-emulador.estado.tmp4242"));
    EXPECT_TRUE(fs::exists(pasta / "mfe-emulador.estado.ilegivel-1700000000"));
    // Session 101 was the activation, so its kept reply still answers with 04000.
    EXPECT_EQ(codigo(chama("ConsultarNumeroSessao", {CODIGO}, {101})), "04000"); // kept replies still answer
}

TEST_F(Emulador, DocumentoEnormeRecusadoSemSerCopiado) {
    ativaEAssocia();
    // About 100 MiB. The entries are called directly because chama copies every string it is
    // given, which would raise the peak by the document's size.
    std::string enorme = "<CFe>" + std::string(100u * 1024u * 1024u, 'x') + "</CFe>";
    char *doc = enorme.data(), *cod = const_cast<char *>(CODIGO.c_str());
    // "CFe" and 44 digits, the form of a key, so CancelarUltimaVenda gets as far as the document.
    char chave[] = "CFe11111111111111111111111111111111111111111111";
    using T = char *;
    auto &d = driver();
    const long antes = picoDeMemoriaKB(); // the document itself is already counted
    EXPECT_EQ(codigo(d.f<T(MFE_CHAMADA *)(int, char *, char *)>("EnviarDadosVenda")(++ns, cod, doc)),
              "06005");
    EXPECT_EQ(codigo(d.f<T(MFE_CHAMADA *)(int, char *, char *)>("TesteFimAFim")(++ns, cod, doc)), "09099");
    EXPECT_EQ(codigo(d.f<T(MFE_CHAMADA *)(int, char *, char *)>("ConfigurarInterfaceDeRede")(++ns, cod, doc)),
              "12002");
    EXPECT_EQ(codigo(d.f<T(MFE_CHAMADA *)(int, char *, char *, char *)>("CancelarUltimaVenda")(++ns, cod,
                                                                                               chave, doc)),
              "07007");
    // 40 x 1024 KB is 40 MiB: the four refusals together may raise the peak by less than half the
    // document.
    EXPECT_LT(picoDeMemoriaKB() - antes, 40 * 1024) << "KB more at the peak";
}

TEST_F(Emulador, IntegradorLimpaRespostasPelaMetadeERespondeRequisicaoIlegivel) {
    const fs::path raiz = pasta / "Integrador";
    fs::create_directories(raiz / "Input");
    fs::create_directories(raiz / "Output");
    // A partial answer left in Output must be removed, and a truncated request in Input must still
    // be answered. The readable request asks for session 42 with the test's code on a device never
    // activated.
    std::ofstream(raiz / "Output" / "ConsultarMFe-1-1.xml.parcial") << "<Integrador><Identificador>";
    std::ofstream(raiz / "Input" / "EnviarDadosVenda12345678.xml") << "<Integrador><Identificador><Valor>1";
    std::ofstream(raiz / "Input" / "ConsultarUltimaSessaoFiscal555.xml")
        << "<Integrador><Identificador><Valor>555</Valor></Identificador><Componente Nome=\"MF-e\">"
           "<Metodo Nome=\"ConsultarUltimaSessaoFiscal\"><Parametros><Parametro><Nome>numeroSessao</Nome>"
           "<Valor>42</Valor></Parametro><Parametro><Nome>codigoDeAtivacao</Nome><Valor>senha1234</Valor>"
           "</Parametro></Parametros></Metodo></Componente></Integrador>";
    std::optional<Programa> integrador;
    integrador.emplace(std::vector<std::string>{QV_INTEGRADOR_EMULADO, "--pasta",
                                                emulador::sistema::utf8(raiz), "--dispositivo",
                                                emulador::sistema::utf8(pasta)});
    ASSERT_TRUE(integrador->iniciado());
    std::map<std::string, std::string> respostas; // identifier: retorno, or Erro/Valor
    // Reads every .xml answer in Output, keyed by its identifier, until two distinct identifiers
    // have been seen. Each keeps the retorno text, or the error Valor when there is none.
    const bool responderam = espera([&] {
        for (const auto &e : fs::directory_iterator(raiz / "Output"))
            if (e.path().extension() == ".xml") {
                std::ifstream f(e.path());
                std::ostringstream o;
                o << f.rdbuf();
                auto doc = xmlutil::Documento::deTextoOuErro(o.str());
                const std::string retorno = doc.textoPorCaminho({"Integrador", "Resposta", "retorno"});
                respostas[doc.textoPorCaminho({"Integrador", "Identificador", "Valor"})] =
                    retorno.empty() ? doc.textoPorCaminho({"Integrador", "Erro", "Valor"}) : retorno;
            }
        return respostas.size() == 2;
    });
    // The integrator is stopped before the assertions, so a failing ASSERT does not leave it
    // running.
    integrador.reset();
    ASSERT_TRUE(responderam);
    EXPECT_FALSE(fs::exists(raiz / "Output" / "ConsultarMFe-1-1.xml.parcial"));
    // A request that cannot be read is answered under the identifier its file name carries.
    EXPECT_NE(respostas["12345678"].find("EnviarDadosVenda12345678.xml"), std::string::npos);
    EXPECT_EQ(respostas["555"], "000042|11002|SAT ainda não ativado||");
}

TEST_F(Emulador, ValoresTributosERateioComoODispositivoCalcula) {
    ativaEAssocia();
    // Item 1 is 1 x 10.00; item 2 is 2 x 3.335 = 6.67 less a 0.67 discount, so 6.00; item 3 is a
    // 4.00 service. Subtotal 20.00, paid 30.00.
    auto venda = [&](const std::string &descAcr) {
        return "<CFe><infCFe versaoDadosEnt=\"0.07\"><ide><CNPJ>" + CNPJ_SW + "</CNPJ><signAC>" + ASSINATURA +
               "</signAC><numeroCaixa>001</numeroCaixa></ide><emit><CNPJ>" + CNPJ_CONTRIB +
               "</CNPJ><IE>111111111111</IE><IM>1234</IM><indRatISSQN>N</indRatISSQN></emit><dest/>"
               "<det nItem=\"1\"><prod><cProd>1</cProd><xProd>A</xProd><CFOP>5102</CFOP><uCom>UN</uCom>"
               "<qCom>1.0000</qCom><vUnCom>10.00</vUnCom><indRegra>A</indRegra></prod><imposto><ICMS><ICMS00>"
               "<Orig>0</Orig><CST>00</CST><pICMS>18.00</pICMS></ICMS00></ICMS><PIS><PISAliq><CST>01</CST>"
               "<vBC>10.00</vBC><pPIS>0.0165</pPIS></PISAliq></PIS><COFINS><COFINSAliq><CST>01</"
               "CST><vBC>10.00"
               "</vBC><pCOFINS>0.0760</pCOFINS></COFINSAliq></COFINS></imposto></det>"
               "<det nItem=\"2\"><prod><cProd>2</cProd><xProd>B</xProd><CFOP>5102</CFOP><uCom>UN</uCom>"
               "<qCom>2.0000</qCom><vUnCom>3.335</vUnCom><indRegra>A</indRegra><vDesc>0.67</vDesc></prod>"
               "<imposto><ICMS><ICMS40><Orig>0</Orig><CST>40</CST></ICMS40></ICMS><PIS><PISQtde><CST>03</CST>"
               "<qBCProd>2.0000</qBCProd><vAliqProd>0.1000</vAliqProd></PISQtde></PIS><COFINS><COFINSNT>"
               "<CST>04</CST></COFINSNT></COFINS></imposto></det>"
               "<det nItem=\"3\"><prod><cProd>3</cProd><xProd>Servico</xProd><CFOP>5933</CFOP><uCom>UN</uCom>"
               "<qCom>1.0000</qCom><vUnCom>4.00</vUnCom><indRegra>T</indRegra></prod><imposto><PIS><PISSN>"
               "<CST>49</CST></PISSN></PIS><COFINS><COFINSSN><CST>49</CST></COFINSSN></COFINS><ISSQN>"
               "<vDeducISSQN>0.00</vDeducISSQN><vAliq>5.00</vAliq><cNatOp>01</cNatOp><indIncFisc>2</"
               "indIncFisc>"
               "</ISSQN></imposto></det><total><DescAcrEntr>" +
               descAcr +
               "</DescAcrEntr></total><pgto><MP><cMP>01</cMP><vMP>30.00</vMP></MP></pgto></infCFe></CFe>";
    };
    // caminho is "parent/name": collects the texts of elements called name whose parent is called
    // parent. Children are pushed in reverse so they come off the stack in document order.
    auto textos = [](const xmlutil::Documento &d, const std::string &caminho) {
        std::vector<std::string> r;
        std::vector<xmlNode *> pilha{d.raiz()};
        const std::string nome = caminho.substr(caminho.rfind('/') + 1);
        while (!pilha.empty()) {
            xmlNode *n = pilha.back();
            pilha.pop_back();
            if (xmlutil::nomeDe(n) == nome &&
                xmlutil::nomeDe(n->parent) == caminho.substr(0, caminho.find('/')))
                r.push_back(d.texto(n));
            auto f = xmlutil::filhosElementos(n);
            pilha.insert(pilha.end(), f.rbegin(), f.rend());
        }
        return r;
    };
    using V = std::vector<std::string>;
    // A subtotal discount of 1.01 over items worth 10.00, 6.00 and 4.00: 0.505, 0.303 and 0.202 each, the
    // cent left over to the largest remainder.
    auto r = campos(chama("EnviarDadosVenda", {CODIGO, venda("<vDescSubtot>1.01</vDescSubtot>")}));
    ASSERT_EQ(r.at(1), "06000") << r.at(3);
    EXPECT_EQ(r.at(9), "18.99");
    std::string xml;
    ASSERT_TRUE(emulador::deBase64(r.at(6), xml));
    auto doc = xmlutil::Documento::deTextoOuErro(xml);
    // 0.505, 0.303 and 0.202 are floored to 0.50, 0.30 and 0.20, summing to 1.00. The leftover
    // cent goes to the largest remainder, 0.005, giving 0.51. vItem is then 10.00 - 0.51, 6.00 -
    // 0.30 and 4.00 - 0.20.
    EXPECT_EQ(textos(doc, "prod/vProd"), (V{"10.00", "6.67", "4.00"}));
    EXPECT_EQ(textos(doc, "prod/vRatDesc"), (V{"0.51", "0.30", "0.20"}));
    EXPECT_EQ(textos(doc, "prod/vItem"), (V{"9.49", "5.70", "3.80"}));
    EXPECT_TRUE(textos(doc, "prod/vRatAcr").empty());
    // ICMS 18% of 9.49 = 1.7082, so 1.71. PIS and COFINS use the given vBC 10.00: 0.165 rounds to
    // 0.17, and 10.00 x 0.0760 = 0.76. PIS by quantity is 2 x 0.10 = 0.20. ISSQN is 5% of the 3.80
    // base, 0.19.
    EXPECT_EQ(textos(doc, "ICMS00/vICMS"), V{"1.71"});
    EXPECT_EQ(textos(doc, "PISAliq/vPIS"), V{"0.17"});
    EXPECT_EQ(textos(doc, "PISQtde/vPIS"), V{"0.20"});
    EXPECT_EQ(textos(doc, "COFINSAliq/vCOFINS"), V{"0.76"});
    EXPECT_EQ(textos(doc, "ISSQN/vBC"), V{"3.80"});
    EXPECT_EQ(textos(doc, "ISSQN/vISSQN"), V{"0.19"});
    EXPECT_EQ(textos(doc, "ICMSTot/vICMS"), V{"1.71"});
    // 10.00 + 6.67 + 4.00 and the item discount 0.67. vCFe is 9.49 + 5.70 + 3.80 = 18.99, leaving
    // 11.01 change from 30.00.
    EXPECT_EQ(textos(doc, "ICMSTot/vProd"), V{"20.67"});
    EXPECT_EQ(textos(doc, "ICMSTot/vDesc"), V{"0.67"});
    EXPECT_EQ(textos(doc, "ICMSTot/vPIS"), V{"0.37"});
    EXPECT_EQ(textos(doc, "ISSQNtot/vISS"), V{"0.19"});
    EXPECT_EQ(textos(doc, "total/vCFe"), V{"18.99"});
    EXPECT_EQ(textos(doc, "pgto/vTroco"), V{"11.01"});
    V ordem; // the second item's prod
    // infCFe's children are ide, emit, dest, det 1 and det 2, so index 4 is the second item; its
    // first child is prod.
    xmlNode *det2 = xmlutil::filhosElementos(doc.primeiro("//CFe/infCFe"))[4];
    for (xmlNode *n : xmlutil::filhosElementos(xmlutil::filhosElementos(det2)[0]))
        ordem.push_back(xmlutil::nomeDe(n));
    EXPECT_EQ(ordem, (V{"cProd", "xProd", "CFOP", "uCom", "qCom", "vUnCom", "vProd", "indRegra", "vDesc",
                        "vItem", "vRatDesc"}));
    V total;
    for (xmlNode *n : xmlutil::filhosElementos(doc.primeiro("//CFe/infCFe/total")))
        total.push_back(xmlutil::nomeDe(n));
    EXPECT_EQ(total, (V{"ICMSTot", "vCFe", "ISSQNtot", "DescAcrEntr"}));

    // A surcharge is shared out the same way.
    r = campos(chama("EnviarDadosVenda", {CODIGO, venda("<vAcresSubtot>0.10</vAcresSubtot>")}));
    ASSERT_EQ(r.at(1), "06000") << r.at(3);
    EXPECT_EQ(r.at(9), "20.10");
    ASSERT_TRUE(emulador::deBase64(r.at(6), xml));
    doc = xmlutil::Documento::deTextoOuErro(xml);
    // 0.10 splits exactly as 0.05, 0.03 and 0.02, and the total becomes 20.00 + 0.10 = 20.10.
    EXPECT_EQ(textos(doc, "prod/vRatAcr"), (V{"0.05", "0.03", "0.02"}));
}

TEST_F(Emulador, UltimaSessaoFiscalResponde) {
    ativaEAssocia();
    // No fiscal call yet: 11003.
    EXPECT_EQ(codigo(chama("ConsultarUltimaSessaoFiscal", {CODIGO})), "11003");
    const std::string venda = chama("EnviarDadosVenda", {CODIGO, cfe(CNPJ_SW, ASSINATURA, CNPJ_CONTRIB)});
    ASSERT_EQ(codigo(venda), "06000");
    chama("ConsultarStatusOperacional", {CODIGO});
    // ConsultarStatusOperacional comes between, yet the sale's reply is still the one returned,
    // unchanged.
    EXPECT_EQ(chama("ConsultarUltimaSessaoFiscal", {CODIGO}), venda);
    // It outlives the last 100 sessions.
    for (int i = 0; i < 101; ++i)
        chama("ConsultarSAT");
    // The first six characters of the reply are its session number. After 101 more sessions it is
    // no longer kept for ConsultarNumeroSessao.
    EXPECT_EQ(codigo(chama("ConsultarNumeroSessao", {CODIGO}, {std::stoi(venda.substr(0, 6))})), "11003");
    EXPECT_EQ(chama("ConsultarUltimaSessaoFiscal", {CODIGO}), venda);
    // A refused sale is a fiscal session too.
    const std::string recusada = chama("EnviarDadosVenda", {CODIGO, cfe(CNPJ_SW, "outra", CNPJ_CONTRIB)});
    EXPECT_EQ(campos(recusada).at(2), "1455");
    EXPECT_EQ(chama("ConsultarUltimaSessaoFiscal", {CODIGO}), recusada);
    EXPECT_EQ(codigo(chama("ConsultarUltimaSessaoFiscal", {"errado123"})), "11001");
}

TEST_F(Emulador, RedesAceitasAparecemNoStatus) {
    ativaEAssocia();
    const std::string decl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    auto config = [&](const std::string &corpo) { return decl + "<config>" + corpo + "</config>"; };
    const std::string fixo =
        config("<tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan><lanIP>192.168.0.50</lanIP>"
               "<lanMask>255.255.255.0</lanMask><lanGW>192.168.0.1</lanGW><lanDNS1>8.8.8.8"
               "</lanDNS1><lanDNS2></lanDNS2><proxy>0</proxy><prioridade>0</prioridade>");
    const std::string celular = config("<tipoInter>GPR1</tipoInter><tipoLan>DHCP</tipoLan><proxy>0</proxy>"
                                       "<prioridade>1</prioridade><usuario>kyzo</usuario><senha>kyzo</senha>"
                                       "<phone>*99#</phone><APN>zap.vivo.com.br</APN>");
    // The status escapes quotes as backslash and quote; removing each backslash makes
    // configurations comparable with what was sent.
    auto status = [&] {
        auto c = campos(chama("ConsultarStatusOperacionalMFE", {CODIGO}));
        for (std::string &x : c) // the device escapes quotes in the configurations
            for (size_t p = 0; (p = x.find("\\\"", p)) != std::string::npos;)
                x.erase(p, 1);
        return c;
    };
    using V = std::vector<std::string>;

    ASSERT_EQ(
        codigo(chama("ConfigurarInterfaceDeRede",
                     {CODIGO, config("<tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan><proxy>2</proxy>")})),
        "12000");
    auto s = status();
    EXPECT_EQ(
        V(s.begin() + 33, s.begin() + 37),
        (V{config("<tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan><proxy>2</proxy>"), "NA", "NA", "NA"}));
    // A DHCP network shows its lease in fields 6 and 7.
    EXPECT_EQ(V(s.begin() + 6, s.begin() + 8), (V{"DHCP", "010.000.000.108"})) << "a DHCP lease";

    // Four slots separated by "|", fields 33 to 36 of the status; empty slots show "NA".
    ASSERT_EQ(codigo(chama("ConfigurarInterfaceDeRedeMFE", {CODIGO, fixo + "|" + celular + "||"})), "12000");
    s = status();
    // The device keeps its passwords: the status shows them masked.
    std::string celularMostrado = celular;
    // 11 is the length of "<senha>kyzo", replaced by the masked form.
    celularMostrado.replace(celularMostrado.find("<senha>kyzo"), 11, "<senha>********");
    EXPECT_EQ(V(s.begin() + 33, s.begin() + 37), (V{fixo, celularMostrado, "NA", "NA"}));
    EXPECT_EQ(s[6], "IPFIX");
    // Fixed addresses show each octet as three digits ("0.50" becomes "000.050"), followed by the
    // MAC, mask, gateway, DNS1 and an empty DNS2.
    EXPECT_EQ(V(s.begin() + 7, s.begin() + 13), (V{"192.168.000.050", "00:1a:2b:3c:4d:5e", "255.255.255.000",
                                                   "192.168.000.001", "008.008.008.008", ""}));
    // Field 32 is the type of the network with prioridade 0: swapping priorities moves it from
    // ETHE to GPR1.
    EXPECT_EQ(s[32], "ETHE");
    // The cellular network first.
    std::string primeiroCelular = celular, depoisFixo = fixo;
    // 13 is the length of "<prioridade>1" and of "<prioridade>0".
    primeiroCelular.replace(primeiroCelular.find("<prioridade>1"), 13, "<prioridade>0");
    depoisFixo.replace(depoisFixo.find("<prioridade>0"), 13, "<prioridade>1");
    ASSERT_EQ(
        codigo(chama("ConfigurarInterfaceDeRedeMFE", {CODIGO, depoisFixo + "|" + primeiroCelular + "||"})),
        "12000");
    EXPECT_EQ(status()[32], "GPR1");

    // What a device refuses, each keeping the configuration it had.
    const std::string dhcp = "<tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan>";
    // Blank, padded or out-of-range addresses, an unknown LAN type, proxy settings out of range or
    // without an address, an unsupported security type, and text that is not a config. For the MFE
    // entry: blank APN, an empty first slot, and five slots. Each refusal needs a message of more
    // than 40 characters.
    const struct {
        bool mfe;
        std::string dados;
    } recusados[] = {
        {false,
         config("<tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan><lanIP></lanIP><lanMask></lanMask>")},
        {false, config("<tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan><lanIP> 192.168.0.5</lanIP>"
                       "<lanMask>255.255.255.0</lanMask>")},
        {false, config("<tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan><lanIP>300.1.1.1</lanIP>"
                       "<lanMask>255.255.255.0</lanMask>")},
        {false, config("<tipoInter>ETHE</tipoInter><tipoLan>IP FIXO</tipoLan>")},
        {false, config(dhcp + "<proxy>-1</proxy>")},
        {false,
         config(dhcp + "<proxy>1</proxy><proxy_ip>10.0.0.9</proxy_ip><proxy_porta>70000</proxy_porta>")},
        {false, config(dhcp + "<proxy>1</proxy><proxy_ip></proxy_ip><proxy_porta>3128</proxy_porta>")},
        {false, config("<tipoInter>WIFI</tipoInter><tipoLan>DHCP</tipoLan><seg>WPA3</seg>")},
        {false, "<rede/>"},
        {false, "não é XML"},
        {true, config("<tipoInter>GPR1</tipoInter><tipoLan>DHCP</tipoLan><APN> </APN>") + "|||"},
        {true, "|" + config(dhcp) + "||"},
        {true, config(dhcp) + "||||"},
    };
    for (const auto &r : recusados) {
        auto resposta = campos(
            chama(r.mfe ? "ConfigurarInterfaceDeRedeMFE" : "ConfigurarInterfaceDeRede", {CODIGO, r.dados}));
        EXPECT_EQ(resposta.at(1), "12002") << r.dados;
        EXPECT_GT(resposta.at(2).size(), 40u) << "says what is wrong: " << resposta.at(2);
    }
    primeiroCelular.replace(primeiroCelular.find("<senha>kyzo"), 11, "<senha>********");
    // After all the refusals, the second slot still holds the last accepted configuration, masked.
    EXPECT_EQ(status()[34], primeiroCelular);

    // The Wi-Fi key and the proxy password are masked too.
    ASSERT_EQ(
        codigo(chama("ConfigurarInterfaceDeRede",
                     {CODIGO, config("<tipoInter>WIFI</tipoInter><SSID>loja</SSID><seg>WPA-PERSONAL</seg>"
                                     "<codigo>chave-wifi</codigo><tipoLan>DHCP</tipoLan><proxy>1</proxy>"
                                     "<proxy_ip>10.0.0.9</proxy_ip><proxy_porta>3128</proxy_porta>"
                                     "<proxy_user>u</proxy_user><proxy_senha>p</proxy_senha>"
                                     "<senha></senha>")})),
        "12000");
    EXPECT_EQ(
        status()[33],
        config("<tipoInter>WIFI</tipoInter><SSID>loja</SSID><seg>WPA-PERSONAL</seg><codigo>********</codigo>"
               "<tipoLan>DHCP</tipoLan><proxy>1</proxy><proxy_ip>10.0.0.9</proxy_ip><proxy_porta>3128"
               "</proxy_porta><proxy_user>u</proxy_user><proxy_senha>********</proxy_senha><senha></senha>"));
}

TEST_F(Emulador, CodigoDeAtivacaoTrocadoPeloAtualOuPeloDeEmergencia) {
    ativaEAssocia();
    // Cases run in order on one device. Option 1 needs the current code, option 2 the emergency
    // code, and option 3 is refused. So is a short code or a confirmation that differs (18099).
    // Once CODIGO is changed to novo12345 it fails (18001), and the emergency code then sets
    // outro1234.
    const struct {
        std::string codigo;
        int opcao;
        std::string novo, confirmacao, esperado;
    } casos[] = {
        {"EMERGENCIA123", 1, "novo12345", "novo12345", "18001"}, // with opcao 1 the code is the current one
        {"errado123", 2, "novo12345", "novo12345", "18002"},
        {CODIGO, 3, "novo12345", "novo12345", "18099"},
        {CODIGO, 1, "novo12345", "outro1234", "18099"},
        {CODIGO, 1, "curto", "curto", "18099"},
        {CODIGO, 1, "novo12345", "novo12345", "18000"},
        {CODIGO, 1, "outro1234", "outro1234", "18001"},
        {"EMERGENCIA123", 2, "outro1234", "outro1234", "18000"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(codigo(chama("TrocarCodigoDeAtivacao", {c.codigo, c.novo, c.confirmacao}, {c.opcao})),
                  c.esperado)
            << c.codigo << " opcao " << c.opcao;
    // Only the last code is current: novo12345 gets 10001 and outro1234 10000.
    EXPECT_EQ(codigo(chama("ConsultarStatusOperacional", {"novo12345"})), "10001");
    EXPECT_EQ(codigo(chama("ConsultarStatusOperacional", {"outro1234"})), "10000");
    // Blocked by the taxpayer: the status says so and sales are refused until unblocked.
    EXPECT_EQ(codigo(chama("BloquearSAT", {"outro1234"})), "16000");
    // Status field 27 is 2 while blocked by the taxpayer and 0 after unblocking. A second unblock
    // is refused with 17099.
    EXPECT_EQ(campos(chama("ConsultarStatusOperacional", {"outro1234"})).at(27), "2");
    EXPECT_EQ(
        campos(chama("CancelarUltimaVenda", {"outro1234", "CFe" + std::string(44, '1'), "<CFeCanc/>"})).at(1),
        "07003");
    EXPECT_EQ(codigo(chama("DesbloquearSAT", {"outro1234"})), "17000");
    EXPECT_EQ(codigo(chama("DesbloquearSAT", {"outro1234"})), "17099");
    EXPECT_EQ(campos(chama("ConsultarStatusOperacional", {"outro1234"})).at(27), "0");
}
