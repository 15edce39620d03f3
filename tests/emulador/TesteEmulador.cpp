// The emulated device through the driver library's C entries, loaded with dlopen as a console does.
#include "Armazem.h"
#include "Dispositivo.h"
#include "XmlDoc.h"

#include <libxml/parser.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;
using emulador::base64;

namespace {

std::vector<std::string> campos(const std::string &r) {
    std::vector<std::string> v;
    size_t p = 0;
    for (;;) {
        size_t f = r.find('|', p);
        v.push_back(r.substr(p, f == std::string::npos ? std::string::npos : f - p));
        if (f == std::string::npos)
            break;
        p = f + 1;
    }
    return v;
}

const std::string CNPJ_CONTRIB = emulador::cnpjComDigitos("112223330001");
const std::string CNPJ_SW = emulador::cnpjComDigitos("167161140001");
const std::string ASSINATURA = base64(std::string(256, '\x5a'));
const std::string CODIGO = "senha1234";

std::string cfe(const std::string &cnpjSw, const std::string &sign, const std::string &emit, int itens = 2,
                const std::string &pago = "100.00", const std::string &versao = "0.07") {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe versaoDadosEnt=\"" << versao
      << "\"><ide><CNPJ>" << cnpjSw << "</CNPJ><signAC>" << sign
      << "</signAC><numeroCaixa>001</numeroCaixa></ide><emit><CNPJ>" << emit
      << "</CNPJ><IE>111111111111</IE><indRatISSQN>N</indRatISSQN></emit><dest><CPF>11144477735</CPF></dest>";
    for (int i = 1; i <= itens; ++i)
        o << "<det nItem=\"" << i << "\"><prod><cProd>" << i << "</cProd><xProd>Caf\xC3\xA9 " << i
          << "</xProd><CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>1.255</vUnCom><indRegra>A</"
             "indRegra>"
             "</prod><imposto><ICMS><ICMS00><Orig>0</Orig><CST>00</CST><pICMS>18.00</pICMS></ICMS00></ICMS></"
             "imposto>"
             "</det>";
    o << "<total/><pgto><MP><cMP>01</cMP><vMP>" << pago << "</vMP></MP></pgto></infCFe></CFe>";
    return o.str();
}

class Driver {
public:
    Driver() { h_ = dlopen(QV_DRIVER_EMULADO, RTLD_NOW | RTLD_LOCAL); }
    ~Driver() {} // stays loaded, as a console keeps it
    template <typename F> F f(const char *nome) { return reinterpret_cast<F>(dlsym(h_, nome)); }
    void *h_;
};

Driver &driver() {
    static Driver d;
    return d;
}

// A device of its own for each test.
class Emulador : public ::testing::Test {
protected:
    void SetUp() override {
        pasta = fs::temp_directory_path() / ("mfe-teste-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        setenv("MFE_EMULADOR_DIR", pasta.c_str(), 1);
        ASSERT_NE(driver().h_, nullptr) << dlerror();
    }
    void TearDown() override {
        unsetenv("MFE_EMULADOR_DIR");
        fs::remove_all(pasta);
    }
    void ajustes(const std::string &ini) { std::ofstream(pasta / "mfe-emulador.ini") << ini; }

    int ns = 100;
    std::string chama(const std::string &op, std::vector<std::string> a = {}, std::vector<int> n = {}) {
        auto &d = driver();
        ++ns;
        using T = char *;
        auto c = [&](size_t i) { return a.size() > i ? const_cast<char *>(a[i].c_str()) : nullptr; };
        if (op == "ConsultarSAT")
            return d.f<T (*)(int)>("ConsultarSAT")(ns);
        if (op == "AtivarSAT")
            return d.f<T (*)(int, int, char *, char *, int)>("AtivarSAT")(ns, n.at(0), c(0), c(1), n.at(1));
        if (op == "AssociarAssinatura" || op == "CancelarUltimaVenda")
            return d.f<T (*)(int, char *, char *, char *)>(op.c_str())(ns, c(0), c(1), c(2));
        if (op == "TesteFimAFim" || op == "EnviarDadosVenda" || op == "ConfigurarInterfaceDeRede" ||
            op == "ConfigurarInterfaceDeRedeMFE" || op == "ComunicarCertificadoICPBRASIL")
            return d.f<T (*)(int, char *, char *)>(op.c_str())(ns, c(0), c(1));
        if (op == "ConsultarNumeroSessao")
            return d.f<T (*)(int, char *, int)>(op.c_str())(ns, c(0), n.at(0));
        if (op == "TrocarCodigoDeAtivacao")
            return d.f<T (*)(int, char *, int, char *, char *)>(op.c_str())(ns, c(0), n.at(0), c(1), c(2));
        return d.f<T (*)(int, char *)>(op.c_str())(ns, c(0));
    }
    std::string codigo(const std::string &r) { return campos(r).at(1); }
    void ativaEAssocia() {
        ASSERT_EQ(codigo(chama("AtivarSAT", {CODIGO, CNPJ_CONTRIB}, {1, 23})), "04000");
        ASSERT_EQ(codigo(chama("AssociarAssinatura", {CODIGO, CNPJ_SW + CNPJ_CONTRIB, ASSINATURA})), "13000");
    }
    fs::path pasta;
};

// The emitted document: well-formed, its Id carries a key with a right check digit.
std::string confereCFe(const std::string &b64, const char *raiz) {
    std::string xml;
    EXPECT_TRUE(emulador::deBase64(b64, xml));
    auto doc = xmlutil::Documento::deTextoOuErro(xml);
    EXPECT_EQ(xmlutil::nomeDe(doc.raiz()), raiz);
    auto id = doc.atributo(doc.primeiro(std::string("//") + raiz + "/infCFe"), "Id");
    EXPECT_TRUE(id.has_value());
    std::string chave = id->substr(3);
    EXPECT_EQ(id->substr(0, 3), "CFe");
    EXPECT_EQ(chave.size(), 44u);
    EXPECT_EQ(chave.back() - '0', emulador::digitoChave(chave.substr(0, 43)));
    return *id;
}

std::string fixture(const std::string &nome) {
    std::ifstream f(std::string(QV_FIXTURES "/") + nome, std::ios::binary);
    std::ostringstream o;
    o << f.rdbuf();
    return o.str();
}

// Waits for a condition, at most 'segundos'.
template <typename F> bool espera(F condicao, int segundos = 20) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    while (!condicao()) {
        if (std::chrono::steady_clock::now() > fim)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

long picoDeMemoriaKB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

TEST_F(Emulador, VidaCompletaDoEquipamento) {
    EXPECT_EQ(chama("ConsultarSAT"), "000101|08000|SAT em operação||");
    const int sessaoConsulta = ns;
    struct Passo {
        std::string op;
        std::vector<std::string> a;
        std::vector<int> n;
        std::string esperado;
    };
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
    ASSERT_EQ(teste.size(), 9u);
    EXPECT_EQ(teste[1], "09000");
    EXPECT_EQ(confereCFe(teste[5], "CFe"), teste[8]);

    auto venda = campos(chama("EnviarDadosVenda", {CODIGO, cfe(CNPJ_SW, ASSINATURA, CNPJ_CONTRIB)}));
    ASSERT_EQ(venda.size(), 12u);
    EXPECT_EQ(venda[1], "06000");
    const std::string id = confereCFe(venda[6], "CFe");
    EXPECT_EQ(venda[8], id);
    EXPECT_EQ(venda[9], "5.02"); // 2 items of 2 x 1.255 = 2.51 each
    EXPECT_EQ(venda[10], "11144477735");
    EXPECT_EQ(venda[11].size(), 344u);
    EXPECT_EQ(venda[7].size(), 14u);
    {
        std::string xml;
        emulador::deBase64(venda[6], xml);
        auto doc = xmlutil::Documento::deTextoOuErro(xml);
        EXPECT_EQ(doc.texto(doc.primeiro("//CFe/infCFe/total/vCFe")), "5.02");
        EXPECT_EQ(doc.texto(doc.primeiro("//CFe/infCFe/pgto/vTroco")), "94.98");
        EXPECT_EQ(doc.texto(doc.primeiro("//CFe/infCFe/det/prod/vProd")), "2.51");
        EXPECT_EQ(doc.texto(doc.primeiro("//CFe/infCFe/ide/cUF")), "23");
    }

    auto st = campos(chama("ConsultarStatusOperacional", {CODIGO}));
    ASSERT_EQ(st.size(), 28u);
    EXPECT_EQ(st[1], "10000");
    EXPECT_EQ(st[20], id.substr(3));
    EXPECT_EQ(st[27], "0");
    auto mfe = campos(chama("ConsultarStatusOperacionalMFE", {CODIGO}));
    ASSERT_EQ(mfe.size(), 59u); // 58 fields and the closing "|"
    EXPECT_EQ(mfe[58], "");
    EXPECT_EQ(mfe[29], "23");
    EXPECT_EQ(mfe[33], "NA");

    const std::string canc = "<CFeCanc><infCFe chCanc=\"" + id + "\"><ide><CNPJ>" + CNPJ_SW +
                             "</CNPJ><signAC>" + ASSINATURA +
                             "</signAC><numeroCaixa>001</numeroCaixa></ide><emit/><dest/><total/>"
                             "</infCFe></CFeCanc>";
    auto c = campos(chama("CancelarUltimaVenda", {CODIGO, id, canc}));
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(c[1], "07000");
    EXPECT_EQ(confereCFe(c[6], "CFeCanc"), c[8]);
    EXPECT_NE(c[8], id);
    EXPECT_EQ(campos(chama("CancelarUltimaVenda", {CODIGO, id, canc}))[2], "1218");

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
    std::string grande(1600 * 1024, 'x');
    std::string profundo;
    for (int i = 0; i < 3000; ++i)
        profundo += "<a>";
    const std::string bomba =
        "<?xml version=\"1.0\"?><!DOCTYPE CFe [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;"
        "&a;&a;&a;&a;&a;\">]><CFe>&b;</CFe>";
    struct {
        std::string xml;
        std::string codigo, cccc;
    } casos[] = {
        {"", "06010", "1999"},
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
    std::ofstream(pasta / "mfe-emulador.estado", std::ios::trunc) << "MFE-EMULADOR 1\nuf=abc\nmeio arquivo";
    EXPECT_EQ(codigo(chama("ConsultarStatusOperacional", {CODIGO})), "10099"); // fresh, not activated
    bool aparte = false;
    for (const auto &e : fs::directory_iterator(pasta))
        aparte = aparte || e.path().filename().string().find("mfe-emulador.estado.ilegivel-") == 0;
    EXPECT_TRUE(aparte);
    EXPECT_EQ(codigo(chama("AtivarSAT", {CODIGO, CNPJ_CONTRIB}, {1, 35})), "04000");
}

TEST_F(Emulador, FalhasInjetadas) {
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
    depois.erase("5000");
    EXPECT_EQ(depois, antes);
    EXPECT_FALSE(fs::exists(pasta / "mfe-emulador.estado.tmp4242"));
    EXPECT_TRUE(fs::exists(pasta / "mfe-emulador.estado.ilegivel-1700000000"));
    EXPECT_EQ(codigo(chama("ConsultarNumeroSessao", {CODIGO}, {101})), "04000"); // kept replies still answer
}

TEST_F(Emulador, DocumentoEnormeRecusadoSemSerCopiado) {
    ativaEAssocia();
    std::string enorme = "<CFe>" + std::string(100u * 1024u * 1024u, 'x') + "</CFe>";
    char *doc = enorme.data(), *cod = const_cast<char *>(CODIGO.c_str());
    char chave[] = "CFe11111111111111111111111111111111111111111111";
    using T = char *;
    auto &d = driver();
    const long antes = picoDeMemoriaKB(); // the document itself is already counted
    EXPECT_EQ(codigo(d.f<T (*)(int, char *, char *)>("EnviarDadosVenda")(++ns, cod, doc)), "06005");
    EXPECT_EQ(codigo(d.f<T (*)(int, char *, char *)>("TesteFimAFim")(++ns, cod, doc)), "09099");
    EXPECT_EQ(codigo(d.f<T (*)(int, char *, char *)>("ConfigurarInterfaceDeRede")(++ns, cod, doc)), "12002");
    EXPECT_EQ(codigo(d.f<T (*)(int, char *, char *, char *)>("CancelarUltimaVenda")(++ns, cod, chave, doc)),
              "07007");
    EXPECT_LT(picoDeMemoriaKB() - antes, 40 * 1024) << "KB more at the peak";
}

TEST_F(Emulador, IntegradorLimpaRespostasPelaMetadeERespondeRequisicaoIlegivel) {
    const fs::path raiz = pasta / "Integrador";
    fs::create_directories(raiz / "Input");
    fs::create_directories(raiz / "Output");
    std::ofstream(raiz / "Output" / "ConsultarMFe-1-1.xml.parcial") << "<Integrador><Identificador>";
    std::ofstream(raiz / "Input" / "EnviarDadosVenda12345678.xml") << "<Integrador><Identificador><Valor>1";
    const std::string programa = QV_DIST "/integrador-emulador", pastaRaiz = raiz.string(),
                      dispositivo = pasta.string();
    char *argv[] = {const_cast<char *>(programa.c_str()),    const_cast<char *>("--pasta"),
                    const_cast<char *>(pastaRaiz.c_str()),   const_cast<char *>("--dispositivo"),
                    const_cast<char *>(dispositivo.c_str()), nullptr};
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, programa.c_str(), &acoes, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&acoes);
    fs::path resposta;
    const bool respondeu = espera([&] {
        for (const auto &e : fs::directory_iterator(raiz / "Output"))
            if (e.path().extension() == ".xml")
                resposta = e.path();
        return !resposta.empty();
    });
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(respondeu);
    EXPECT_FALSE(fs::exists(raiz / "Output" / "ConsultarMFe-1-1.xml.parcial"));
    // A request that cannot be read is answered under the identifier its file name carries.
    std::ifstream f(resposta);
    std::ostringstream o;
    o << f.rdbuf();
    auto doc = xmlutil::Documento::deTextoOuErro(o.str());
    EXPECT_EQ(doc.textoPorCaminho({"Integrador", "Identificador", "Valor"}), "12345678");
    EXPECT_NE(doc.textoPorCaminho({"Integrador", "Erro", "Valor"}).find("EnviarDadosVenda12345678.xml"),
              std::string::npos);
}
