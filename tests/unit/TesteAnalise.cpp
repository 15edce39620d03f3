// The checks behind "Analisar": the shared rules and each page's list, in order, with its exact lines.
#include "comum/Impressao.h"
#include "logic/Analise.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Analise;

namespace {
// A default-constructed string, passed wherever a test needs an empty activation code, CNPJ or
// session.
const QString Vazio;
const QString Codigo8 = QStringLiteral("12345678");
// An empty activation code gets this line and then TamAtiv, because the null check and the length
// check are made apart.
const QString NuloAtiv = QStringLiteral("Código de ativação não pode ser nulo");
const QString TamAtiv = QStringLiteral("Código de ativação deve ter entre 8 e 32 caracteres");
} // namespace

// isCNPJ accepts only 14 characters, all ASCII digits, whose two check digits match. A
// repeated-digit string is refused even when its check digits agree. Nothing is trimmed, so a
// blank at either end fails like a letter does.
TEST(Analise, CNPJ) {
    const struct {
        const char *valor;
        bool ok;
    } casos[] = {
        {"11222333000181", true},
        {"47115926000196", true},
        {"11222333000182", false}, // last digit wrong
        {"11222333000191", false},
        {"00000000000000", false}, // check digits would match, but repeated
        {"99999999999999", false},
        {"1122233300018", false},
        {"112223330001811", false}, // partial, too long
        {"", false},
        {"1122233300018a", false},
        {"a1222333000181", false},
        {" 1222333000181", false},
        {"1122233300018 ", false},
    };
    // Each case is converted with fromLatin1 and its text is streamed, so a failure names the
    // input that broke.
    for (const auto &c : casos)
        EXPECT_EQ(isCNPJ(QString::fromLatin1(c.valor)), c.ok) << c.valor;
}

TEST(Analise, FormaDoEnderecoERede) {
    const struct {
        const char *valor;
        bool forma, privado;
    } casos[] = {
        {"192.168.001.001", true, true},
        {"192.168.1.1", false, true},
        {"300.168.001.001", false, false},
        {"192.168.001.00a", false, true},
        {"192x168x001x001", false, false},
        {"010.000.000.001", true, true},
        {"172.200.000.001", true, true},
        {"011.000.000.001", true, false},
        {"169.254.000.001", true, false},
        {"10.0.0.1", false, false},
        {"-01.168.001.001", true, false},
        {" 12.168.001.001", true, false},
        {"255.255.255.255", true, false},
        {"256.000.000.000", false, false},
        {"", false, false},
        {"$FF.000.000.000", true, false},
    };
    for (const auto &c : casos) {
        // Only zero counts as well formed here, whatever nonzero code is returned.
        EXPECT_EQ(TesteIPs(QString::fromLatin1(c.valor)) == 0, c.forma) << c.valor;
        EXPECT_EQ(rfc1918(QString::fromLatin1(c.valor)), c.privado) << c.valor;
    }
    // The codes seen: 1 for the too-short "1.1", 2 for a group above 255, 3 for a group that is
    // not a number.
    EXPECT_EQ(TesteIPs(QStringLiteral("1.1")), 1);
    EXPECT_EQ(TesteIPs(QStringLiteral("300.000.000.000")), 2);
    EXPECT_EQ(TesteIPs(QStringLiteral("1a1.000.000.000")), 3);
    // The wrong separators give some nonzero code, but the test does not pin which one.
    EXPECT_NE(TesteIPs(QStringLiteral("192x168x001x001")), 0);
}

// A port that reads as a number is refused only at 0 (also written "000") or above 99999,
// including the hex form "$186A0". A text that does not convert passes, and so do blanks, a
// negative value and an empty field.
TEST(Analise, PortaDoProxy) {
    for (const char *ok : {"8080", "99999", "1", "abc", "", " 80", "-5", "$FFFF"})
        EXPECT_TRUE(portaProxyValida(QString::fromLatin1(ok))) << ok;
    for (const char *ruim : {"0", "100000", "$186A0", "000"})
        EXPECT_FALSE(portaProxyValida(QString::fromLatin1(ruim))) << ruim;
}

// The length must be 8 to 32 characters, both ends included, counted on the raw text.
TEST(Analise, CodigoDeAtivacao) {
    EXPECT_EQ(soCodigo(Vazio), (QStringList{NuloAtiv, TamAtiv}));
    EXPECT_EQ(soCodigo(QString(7, u'a')), QStringList{TamAtiv});
    EXPECT_EQ(soCodigo(QString(33, u'a')), QStringList{TamAtiv});
    EXPECT_EQ(soCodigo(QString(8, u'a')), QStringList{});
    EXPECT_EQ(soCodigo(QString(32, u'a')), QStringList{});
    EXPECT_EQ(soCodigo(QStringLiteral("        ")), QStringList{}); // blanks count, nothing is trimmed
}

