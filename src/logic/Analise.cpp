/*
 * Checks the inputs of each command page and returns one text line per failed rule, appended in a
 * fixed order so the lines follow the page's fields. Shared helpers (the check digit, the address
 * form test, the private prefix test, the code length rule) are called by the per-page functions.
 * The network pages run one routine per network and one per proxy, passing a suffix that names the
 * network in each line. The configuration document path parses each document into the same Rede
 * and Proxy values and then runs the very same page checks.
 */
#include "logic/Analise.h"

#include "logic/Arquivos.h"
#include "logic/Texto.h"
#include "xmlutil/XmlDoc.h"

#include <QDir>

namespace Analise {

namespace {

// Only the ASCII digits 0 to 9 count, so other Unicode digit characters fail.
bool digito(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The check digit over the first 'n' characters, weights 2 to 9 from the last one back, then again.
int digitoVerificador(const QString &v, int n) {
    // Worked example for 11222333000181: with n = 12 the weighted sum is 102, 102 % 11 = 3, digit
    // 11 - 3 = 8; with n = 13 the sum is 120, remainder 10, digit 1, matching the last two
    // characters.
    int soma = 0, peso = 2;
    for (int i = n - 1; i >= 0; --i) {
        // Assumes each of the first n characters is a digit; isCNPJ tests the first 13 before
        // calling this.
        soma += (v.at(i).unicode() - u'0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    // Remainders 0 and 1 both give 0, so the result is always one digit from 0 to 9.
    return r < 2 ? 0 : 11 - r;
}

const QString Formato = QStringLiteral(" não atende ao formato \"nnn.nnn.nnn.nnn\"");
const QString Privado =
    QStringLiteral(" não atende a rfc1918 (010.xxx.xxx.xxx, 172.xxx.xxx.xxx, 192.168.xxx.xxx)");

// The address checks of one network, when its type is "IP FIXO"; 'daRede' follows each subject.
void rede(QStringList &l, const Rede &r, const QString &daRede) {
    // Any other type adds no line, so the addresses of a network not at position 1 are never
    // checked.
    if (r.tipo != 1)
        return;
    // Address, mask and gateway are tested even when empty, which gives the format line; the mask
    // is not held to the private prefixes.
    if (TesteIPs(r.ip) != 0)
        l << QStringLiteral("IP") + daRede + Formato;
    if (!rfc1918(r.ip))
        l << QStringLiteral("IP") + daRede + Privado;
    if (TesteIPs(r.mascara) != 0)
        l << QStringLiteral("Mascara de Rede") + daRede + Formato;
    if (TesteIPs(r.gateway) != 0)
        l << QStringLiteral("Gateway") + daRede + Formato;
    if (!rfc1918(r.gateway))
        l << QStringLiteral("Gateway") + daRede + Privado;
    // Only the two DNS fields may be left blank without a line.
    if (!r.dns1.isEmpty() && TesteIPs(r.dns1) != 0)
        l << QStringLiteral("DNS Primário") + daRede + Formato;
    if (!r.dns2.isEmpty() && TesteIPs(r.dns2) != 0)
        l << QStringLiteral("DNS Secundário") + daRede + Formato;
}

// The proxy checks, when the proxy list is at "COM CONFIGURAÇÃO".
void proxy(QStringList &l, const Proxy &p, const QString &daRede) {
    // Only position 1 is checked; the port goes through portaProxyValida, so an empty port adds no
    // line.
    if (p.tipo != 1)
        return;
    if (TesteIPs(p.ip) != 0)
        l << QStringLiteral("IP do Proxy") + daRede + Formato;
    if (!portaProxyValida(p.porta))
        l << QStringLiteral("Porta do Proxy") + daRede + QStringLiteral(" não é válida");
}

} // namespace

bool isCNPJ(const QString &valor) {
    // The length test comes first, so the at() calls up to index 13 below stay in range.
    if (valor.size() != 14)
        return false;
    // Rejects the ten strings of one repeated digit; 00000000000000, for one, has both check
    // digits right (sum 0, digit 0).
    for (QChar d = u'0'; d <= u'9'; d = QChar(d.unicode() + 1))
        if (valor == QString(14, d))
            return false;
    // Only the first 13 are tested here; the 14th is compared as a character below, so a non-digit
    // there simply fails the match.
    for (int i = 0; i < 13; ++i)
        if (!digito(valor.at(i)))
            return false;
    return digitoVerificador(valor, 12) == valor.at(12).unicode() - u'0' &&
           QChar(u'0' + digitoVerificador(valor, 13)) == valor.at(13);
}

int TesteIPs(const QString &valor) {
    if (valor.size() != 15)
        return 1;
    if (valor.at(3) != u'.' || valor.at(7) != u'.' || valor.at(11) != u'.')
        return 4;
    for (int g = 0; g < 4; ++g) {
        // Groups start at 0, 4, 8 and 12, so mid(g * 4, 3) takes the three characters before each
        // separator.
        const std::optional<int> n = Texto::inteiro(valor.mid(g * 4, 3));
        if (!n)
            return 3;
        if (*n > 255)
            return 2;
    }
    return 0;
}

bool rfc1918(const QString &valor) {
    // Only prefixes are compared; the rest of the address is not looked at, and a value shorter
    // than a prefix does not match it.
    const QString tres = valor.left(3);
    return tres == QLatin1String("010") || tres == QLatin1String("172") ||
           valor.left(7) == QLatin1String("192.168");
}

bool portaProxyValida(const QString &porta) {
    const std::optional<int> n = Texto::inteiro(porta);
    // For example "0" and "100000" fail while "8080" and "" pass.
    return !n || (*n != 0 && *n <= 99999);
}

void codigo(QStringList &linhas, const QString &campo, Codigo assunto) {
    // Indexed by the enum's value, so this array must list the names in the order Codigo declares
    // them.
    static const char *const nomes[] = {"Código de ativação", "Código de emergência",
                                        "Código de ativação atual", "Novo código de ativação",
                                        "Novo código de ativação redigitado"};
    const QString nome = QString::fromUtf8(nomes[static_cast<int>(assunto)]);
    if (campo.isEmpty())
        linhas << nome + QStringLiteral(" não pode ser nulo");
    // size() counts UTF-16 code units, so a character outside the basic plane counts as two.
    if (campo.size() < 8 || campo.size() > 32)
        linhas << nome + QStringLiteral(" deve ter entre 8 e 32 caracteres");
}

void caracteresInvalidos(QStringList &linhas, const Configuracao::Campos &campos) {
    // One line per offending field, in the order the collection yields them, each starting with
    // the field's own name.
    for (const auto &[nome, valor] : campos)
        if (Configuracao::temCaracteresInvalidos(valor))
            linhas << nome + QStringLiteral(" contém caracteres de controle, que não podem ser enviados");
}

QStringList soCodigo(const QString &codigoAtivacao) {
    QStringList l;
    codigo(l, codigoAtivacao, Codigo::Ativacao);
    return l;
}

QStringList configurarInterfaceDeRede(const QString &codigoAtivacao, const Rede &lan, const Proxy &p) {
    // Lines come in the order code, network, proxy.
    QStringList l = soCodigo(codigoAtivacao);
    rede(l, lan, {});
    proxy(l, p, {});
    return l;
}

QStringList configurarInterfaceDeRedeMFE(const QString &codigoAtivacao, const Rede &ethernet,
                                         const Rede &movel, const Proxy &proxyEthernet,
                                         const Proxy &proxyMovel) {
    // Each message names its network through these suffixes; lines come as code, ETHERNET network,
    // 3G/GPRS network, then the two proxies.
    const QString daEthernet = QStringLiteral(" da rede ETHERNET"),
                  daMovel = QStringLiteral(" da rede 3G/GPRS");
    QStringList l = soCodigo(codigoAtivacao);
    rede(l, ethernet, daEthernet);
    rede(l, movel, daMovel);
    proxy(l, proxyEthernet, daEthernet);
    proxy(l, proxyMovel, daMovel);
    return l;
}

namespace {
// A network and its proxy as a configuration document carries them; a document that does not parse gives
// the defaults, as an untouched page would.
std::pair<Rede, Proxy> redeDoDocumento(const QString &documento) {
    // 'd' backs the string_view handed to the parser and lives until the function returns.
    const QByteArray d = documento.toUtf8();
    const auto doc = xmlutil::Documento::deTexto(std::string_view(d.constData(), size_t(d.size())));
    auto valor = [&](const char *nome) {
        // A parse failure or a path error yields an empty string, so each field is read on its own
        // without stopping the others.
        try {
            return doc.valido() ? QString::fromStdString(doc.textoPorCaminho({"config", nome})) : QString();
        } catch (const xmlutil::ErroXml &) {
            return QString();
        }
    };
    // Only the text IPFIX selects position 1; anything else, empty included, gives 0 and so skips
    // the network's address checks.
    Rede r{valor("tipoLan") == QLatin1String("IPFIX") ? 1 : 0,
           valor("lanIP"),
           valor("lanMask"),
           valor("lanGW"),
           valor("lanDNS1"),
           valor("lanDNS2")};
    // A proxy value that is not an integer becomes 0, which skips the proxy checks.
    Proxy p{Texto::inteiro(valor("proxy")).value_or(0), valor("proxy_ip"), valor("proxy_porta")};
    return {r, p};
}
} // namespace

QStringList configuracaoDoDocumento(const QString &codigoAtivacao, const QString &dados, bool variasRedes) {
    // Without variasRedes the whole text is one document even if it holds a '|'; with it, parts
    // after the second are ignored.
    const QStringList documentos = variasRedes ? dados.split(QLatin1Char('|')) : QStringList{dados};
    const auto [rede1, proxy1] = redeDoDocumento(documentos.value(0));
    if (!variasRedes)
        return configurarInterfaceDeRede(codigoAtivacao, rede1, proxy1);
    // QStringList::value gives an empty string for a missing index, so text with no '|' still
    // yields a second network, read from an empty document.
    const auto [rede2, proxy2] = redeDoDocumento(documentos.value(1));
    return configurarInterfaceDeRedeMFE(codigoAtivacao, rede1, rede2, proxy1, proxy2);
}

QStringList ativarSAT(const QString &codigoAtivacao, const QString &cnpjContribuinte, int posicaoUF) {
    QStringList l = soCodigo(codigoAtivacao);
    if (!isCNPJ(cnpjContribuinte))
        l << QStringLiteral("CNPJ do Contribuinte inválido.");
    // Only -1 is refused; any other position passes here.
    if (posicaoUF == -1)
        l << QStringLiteral("Uma UF deve ser selecionada.");
    return l;
}

QStringList associarAssinatura(const QString &codigoAtivacao, const QString &cnpjContribuinte,
                               const QString &cnpjSoftwareHouse, const QString &assinatura) {
    QStringList l = soCodigo(codigoAtivacao);
    if (!isCNPJ(cnpjContribuinte))
        l << QStringLiteral("CNPJ do Contribuinte inválido.");
    if (!isCNPJ(cnpjSoftwareHouse))
        l << QStringLiteral("CNPJ da Software House inválido.");
    // Blankness is judged on the trimmed text, but the length below counts the text as given, so
    // blanks around it count toward the limit.
    if (Texto::aparado(assinatura).isEmpty())
        l << QStringLiteral("Assinatura não pode estar em branco.");
    if (assinatura.size() > 344)
        l << QStringLiteral("Assinatura não pode ter mais de 344 caracteres.");
    return l;
}

QStringList trocarCodigoDeAtivacao(bool emergencia, const QString &codigoAtual, const QString &novoCodigo,
                                   const QString &novoCodigoRedigitado) {
    QStringList l;
    // No separate activation-code check: the first field is named after 'emergencia', and all
    // three fields get the length rule before the match test.
    codigo(l, codigoAtual, emergencia ? Codigo::Emergencia : Codigo::Atual);
    codigo(l, novoCodigo, Codigo::Novo);
    codigo(l, novoCodigoRedigitado, Codigo::NovoRedigitado);
    // The comparison is exact, so a difference in letter case or blanks gives this line.
    if (novoCodigo != novoCodigoRedigitado)
        l << QStringLiteral("Novo código e Novo código redigitado não coincidem");
    return l;
}

QStringList enviarDadosVenda(const QString &codigoAtivacao, const QString &arquivoCFe) {
    QStringList l = soCodigo(codigoAtivacao);
    if (!Arquivos::existe(arquivoCFe))
        l << QStringLiteral("Arquivo CFe inválido.");
    return l;
}

QStringList cancelarUltimaVenda(const QString &codigoAtivacao, bool usaCFeEmitido, const QString &arquivo,
                                const QString &pastaDados, bool dadosCFeVazio) {
    QStringList l = soCodigo(codigoAtivacao);
    // Example: arquivo " /vendas/cfe01.xml " is trimmed, reduced to cfe01.xml and becomes
    // <pastaDados>/Temp/Canc_cfe01.xml; without usaCFeEmitido the path is used as given,
    // untrimmed.
    const QString cfeCanc = usaCFeEmitido
                                ? Arquivos::caminhoSaida(pastaDados, Arquivos::Saida::CFeCancGerado,
                                                         Arquivos::nomeParte(Texto::aparado(arquivo)))
                                : arquivo;
    // One line covers both a missing file and an empty document.
    if (!Arquivos::existe(cfeCanc) || dadosCFeVazio)
        l << QStringLiteral("Arquivo CFeCanc inválido.");
    return l;
}

QStringList consultarNumeroSessao(const QString &sessao, const QString &codigoAtivacao) {
    QStringList l;
    // Empty and non-numeric are exclusive here, and the session lines come before the code lines,
    // unlike the pages that check the code first.
    if (sessao.isEmpty())
        l << QStringLiteral("Sessão a Consultar não pode ser nula");
    else if (!Texto::inteiro(Texto::aparado(sessao)))
        l << QStringLiteral("Sessão a Consultar deve ser númerico");
    codigo(l, codigoAtivacao, Codigo::Ativacao);
    return l;
}

} // namespace Analise
