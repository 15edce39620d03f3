/*
 * Masks secrets in a call's record. Parameters marked secreto are replaced whole by Mascara. The
 * dadosConfiguracao parameter keeps its text, with only the contents of its senha and proxy_senha
 * elements masked. argumentos works on the argument vector; valores works on display values, where
 * value 0 is the session number.
 */
#include "access/Segredos.h"

#include <QRegularExpression>

namespace Segredos {

namespace {
// The password elements of the network configuration, with or without attributes, on one line or not.
const QRegularExpression &senhas() {
    static const QRegularExpression r(
        QStringLiteral("(<(proxy_senha|senha)(\\s[^>]*)?>)([^<]*)(</\\2\\s*>)"));
    return r;
}

bool ehConfiguracao(const Catalogo::Parametro &p) {
    return qstrcmp(p.nomeDll, "dadosConfiguracao") == 0;
}
} // namespace

QByteArray semSenhas(const QByteArray &documento) {
    QString t = QString::fromLatin1(documento); // byte for byte: the masked text keeps every other byte
    // Groups 1 and 5 are the full opening and closing tags, so tag names and attributes survive.
    // The \2 backreference only matches a closing tag with the same name as the opening one.
    t.replace(senhas(), QStringLiteral("\\1") + QLatin1String(Mascara) + QStringLiteral("\\5"));
    return t.toLatin1();
}

std::vector<Argumento> argumentos(const Catalogo::Operacao &op, const std::vector<Argumento> &args) {
    std::vector<Argumento> r = args;
    for (size_t i = 0; i < r.size() && i < op.parametros.size(); ++i) {
        if (op.parametros[i].secreto)
            r[i] = Argumento::Txt(Mascara);
        else if (ehConfiguracao(op.parametros[i]))
            r[i].texto = semSenhas(r[i].texto);
    }
    return r;
}

QStringList valores(const Catalogo::Operacao &op, const QStringList &valores) {
    QStringList r = valores;
    // Value i belongs to parameter i-1: with two parameters only values 1 and 2 are checked, and
    // any extra values pass unchanged.
    for (qsizetype i = 1; i < r.size() && size_t(i - 1) < op.parametros.size(); ++i) {
        const auto &p = op.parametros[size_t(i - 1)];
        if (p.secreto)
            r[i] = QLatin1String(Mascara);
        else if (ehConfiguracao(p))
            r[i] = QString::fromUtf8(semSenhas(r[i].toUtf8()));
    }
    return r;
}

} // namespace Segredos