// The Rede fields in order: mode (0 is DHCP), IP, mask, gateway, DNS 1, DNS 2. Proxy is mode, IP
// and port.
TEST(Analise, RedeDaPagina1) {
    const QString formatoIP = QStringLiteral("IP não atende ao formato \"nnn.nnn.nnn.nnn\"");
    const QString rfcIP =
        QStringLiteral("IP não atende a rfc1918 (010.xxx.xxx.xxx, 172.xxx.xxx.xxx, 192.168.xxx.xxx)");
    const Rede boa{1,
                   QStringLiteral("192.168.001.010"),
                   QStringLiteral("255.255.255.000"),
                   QStringLiteral("192.168.001.001"),
                   QStringLiteral("008.008.008.008"),
                   {}};
    // An empty DNS field is skipped, so boa passes with no secondary DNS.
    EXPECT_EQ(configurarInterfaceDeRede(Codigo8, boa, {}), QStringList{});
    // DHCP: no address message at all, whatever the fields hold.
    EXPECT_EQ(
        configurarInterfaceDeRede(Codigo8, {0, QStringLiteral("x"), {}, {}, QStringLiteral("y"), {}}, {}),
        QStringList{});
    // Each DNS field is judged empty or not on itself.
    Rede dns = boa;
    // A short-form DNS is checked for shape only; no rfc1918 line follows it.
    dns.dns1 = QStringLiteral("8.8.8.8");
    EXPECT_EQ(configurarInterfaceDeRede(Codigo8, dns, {}),
              QStringList{QStringLiteral("DNS Primário não atende ao formato \"nnn.nnn.nnn.nnn\"")});
    dns.dns1.clear();
    dns.dns2 = QStringLiteral("8.8.4.4");
    EXPECT_EQ(configurarInterfaceDeRede(Codigo8, dns, {}),
              QStringList{QStringLiteral("DNS Secundário não atende ao formato \"nnn.nnn.nnn.nnn\"")});
    // Everything wrong: every line, in table order.
    const Rede ruim{1,
                    QStringLiteral("8.8.8.8"),
                    QStringLiteral("x"),
                    QStringLiteral("011.000.000.001"),
                    QStringLiteral("1"),
                    QStringLiteral("2")};
    // The expected order is the code lines, then the IP shape line and the IP rfc1918 line, mask,
    // gateway, both DNS fields, proxy IP and proxy port. Here the IP fails both checks, while the
    // gateway is well formed and fails only rfc1918.
    EXPECT_EQ(configurarInterfaceDeRede(Vazio, ruim, {1, QStringLiteral("proxy"), QStringLiteral("0")}),
              (QStringList{NuloAtiv, TamAtiv, formatoIP, rfcIP,
                           QStringLiteral("Mascara de Rede não atende ao formato \"nnn.nnn.nnn.nnn\""),
                           QStringLiteral("Gateway não atende a rfc1918 (010.xxx.xxx.xxx, 172.xxx.xxx.xxx, "
                                          "192.168.xxx.xxx)"),
                           QStringLiteral("DNS Primário não atende ao formato \"nnn.nnn.nnn.nnn\""),
                           QStringLiteral("DNS Secundário não atende ao formato \"nnn.nnn.nnn.nnn\""),
                           QStringLiteral("IP do Proxy não atende ao formato \"nnn.nnn.nnn.nnn\""),
                           QStringLiteral("Porta do Proxy não é válida")}));
    // Only "COM CONFIGURAÇÃO" (position 1) checks the proxy; a port that is not a number passes.
    EXPECT_EQ(configurarInterfaceDeRede(Codigo8, {}, {2, QStringLiteral("x"), QStringLiteral("0")}),
              QStringList{});
    // Mode 1 with a private proxy IP passes even though "abc" is not a port number.
    EXPECT_EQ(
        configurarInterfaceDeRede(Codigo8, {}, {1, QStringLiteral("010.000.000.001"), QStringLiteral("abc")}),
        QStringList{});
}

