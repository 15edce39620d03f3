#include "RespostaXml.h"

#include "Texto.h"
#include "XmlDoc.h"

namespace RespostaXml {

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
        char n = t[i + 1];
        if (n == '"') {
            r += '"';
            ++i;
            continue;
        }
        // Drop the backslash and the whole character after it (which may take several UTF-8 bytes).
        unsigned char u = static_cast<unsigned char>(n);
        int len = u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : u >= 0xC0 ? 2 : 1;
        i += len;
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
    QStringList l = Texto::paraExibicao(FormatXMLString(RemoveEscapes(xml))).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace RespostaXml
