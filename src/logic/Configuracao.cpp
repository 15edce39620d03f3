/*
 * Builds the one-line `config` XML documents that the two configuration pages send, checks files
 * that already hold a `dadosConfiguracao`, and lists the values sent under the analysis's field
 * names. elementosRede and elementosMFE turn a page's entries into an ordered list of (element,
 * value) pairs. documento serialises such a list, and nomeados maps the same list to captions, so
 * the analysis shows exactly the values sent, in the same order. dadosMFE joins the two networks'
 * documents into four "|"-separated slots. Serialisation and temCaracteresInvalidos both judge
 * characters through caractere, so a value the analysis flags is the value that gets filtered.
 */
#include "logic/Configuracao.h"

#include "logic/Arquivos.h"
#include "logic/Texto.h"

#include "xmlutil/XmlDoc.h"
#include <QDir>

#include <optional>
#include <utility>

namespace Configuracao {

namespace {

using Elementos = std::vector<std::pair<const char *, QString>>;

// The document on one line. The serialisation has no blanks between elements and no line break after the
// declaration; a line feed typed inside a value is written as a character reference, so the value reaches
// the device unchanged and the document still takes one line. Characters XML cannot carry are left out, so
// the document is always well-formed ("Analisar" names the fields that hold them).
QString documento(const Elementos &elementos) {
    // Children are added in the list's order, which becomes the element order of the sent
    // document.
    xmlutil::Documento d = xmlutil::Documento::novo("config");
    for (const auto &[nome, valor] : elementos)
        d.adicionaFilho(nullptr, nome, semCaracteresInvalidos(valor).toStdString());
    QString xml = QString::fromStdString(d.serializa(false));
    // CR LF pairs are removed before single line feeds are replaced. Otherwise each CR LF would
    // leave a carriage return next to the new reference.
    xml.remove(QStringLiteral("\r\n"));
    // A value typed as "a", line feed, "b" is written as "a&#10;b", which keeps the whole document
    // on one line.
    xml.replace(QLatin1Char('\n'), QStringLiteral("&#10;"));
    return xml;
}

// Appends the five fixed-address elements in this fixed order. Values go as given; the caller
// decides whether they are trimmed.
void endereco(Elementos &el, const Endereco &e) {
    el.insert(el.end(), {{"lanIP", e.ip},
                         {"lanMask", e.mascara},
                         {"lanGW", e.gateway},
                         {"lanDNS1", e.dns1},
                         {"lanDNS2", e.dns2}});
}

// "proxy" with the list's position, and the details only for "COM CONFIGURAÇÃO".
void proxy(Elementos &el, int posicao, const Proxy &p) {
    el.emplace_back("proxy", QString::number(posicao));
    // Any other position, including -1 for a typed text, sends "proxy" alone, with no details.
    if (posicao == 1)
        el.insert(el.end(), {{"proxy_ip", p.ip},
                             {"proxy_porta", p.porta},
                             {"proxy_user", p.usuario},
                             {"proxy_senha", p.senha}});
}

QString tipoLan(const Lista &l) {
    // Only the caption "IP FIXO" is abbreviated. Any other text, including one the user typed, is
    // sent exactly as shown.
    return l.texto == QLatin1String("IP FIXO") ? QStringLiteral("IPFIX") : l.texto;
}

// Trimmed copies are made only for the 3G/GPRS network (see elementosMFE). The ETHERNET and
// single-interface values are sent untrimmed.
Endereco aparado(const Endereco &e) {
    return {Texto::aparado(e.ip), Texto::aparado(e.mascara), Texto::aparado(e.gateway),
            Texto::aparado(e.dns1), Texto::aparado(e.dns2)};
}

Proxy aparado(const Proxy &p) {
    return {Texto::aparado(p.ip), Texto::aparado(p.porta), Texto::aparado(p.usuario),
            Texto::aparado(p.senha)};
}

Elementos elementosRede(const EntradasRede &e) {
    Elementos el;
    // Only "ETHERNET" is abbreviated, to "ETHE"; any other interface text is sent as it is.
    el.emplace_back("tipoInter",
                    e.interfaceRede == QLatin1String("ETHERNET") ? QStringLiteral("ETHE") : e.interfaceRede);
    el.emplace_back("tipoLan", tipoLan(e.tipoLan));
    // Address fields are sent only for list position 1. DHCP, or a typed text (position -1), sends
    // the type alone.
    if (e.tipoLan.posicao == 1)
        endereco(el, e.endereco);
    proxy(el, e.proxy.posicao, e.dadosProxy);
    return el;
}

// The two networks' documents: the 3G/GPRS one only when the four dial-up fields are all filled.
std::pair<Elementos, std::optional<Elementos>> elementosMFE(const EntradasMFE &e) {
    Elementos primeira;
    primeira.emplace_back("tipoInter", QStringLiteral("ETHE"));
    primeira.emplace_back("tipoLan", tipoLan(e.tipoLan1));
    if (e.tipoLan1.posicao == 1)
        endereco(primeira, e.endereco1);
    proxy(primeira, e.proxy1, e.dadosProxy1);
    primeira.emplace_back("prioridade", e.prioridade == 0 ? QStringLiteral("0") : QStringLiteral("1"));

    const QString usuario = Texto::aparado(e.usuario), senha = Texto::aparado(e.senha),
                  phone = Texto::aparado(e.phone), apn = Texto::aparado(e.apn);
    // The fields are checked after trimming, so an APN made only of blanks counts as empty and
    // drops the whole second network.
    if (usuario.isEmpty() || senha.isEmpty() || phone.isEmpty() || apn.isEmpty())
        return {primeira, std::nullopt};

    // Every value of the 3G/GPRS network is sent trimmed.
    Elementos segunda;
    segunda.emplace_back("tipoInter", QStringLiteral("GPR1"));
    // Any non-zero tipoLan2 means a fixed address. This list has no typed-text case, unlike
    // tipoLan1.
    segunda.emplace_back("tipoLan", e.tipoLan2 != 0 ? QStringLiteral("IPFIX") : QStringLiteral("DHCP"));
    if (e.tipoLan2 != 0)
        endereco(segunda, aparado(e.endereco2));
    proxy(segunda, e.proxy2, aparado(e.dadosProxy2));
    segunda.emplace_back("prioridade", e.prioridade == 1 ? QStringLiteral("0") : QStringLiteral("1"));
    // The dial-up values are appended last and use the trimmed copies made above.
    segunda.insert(segunda.end(), {{"usuario", usuario}, {"senha", senha}, {"phone", phone}, {"APN", apn}});
    return {primeira, segunda};
}

// The fields of a document as the analysis names them; 'daRede' follows each name.
void nomeados(Campos &c, const Elementos &el, const QString &daRede) {
    // Elements missing from this table, namely "proxy" and "prioridade", get no caption and never
    // appear in Campos.
    static const std::pair<const char *, const char *> nomes[] = {
        {"tipoInter", "Interface"},
        {"tipoLan", "Tipo de Rede"},
        {"lanIP", "IP"},
        {"lanMask", "Mascara de Rede"},
        {"lanGW", "Gateway"},
        {"lanDNS1", "DNS Primário"},
        {"lanDNS2", "DNS Secundário"},
        {"proxy_ip", "IP do Proxy"},
        {"proxy_porta", "Porta do Proxy"},
        {"proxy_user", "Usuário do Proxy"},
        {"proxy_senha", "Senha do Proxy"},
        {"usuario", "Usuário"},
        {"senha", "Senha"},
        {"phone", "Phone"},
        {"APN", "APN"},
    };
    // The outer loop walks the document's elements, so Campos keeps document order rather than
    // table order.
    for (const auto &[elemento, valor] : el)
        for (const auto &[e, nome] : nomes)
            if (qstrcmp(e, elemento) == 0)
                c.emplace_back(QString::fromUtf8(nome) + daRede, valor);
}

// The length of the character at 'i' (2 for a surrogate pair), or 0 when XML cannot carry it.
qsizetype caractere(const QString &t, qsizetype i) {
    const char16_t c = t.at(i).unicode();
    if (QChar::isHighSurrogate(c))
        return i + 1 < t.size() && QChar::isLowSurrogate(t.at(i + 1).unicode()) ? 2 : 0;
    // U+0001 gives 0, while tab, line feed and carriage return give 1. A low surrogate reached
    // here has no high half before it.
    const bool invalido = (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF ||
                          QChar::isLowSurrogate(c);
    return invalido ? 0 : 1;
}

} // namespace

QString semCaracteresInvalidos(const QString &t) {
    // When nothing needs dropping, the same string is returned without building a new one.
    if (!temCaracteresInvalidos(t))
        return t;
    QString r;
    for (qsizetype i = 0; i < t.size();) {
        const qsizetype n = caractere(t, i);
        // mid with length 0 adds nothing. The next line still moves one unit forward, so "a",
        // U+0001, "b" becomes "ab".
        r += t.mid(i, n);
        i += n ? n : 1;
    }
    return r;
}

bool temCaracteresInvalidos(const QString &t) {
    for (qsizetype i = 0; i < t.size();) {
        // Returns at the first character that cannot be carried, without scanning the rest.
        const qsizetype n = caractere(t, i);
        if (!n)
            return true;
        i += n;
    }
    return false;
}

QString dadosRede(const EntradasRede &e) {
    return documento(elementosRede(e));
}

QString dadosMFE(const EntradasMFE &e) {
    const auto [primeira, segunda] = elementosMFE(e);
    // With one network the result is its document followed by "|||", leaving slots two to four
    // empty. With two it is first|second||, so the value always has four slots.
    if (!segunda)
        return documento(primeira) + QStringLiteral("|||");
    return documento(primeira) + QLatin1Char('|') + documento(*segunda) + QStringLiteral("||");
}

std::optional<QString> doArquivo(const QString &caminho, bool variasRedes, QString &erro) {
    const std::optional<QByteArray> dados = Arquivos::le(caminho, erro);
    if (!dados)
        return std::nullopt;
    const QString nome = QDir::toNativeSeparators(caminho);
    // The whole text is trimmed before it is split, and this trimmed text is what the function
    // returns.
    const QString texto = Texto::aparado(QString::fromUtf8(*dados));
    // Without variasRedes, a "|" in the text is taken as part of a single document.
    const QStringList documentos = variasRedes ? texto.split(QLatin1Char('|')) : QStringList{texto};
    for (qsizetype i = 0; i < documentos.size(); ++i) {
        const QByteArray d = documentos.at(i).toUtf8();
        // Only slots after the first may be empty. The first is always parsed, so it can never be
        // skipped.
        if (i > 0 && Texto::aparado(documentos.at(i)).isEmpty())
            continue;
        xmlutil::ResultadoParse r;
        if (xmlutil::Documento::deTexto(std::string_view(d.constData(), size_t(d.size())), &r).valido())
            continue;
        // The message numbers the document from 1, and does so only when the text has more than
        // one slot.
        const QString qual = documentos.size() > 1
                                 ? QStringLiteral("O documento %1 do arquivo %2").arg(i + 1).arg(nome)
                                 : QStringLiteral("O arquivo %1").arg(nome);
        erro = QStringLiteral("%1 não é um XML válido: %2.").arg(qual, Arquivos::motivoXml(r));
        return std::nullopt;
    }
    // The file's own text is returned, not a re-serialisation, so the device receives exactly what
    // the file holds.
    return texto;
}

Campos campos(const EntradasRede &e) {
    Campos c;
    nomeados(c, elementosRede(e), {});
    return c;
}

Campos campos(const EntradasMFE &e) {
    Campos c;
    const auto [primeira, segunda] = elementosMFE(e);
    // Each caption gets the network's suffix, for example "IP da rede ETHERNET".
    nomeados(c, primeira, QStringLiteral(" da rede ETHERNET"));
    if (segunda)
        nomeados(c, *segunda, QStringLiteral(" da rede 3G/GPRS"));
    return c;
}

const std::vector<Operadora> &operadoras() {
    // A function-local static, built on the first call; every later call returns the same vector.
    static const std::vector<Operadora> v{
        {"BitNenhum", "NENHUMA", "", "", "", ""},
        {"BitVIVO", "VIVO", "kyzo", "kyzo", "*99#", "zap.vivo.com.br"},
        {"BitCLARO", "CLARO", "mavek", "mavek", "*99#", "claro.com.br"},
        {"BitTIM", "TIM", "zkq", "zkq", "*99#", "tim.br"},
        {"BitOI", "OI", "wq", "wq", "*99#", "gprs.oi.com.br"},
    };
    return v;
}

} // namespace Configuracao
