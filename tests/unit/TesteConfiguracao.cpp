/*
 * Checks the network-configuration text built from page inputs. dadosRede writes one <config>
 * document for a single network. dadosMFE writes the ETHERNET and 3G/GPRS documents into four
 * '|'-separated slots, and doArquivo loads such text from a file. Analise checks both the raw
 * entries and a finished document. The builders write only the elements the chosen options enable,
 * escape markup, encode line breaks as references and drop characters XML cannot carry. Expected
 * results are whole strings, so element order and the absence of whitespace between elements are
 * part of the test.
 */
#include "comum/Apoio.h"
#include "comum/Impressao.h"
#include "logic/Analise.h"
#include "logic/Configuracao.h"
#include "xmlutil/XmlDoc.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Configuracao;

namespace {
// Declaration every built document starts with; config() appends the root element right after it
// with no line break.
const QString Declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");

QString config(const QString &elementos) {
    return Declaracao + QStringLiteral("<config>") + elementos + QStringLiteral("</config>");
}

// Address used with the fixed-IP choice: IP, mask, gateway, DNS1 and DNS2, written in that order
// as lanIP, lanMask, lanGW, lanDNS1 and lanDNS2.
const Endereco Fixo{"10.0.0.5", "255.255.255.0", "10.0.0.1", "8.8.8.8", "8.8.4.4"};
// Proxy fields in the order IP, port, user and password, filled so the tests can see whether they
// are written or left out.
const Proxy ComDados{"10.0.0.9", "3128", "ana", "s3nh@"};
// List choices as an index and the shown text; cases below also use index -1 for text typed over
// the list.
const Lista Dhcp{0, "DHCP"}, IpFixo{1, "IP FIXO"};
const Lista Nenhum{0, "NENHUM"}, ComConfiguracao{1, "COM CONFIGURAÇÃO"}, Transparente{2, "TRANSPARENTE"};
} // namespace

