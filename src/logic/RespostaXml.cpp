#include "logic/RespostaXml.h"

#include "logic/Texto.h"
#include "xmlutil/XmlDoc.h"

namespace RespostaXml {

namespace {
// Length of the valid UTF-8 sequence that starts at p[0]; 1 when it is not one (a stray byte).
int tamanhoUtf8(const char *p, qsizetype resta) {
    auto b = [p](int i) { return static_cast<unsigned char>(p[i]); };
    auto segue = [&](int i, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return i < resta && b(i) >= lo && b(i) <= hi;
    };
    const unsigned c = b(0);
    if (c >= 0xC2 && c <= 0xDF)
        return segue(1) ? 2 : 1;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return segue(1, lo, hi) && segue(2) ? 3 : 1;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return segue(1, lo, hi) && segue(2) && segue(3) ? 4 : 1;
    }
    return 1;
}

QStringList linhasDeExibicao(const QByteArray &texto) {
    QStringList l = Texto::paraExibicao(texto).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}
} // namespace

QByteArray RemoveEscapes(const QByteArray &t) {
    QByteArray r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c != '\\') {
            r += c;
            continue;
        }
        if (i + 1 >= t.size())
            break;
        if (t[i + 1] == '"') {
            r += '"';
            ++i;
            continue;
        }
        // The backslash and the character after it go: a whole UTF-8 sequence, or one byte that is not
        // part of one.
        i += tamanhoUtf8(t.constData() + i + 1, t.size() - i - 1);
    }
    return r;
}

QByteArray FormatXMLString(const QByteArray &xml) {
    try {
        return QByteArray::fromStdString(
            xmlutil::reindenta(std::string_view(xml.constData(), size_t(xml.size()))));
    } catch (const xmlutil::ErroXml &e) {
        throw xmlutil::ErroXml(
            QStringLiteral("XML inválido: %1").arg(QString::fromStdString(e.what())).toStdString());
    }
}

QStringList linhas(const QByteArray &xml) {
    return linhasDeExibicao(FormatXMLString(RemoveEscapes(xml)));
}

QStringList linhasDaResposta(const QByteArray &xml) {
    try {
        return linhas(xml);
    } catch (const xmlutil::ErroXml &) {
    }
    // A backslash before markup (a reply text that ends in one) makes the unescaped text no XML at all.
    try {
        return linhasDeExibicao(FormatXMLString(xml));
    } catch (const xmlutil::ErroXml &) {
    }
    return linhasDeExibicao(xml);
}

QStringList bloco(const QByteArray &xml) {
    if (xml.isEmpty())
        return {};
    return QStringList{QStringLiteral("---- Resposta XML Integrador -------------------------")}
           << linhasDaResposta(xml) << QString(54, QLatin1Char('-'));
}

} // namespace RespostaXml