// Each network gives seven lines in a row, ETHERNET at 0–6 and 3G/GPRS at 7–13, with the gateway's
// shape and rfc1918 lines next to each other (3/4, 10/11). The proxies come last, each one's IP
// and then port: ETHERNET at 14–15, 3G/GPRS at 16–17. Dropping the first network and its proxy
// leaves 7 + 2 = 9 lines.
TEST(Analise, RedesDaPagina16) {
    const Rede ruim{1,
                    QStringLiteral("1"),
                    QStringLiteral("1"),
                    QStringLiteral("1"),
                    QStringLiteral("1"),
                    QStringLiteral("1")};
    // "100000" is above 99999, so each proxy adds a port line as well as an IP line.
    const Proxy proxyRuim{1, QStringLiteral("1"), QStringLiteral("100000")};
    const QStringList l = configurarInterfaceDeRedeMFE(Codigo8, ruim, ruim, proxyRuim, proxyRuim);
    ASSERT_EQ(l.size(), 18); // rows 2 to 19
    EXPECT_EQ(l.at(0), QStringLiteral("IP da rede ETHERNET não atende ao formato \"nnn.nnn.nnn.nnn\""));
    EXPECT_EQ(l.at(3), QStringLiteral("Gateway da rede ETHERNET não atende ao formato \"nnn.nnn.nnn.nnn\""));
    EXPECT_EQ(l.at(7), QStringLiteral("IP da rede 3G/GPRS não atende ao formato \"nnn.nnn.nnn.nnn\""));
    EXPECT_EQ(l.at(11), QStringLiteral("Gateway da rede 3G/GPRS não atende a rfc1918 (010.xxx.xxx.xxx, "
                                       "172.xxx.xxx.xxx, 192.168.xxx.xxx)"));
    EXPECT_EQ(l.at(13),
              QStringLiteral("DNS Secundário da rede 3G/GPRS não atende ao formato \"nnn.nnn.nnn.nnn\""));
    EXPECT_EQ(l.at(14),
              QStringLiteral("IP do Proxy da rede ETHERNET não atende ao formato \"nnn.nnn.nnn.nnn\""));
    EXPECT_EQ(l.at(15), QStringLiteral("Porta do Proxy da rede ETHERNET não é válida"));
    EXPECT_EQ(l.at(17), QStringLiteral("Porta do Proxy da rede 3G/GPRS não é válida"));
    // The second network at DHCP and without proxy, as the page keeps it.
    EXPECT_EQ(configurarInterfaceDeRedeMFE(Codigo8, {}, ruim, {}, proxyRuim).size(), 9);
}

TEST(Analise, AtivacaoEAssinatura) {
    const QString cnpj = QStringLiteral("11222333000181");
    // A UF position of 5 is accepted, and -1 means no UF was chosen.
    EXPECT_EQ(ativarSAT(Codigo8, cnpj, 5), QStringList{});
    EXPECT_EQ(ativarSAT(Vazio, QStringLiteral("1122233300"), -1),
              (QStringList{NuloAtiv, TamAtiv, QStringLiteral("CNPJ do Contribuinte inválido."),
                           QStringLiteral("Uma UF deve ser selecionada.")}));

    // 344 characters is the largest signature accepted.
    const QString assinatura(344, u'A');
    EXPECT_EQ(associarAssinatura(Codigo8, cnpj, cnpj, assinatura), QStringList{});
    // Messages come in argument order. The empty Software House CNPJ is reported as invalid, not
    // as null.
    EXPECT_EQ(associarAssinatura(Codigo8, QStringLiteral("11222333000182"), Vazio, assinatura + u'A'),
              (QStringList{QStringLiteral("CNPJ do Contribuinte inválido."),
                           QStringLiteral("CNPJ da Software House inválido."),
                           QStringLiteral("Assinatura não pode ter mais de 344 caracteres.")}));
    // Blankness is judged after dropping spaces and line breaks, while length (below) counts them.
    EXPECT_EQ(associarAssinatura(Codigo8, cnpj, cnpj, QStringLiteral("  \r\n  ")),
              QStringList{QStringLiteral("Assinatura não pode estar em branco.")});
    // Line breaks count: 343 characters and one CR LF are 345.
    EXPECT_EQ(associarAssinatura(Codigo8, cnpj, cnpj, QString(343, u'A').insert(100, QStringLiteral("\r\n"))),
              QStringList{QStringLiteral("Assinatura não pode ter mais de 344 caracteres.")});
}

