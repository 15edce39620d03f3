/*
 * Turns hand-typed activation and signature values into call arguments: a fixed state table
 * searched by letters or by code, the CNPJ digits pulled from masked or written text, and line
 * breaks stripped from a pasted signature.
 */
#include "logic/Ativacao.h"

#include "logic/Texto.h"

namespace Ativacao {

const std::vector<UF> &unidadesFederativas() {
    static const std::vector<UF> v{{12, "AC"}, {27, "AL"}, {13, "AM"}, {16, "AP"}, {29, "BA"}, {23, "CE"},
                                   {53, "DF"}, {32, "ES"}, {52, "GO"}, {21, "MA"}, {31, "MG"}, {50, "MS"},
                                   {51, "MT"}, {15, "PA"}, {25, "PB"}, {26, "PE"}, {22, "PI"}, {41, "PR"},
                                   {33, "RJ"}, {24, "RN"}, {11, "RO"}, {14, "RR"}, {43, "RS"}, {42, "SC"},
                                   {28, "SE"}, {35, "SP"}, {17, "TO"}};
    return v;
}

int posicaoUF(const QString &siglaOuCodigo) {
    const QString t = Texto::aparado(siglaOuCodigo);
    const auto &ufs = unidadesFederativas();
    for (size_t i = 0; i < ufs.size(); ++i)
        if (t.compare(QLatin1String(ufs[i].sigla), Qt::CaseInsensitive) == 0 ||
            t == QString::number(ufs[i].codigo))
            return static_cast<int>(i);
    return -1;
}

QString digitosCNPJ(const QString &textoComMascara) {
    QString d;
    for (const QChar c : textoComMascara)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
    return d;
}

std::optional<QString> cnpjEscrito(const QString &texto) {
    const QString t = Texto::aparado(texto);
    for (const QChar c : t)
        if ((c < QLatin1Char('0') || c > QLatin1Char('9')) && c != QLatin1Char('.') &&
            c != QLatin1Char('/') && c != QLatin1Char('-'))
            return std::nullopt;
    const QString d = digitosCNPJ(t);
    if (d.size() != 14)
        return std::nullopt;
    return d;
}

QString semQuebrasDeLinha(const QString &texto) {
    QString t = texto;
    // CR LF pairs are removed first so none leaves a stray CR; a CR standing alone stays.
    t.remove(QStringLiteral("\r\n"));
    t.remove(QLatin1Char('\n'));
    return t;
}

} // namespace Ativacao