// dadosRede writes only what the choices enable. With DHCP the address is left out, and with proxy
// choices 0 or 2 the proxy details are left out, even when those fields hold values. Typed list
// text gives tipoLan as typed and proxy as -1. Single-network values are not trimmed, and an empty
// one becomes an empty element such as <lanDNS1/>.
TEST(Configuracao, DocumentoDaRedeUnica) {
    const struct {
        const char *caso;
        EntradasRede entradas;
        QString esperado;
    } casos[] = {
        {"DHCP sem proxy ignora os campos desabilitados",
         {"ETHERNET", Dhcp, Fixo, Nenhum, ComDados},
         config("<tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan><proxy>0</proxy>")},
        {"IP fixo e proxy com configuração, brancos mantidos",
         {"ETHERNET",
          IpFixo,
          {" 10.0.0.5", "255.255.255.0 ", "10.0.0.1", "", "8.8.4.4"},
          ComConfiguracao,
          ComDados},
         config("<tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan><lanIP> 10.0.0.5</lanIP>"
                "<lanMask>255.255.255.0 </lanMask><lanGW>10.0.0.1</lanGW><lanDNS1/><lanDNS2>8.8.4.4</lanDNS2>"
                "<proxy>1</proxy><proxy_ip>10.0.0.9</proxy_ip><proxy_porta>3128</proxy_porta>"
                "<proxy_user>ana</proxy_user><proxy_senha>s3nh@</proxy_senha>")},
        {"proxy transparente sem detalhes",
         {"ETHERNET", Dhcp, {}, Transparente, ComDados},
         config("<tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan><proxy>2</proxy>")},
        {"listas digitadas por cima",
         {"WIFI", {-1, "PPPOE"}, Fixo, {-1, "qualquer"}, ComDados},
         config("<tipoInter>WIFI</tipoInter><tipoLan>PPPOE</tipoLan><proxy>-1</proxy>")},
        {"valores com marcação, quebra de linha e texto não latino",
         {"ETHERNET", Dhcp, {}, ComConfiguracao, {"a<b&c", "1\n2", "用户", "\r\n"}},
         config("<tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan><proxy>1</proxy><proxy_ip>a&lt;b&amp;c</"
                "proxy_ip>"
                "<proxy_porta>1&#10;2</proxy_porta><proxy_user>用户</proxy_user>"
                "<proxy_senha>&#13;&#10;</proxy_senha>")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QString d = dadosRede(c.entradas);
        EXPECT_EQ(d, c.esperado);
        // No raw CR or LF may remain; as the last case shows, line breaks inside values survive
        // only as &#10; and &#13;.
        EXPECT_FALSE(d.contains(QLatin1Char('\n')) || d.contains(QLatin1Char('\r')));
    }
}

// dadosMFE always yields four '|'-separated slots. The ETHERNET document comes first. The 3G/GPRS
// document follows only when the APN holds non-blank text, and two empty slots close the text.
// prioridade is 0 for the first network and 1 for the second, and setting prioridade to 1 swaps
// them.
TEST(Configuracao, DuasRedesEmQuatroPosicoes) {
    const QString eth = QStringLiteral("<tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan><proxy>0</proxy>");
    EntradasMFE claro;
    claro.tipoLan1 = Dhcp;
    claro.usuario = "mavek";
    claro.senha = "mavek";
    claro.phone = "*99#";
    claro.apn = "claro.com.br";
    const QString gprs = QStringLiteral("<tipoInter>GPR1</tipoInter><tipoLan>DHCP</tipoLan><proxy>0</proxy>");
    const QString discagem = QStringLiteral(
        "<usuario>mavek</usuario><senha>mavek</senha><phone>*99#</phone><APN>claro.com.br</APN>");

    // Only the first list is set, so the dialing fields stay empty and no 3G/GPRS document is
    // written.
    EntradasMFE semDiscagem;
    semDiscagem.tipoLan1 = Dhcp;
    EntradasMFE semApn = claro;
    semApn.apn.clear();
    EntradasMFE apnEmBranco = claro;
    // An APN of blanks and a tab counts as absent once trimmed, the same as the empty one.
    apnEmBranco.apn = " \t ";
    EntradasMFE invertida = claro;
    invertida.prioridade = 1;
    EntradasMFE fixaComProxy = claro;
    fixaComProxy.tipoLan1 = IpFixo;
    fixaComProxy.endereco1 = Fixo;
    fixaComProxy.proxy1 = 1;
    fixaComProxy.dadosProxy1 = {" p ", "8080", "u", "s"};
    // The 3G/GPRS values go trimmed, the ETHERNET ones as typed.
    EntradasMFE aparada = claro;
    aparada.usuario = "  mavek\t";
    aparada.tipoLan2 = 1;
    aparada.endereco2 = {" 1.1.1.1 ", "m", "g", "d1", "d2 "};
    aparada.proxy2 = 1;
    // The control character is dropped and blanks trimmed, so the user comes out as u; the
    // password's trailing CR LF is also removed, leaving s.
    aparada.dadosProxy2 = {" ip", "1 ", "\x01u", "s\r\n"};

    const struct {
        const char *caso;
        EntradasMFE entradas;
        QString esperado;
    } casos[] = {
        {"sem dados de discagem", semDiscagem, config(eth + "<prioridade>0</prioridade>") + "|||"},
        {"APN vazio", semApn, config(eth + "<prioridade>0</prioridade>") + "|||"},
        {"APN só de brancos", apnEmBranco, config(eth + "<prioridade>0</prioridade>") + "|||"},
        {"operadora preenchida", claro,
         config(eth + "<prioridade>0</prioridade>") + "|" +
             config(gprs + "<prioridade>1</prioridade>" + discagem) + "||"},
        {"3G/GPRS primeiro", invertida,
         config(eth + "<prioridade>1</prioridade>") + "|" +
             config(gprs + "<prioridade>0</prioridade>" + discagem) + "||"},
        {"primeira rede com IP fixo e proxy", fixaComProxy,
         config("<tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan><lanIP>10.0.0.5</lanIP>"
                "<lanMask>255.255.255.0</lanMask><lanGW>10.0.0.1</lanGW><lanDNS1>8.8.8.8</lanDNS1>"
                "<lanDNS2>8.8.4.4</lanDNS2><proxy>1</proxy><proxy_ip> p "
                "</proxy_ip><proxy_porta>8080</proxy_porta>"
                "<proxy_user>u</proxy_user><proxy_senha>s</proxy_senha><prioridade>0</prioridade>") +
             "|" + config(gprs + "<prioridade>1</prioridade>" + discagem) + "||"},
        {"segunda rede aparada", aparada,
         config(eth + "<prioridade>0</prioridade>") + "|" +
             config("<tipoInter>GPR1</tipoInter><tipoLan>IPFIX</tipoLan><lanIP>1.1.1.1</lanIP><lanMask>m</"
                    "lanMask>"
                    "<lanGW>g</lanGW><lanDNS1>d1</lanDNS1><lanDNS2>d2</lanDNS2><proxy>1</proxy>"
                    "<proxy_ip>ip</proxy_ip><proxy_porta>1</proxy_porta><proxy_user>u</proxy_user>"
                    "<proxy_senha>s</proxy_senha><prioridade>1</prioridade>" +
                    discagem) +
             "||"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QString d = dadosMFE(c.entradas);
        EXPECT_EQ(d, c.esperado);
        // Exactly three separators in every case, whether or not the second network is written.
        EXPECT_EQ(d.count(QLatin1Char('|')), 3);
    }
}

TEST(Configuracao, CaracteresQueOXmlNaoAdmite) {
    // A control character pasted into a field: the document stays well-formed without it, and "Analisar"
    // names the field it came from.
    EntradasRede r{"ETHERNET", IpFixo, Fixo, ComConfiguracao, ComDados};
    // Split into two literals so the hex escape ends at \x01 and does not take the digits that
    // follow into the same character.
    r.endereco.mascara = QStringLiteral("255.255.\x01"
                                        "255.0");
    // The same split for \x1b and \xFFFF; the appended 0xD800 is a lone surrogate, which XML
    // cannot carry either.
    r.dadosProxy.senha = QString::fromUtf16(u"s\x1b"
                                            "e\xFFFF"
                                            "nha\tok") +
                         QChar(0xD800);
    const QString d = dadosRede(r);
    // The mask comes out as typed, with only the control character removed.
    EXPECT_TRUE(d.contains("<lanMask>255.255.255.0</lanMask>")) << d.toStdString();
    // The tab stays because XML allows it, unlike ESC, U+FFFF and the lone surrogate.
    EXPECT_TRUE(d.contains("<proxy_senha>senha\tok</proxy_senha>")) << d.toStdString();
    EXPECT_NO_THROW(xmlutil::Documento::deTextoOuErro(d.toStdString()));
    QStringList l;
    // Appends one message per field that held removable characters, using the label campos gives
    // that field; a tab alone gives no message.
    Analise::caracteresInvalidos(l, campos(r));
    EXPECT_EQ(l, (QStringList{"Mascara de Rede contém caracteres de controle, que não podem ser enviados",
                              "Senha do Proxy contém caracteres de controle, que não podem ser enviados"}));

    EntradasMFE m;
    m.tipoLan1 = IpFixo;
    m.endereco1 = Fixo;
    m.endereco1.gateway = QStringLiteral("10.0.0.1\x02");
    m.usuario = QStringLiteral("u");
    m.senha = QStringLiteral("s");
    m.phone = QStringLiteral("*99#\x7f"); // DEL is a character XML carries
    m.apn = QStringLiteral("ap\x03n");
    const QString dm = dadosMFE(m);
    // Each non-empty slot is parsed on its own; SkipEmptyParts drops the empty trailing slots.
    for (const QString &doc : dm.split('|', Qt::SkipEmptyParts))
        EXPECT_NO_THROW(xmlutil::Documento::deTextoOuErro(doc.toStdString())) << doc.toStdString();
    l.clear();
    Analise::caracteresInvalidos(l, campos(m));
    // With two networks each label names its network; the phone holding DEL gives no message,
    // since DEL is kept.
    EXPECT_EQ(
        l, (QStringList{"Gateway da rede ETHERNET contém caracteres de controle, que não podem ser enviados",
                        "APN da rede 3G/GPRS contém caracteres de controle, que não podem ser enviados"}));
}

// doArquivo returns the file text trimmed of surrounding blanks when it passes. With variasRedes,
// each '|'-separated document is parsed, and an error names the document by position. Empty
// trailing slots pass, but an empty first slot fails. Without variasRedes, a '|' makes the whole
// text invalid XML. A DOCTYPE is refused and named in the error.
TEST(Configuracao, DocumentoDeUmArquivo) {
    QTemporaryDir dir;
    const QByteArray rede = "<config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan></config>";
    const struct {
        QByteArray conteudo;
        bool variasRedes;
        const char *erro; // nullptr: taken
    } casos[] = {
        {"\r\n " + rede + "\r\n", false, nullptr},
        {rede + "|" + rede + "||", true, nullptr},
        {rede + "|||", true, nullptr},
        {rede + "|<config>|", true, "O documento 2 do arquivo"},
        {"|" + rede, true, "O documento 1 do arquivo"},
        {rede + "|", false, "não é um XML válido"},
        {"<!DOCTYPE config [<!ENTITY x \"y\">]><config>&x;</config>", false, "DOCTYPE"},
        {"", false, "não é um XML válido"},
    };
    for (const auto &c : casos) {
        const QString caminho = dir.filePath("rede.xml");
        // Every case overwrites the same file, so each read sees only that case's content.
        escreveArquivo(caminho, c.conteudo);
        QString erro;
        const auto dados = Configuracao::doArquivo(caminho, c.variasRedes, erro);
        if (c.erro) {
            EXPECT_FALSE(dados) << c.conteudo.toStdString();
            EXPECT_TRUE(erro.contains(QString::fromUtf8(c.erro))) << erro.toStdString();
        } else {
            // The device takes the text as the file holds it, without the blanks around it.
            EXPECT_EQ(dados, QString::fromUtf8(c.conteudo).trimmed()) << erro.toStdString();
        }
    }
    QString erro;
    // A missing file is reported as not found, not as invalid XML.
    EXPECT_FALSE(Configuracao::doArquivo(dir.filePath("nada.xml"), false, erro));
    EXPECT_TRUE(erro.contains("não foi encontrado")) << erro.toStdString();
}

// configuracaoDoDocumento reads values back from a finished document and runs the checks on them:
// activation code length, IP format and private range, and proxy port. For two networks, messages
// about the second document name the 3G/GPRS network.
TEST(Configuracao, AnaliseDoDocumento) {
    const QString fixo = "<config><tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan><lanIP>8.8.8.8</lanIP>"
                         "<lanMask>255.255.255.000</lanMask><lanGW>010.000.000.001</lanGW><proxy>1</proxy>"
                         "<proxy_ip>010.000.000.002</proxy_ip><proxy_porta>0</proxy_porta></config>";
    const QString dhcp =
        "<config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan><proxy>0</proxy></config>";
    // The same checks as the page's, on the values the document carries.
    EXPECT_EQ(Analise::configuracaoDoDocumento("codigo123", fixo, false),
              (QStringList{"IP não atende ao formato \"nnn.nnn.nnn.nnn\"",
                           "IP não atende a rfc1918 (010.xxx.xxx.xxx, 172.xxx.xxx.xxx, 192.168.xxx.xxx)",
                           "Porta do Proxy não é válida"}));
    // DHCP with proxy 0 leaves nothing to check, and a nine-character code is within range.
    EXPECT_TRUE(Analise::configuracaoDoDocumento("codigo123", dhcp, false).isEmpty());
    // Two networks: the second document is the 3G/GPRS one's.
    EXPECT_EQ(Analise::configuracaoDoDocumento("curto", dhcp + "|" + fixo + "||", true),
              (QStringList{"Código de ativação deve ter entre 8 e 32 caracteres",
                           "IP da rede 3G/GPRS não atende ao formato \"nnn.nnn.nnn.nnn\"",
                           "IP da rede 3G/GPRS não atende a rfc1918 (010.xxx.xxx.xxx, 172.xxx.xxx.xxx, "
                           "192.168.xxx.xxx)",
                           "Porta do Proxy da rede 3G/GPRS não é válida"}));
    // A document that does not parse is checked as an untouched page.
    EXPECT_TRUE(Analise::configuracaoDoDocumento("codigo123", "<config>", false).isEmpty());
}