// The arguments are the emergency flag, current code, new code and retyped new code. They are
// compared case-sensitively.
TEST(Analise, TrocaDeCodigo) {
    EXPECT_EQ(trocarCodigoDeAtivacao(false, Codigo8, QStringLiteral("abcdefgh"), QStringLiteral("abcdefgh")),
              QStringList{});
    EXPECT_EQ(trocarCodigoDeAtivacao(false, Codigo8, QStringLiteral("abcdefgh"), QStringLiteral("ABCDEFGH")),
              QStringList{QStringLiteral("Novo código e Novo código redigitado não coincidem")});
    // With the flag set, the first code is reported as the emergency code. Each empty code gets
    // both its null and length lines, and the retyped Codigo8 adds none.
    EXPECT_EQ(trocarCodigoDeAtivacao(true, Vazio, Vazio, Codigo8),
              (QStringList{QStringLiteral("Código de emergência não pode ser nulo"),
                           QStringLiteral("Código de emergência deve ter entre 8 e 32 caracteres"),
                           QStringLiteral("Novo código de ativação não pode ser nulo"),
                           QStringLiteral("Novo código de ativação deve ter entre 8 e 32 caracteres"),
                           QStringLiteral("Novo código e Novo código redigitado não coincidem")}));
    // A non-empty short code gets only its length line, labelled by role.
    EXPECT_EQ(
        trocarCodigoDeAtivacao(false, QStringLiteral("1"), Codigo8, QStringLiteral("1")),
        (QStringList{QStringLiteral("Código de ativação atual deve ter entre 8 e 32 caracteres"),
                     QStringLiteral("Novo código de ativação redigitado deve ter entre 8 e 32 caracteres"),
                     QStringLiteral("Novo código e Novo código redigitado não coincidem")}));
}

TEST(Analise, ArquivosDeVendaECancelamento) {
    QTemporaryDir pasta;
    const QString cfe = pasta.filePath(QStringLiteral("venda.xml"));
    // An empty file is enough; only being an existing file is checked.
    QFile(cfe).open(QIODevice::WriteOnly);
    EXPECT_EQ(enviarDadosVenda(Codigo8, cfe), QStringList{});
    const QStringList cfeRuim{QStringLiteral("Arquivo CFe inválido.")};
    EXPECT_EQ(enviarDadosVenda(Codigo8, cfe + u' '), cfeRuim);   // untrimmed
    EXPECT_EQ(enviarDadosVenda(Codigo8, pasta.path()), cfeRuim); // a folder is not a file
    EXPECT_EQ(enviarDadosVenda(Codigo8, Vazio), cfeRuim);

    const QStringList cancRuim{QStringLiteral("Arquivo CFeCanc inválido.")};
    // Not ticked: the named file is the CFeCanc, and the document to send must be there.
    EXPECT_EQ(cancelarUltimaVenda(Codigo8, false, cfe, pasta.path(), false), QStringList{});
    EXPECT_EQ(cancelarUltimaVenda(Codigo8, false, cfe, pasta.path(), true), cancRuim);
    // Ticked: the CFeCanc generated into Temp for the emitted CF-e named (trimmed, by its name part).
    EXPECT_EQ(cancelarUltimaVenda(Codigo8, true, cfe, pasta.path(), false), cancRuim);
    QDir(pasta.path()).mkdir(QStringLiteral("Temp"));
    QFile(pasta.filePath(QStringLiteral("Temp/Canc_venda.xml"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(
        cancelarUltimaVenda(Codigo8, true, QStringLiteral(" /outra/pasta/venda.xml "), pasta.path(), false),
        QStringList{});
    // Even with the Temp file present, a true last argument still refuses.
    EXPECT_EQ(cancelarUltimaVenda(Codigo8, true, cfe, pasta.path(), true), cancRuim);
}

// The arguments are the session, then the activation code.
TEST(Analise, SessaoAConsultar) {
    const QString nula = QStringLiteral("Sessão a Consultar não pode ser nula");
    const QString numerica = QStringLiteral("Sessão a Consultar deve ser númerico");
    EXPECT_EQ(consultarNumeroSessao(QStringLiteral(" 12 "), Codigo8), QStringList{});
    EXPECT_EQ(consultarNumeroSessao(QStringLiteral("12a"), Codigo8), QStringList{numerica});
    // Blanks are not null; the number is read after trimming, so " 12 " passes.
    EXPECT_EQ(consultarNumeroSessao(QStringLiteral("   "), Codigo8), QStringList{numerica});
    // An empty session gets only the null line, then the code lines follow.
    EXPECT_EQ(consultarNumeroSessao(Vazio, Vazio), (QStringList{nula, NuloAtiv, TamAtiv}));
}
