/*
 * Formats text only, never through a floating-point value, so no digit of the document is rounded.
 * Two helpers carry the work: soDigitos validates, mascara lays digits over a pattern, and each
 * formatter gives its input back unchanged when the form does not match.
 */
#include "logic/FormatoBR.h"

namespace FormatoBR {

namespace {

// An empty text is rejected here, which makes decimal give "-" or "5." back unchanged.
bool soDigitos(QStringView t) {
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !t.isEmpty();
}

// The digits laid over a mask whose '#' each take one digit; the text as it is when it has another length
// or holds something else.
QString mascara(QStringView digitos, QStringView molde) {
    // Example: "60000000" over "#####-###" gives "60000-000"; seven digits, or a dash among them,
    // come back as given.
    if (!soDigitos(digitos) || digitos.size() != molde.count(QLatin1Char('#')))
        return digitos.toString();
    QString r;
    r.reserve(molde.size());
    qsizetype i = 0;
    for (QChar m : molde)
        r += m == QLatin1Char('#') ? digitos[i++] : m;
    return r;
}

} // namespace

QString decimal(QStringView texto, int casasMinimas) {
    QStringView t = texto;
    const bool negativo = t.startsWith(QLatin1Char('-'));
    if (negativo)
        t = t.mid(1);
    const qsizetype ponto = t.indexOf(QLatin1Char('.'));
    QStringView inteiro = ponto < 0 ? t : t.left(ponto);
    QStringView fracao = ponto < 0 ? QStringView() : t.mid(ponto + 1);
    // Example with casasMinimas 2: "01234.500" passes this check; one leading zero is stripped and
    // one trailing zero is chopped, giving "1.234,50".
    if (!soDigitos(inteiro) || (ponto >= 0 && !soDigitos(fracao)))
        return texto.toString();
    // Stops at one digit, so "000.5" keeps its "0" and gives "0,50".
    while (inteiro.size() > 1 && inteiro.front() == QLatin1Char('0'))
        inteiro = inteiro.mid(1);
    // Only zeros are chopped, never below casasMinimas: "1.255" keeps its three places.
    while (fracao.size() > casasMinimas && fracao.back() == QLatin1Char('0'))
        fracao.chop(1);

    QString r;
    if (negativo)
        r += QLatin1Char('-');
    for (qsizetype i = 0; i < inteiro.size(); ++i) {
        // A dot goes before each group of three counted from the right: "1234567" gets dots before
        // index 1 and 4, giving "1.234.567".
        if (i > 0 && (inteiro.size() - i) % 3 == 0)
            r += QLatin1Char('.');
        r += inteiro[i];
    }
    // With casasMinimas 0 and no fraction left there is no comma: "2.000" gives "2".
    if (!fracao.isEmpty() || casasMinimas > 0) {
        r += QLatin1Char(',');
        r += fracao;
        for (qsizetype i = fracao.size(); i < casasMinimas; ++i)
            r += QLatin1Char('0');
    }
    return r;
}

QString cnpj(QStringView digitos) {
    return mascara(digitos, u"##.###.###/####-##");
}

QString cpf(QStringView digitos) {
    return mascara(digitos, u"###.###.###-##");
}

QString cpfOuCnpj(QStringView digitos) {
    // Eleven digits take the CPF mask; any other length goes to the CNPJ mask, which gives the
    // text back unless it has 14 digits.
    return digitos.size() == 11 ? cpf(digitos) : cnpj(digitos);
}

QString ie(QStringView digitos, int codigoUF) {
    if (codigoUF == 35)
        return mascara(digitos, u"###.###.###.###");
    if (codigoUF == 23)
        return mascara(digitos, u"##.######-#");
    return digitos.toString();
}

QString cep(QStringView digitos) {
    return mascara(digitos, u"#####-###");
}

QString serie(QStringView digitos) {
    return mascara(digitos, u"###.###.###");
}

QString dataHora(QStringView data, QStringView hora) {
    if (!soDigitos(data) || data.size() != 8 || !soDigitos(hora) || hora.size() != 6)
        return (data.toString() + QLatin1Char(' ') + hora.toString()).trimmed();
    const QString d = data.toString(), h = hora.toString();
    return d.mid(6, 2) + QLatin1Char('/') + d.mid(4, 2) + QLatin1Char('/') + d.left(4) +
           QStringLiteral(" - ") + h.left(2) + QLatin1Char(':') + h.mid(2, 2) + QLatin1Char(':') +
           h.mid(4, 2);
}

QStringList chaveEmGrupos(QStringView chave, int gruposPorLinha) {
    QStringList linhas;
    QString linha;
    int grupos = 0;
    // Cuts every four characters whatever they are, so a length that is not a multiple of 4 leaves
    // a shorter last group. Example: 44 digits with gruposPorLinha 6 give two lines, of 6 and 5
    // groups.
    for (qsizetype i = 0; i < chave.size(); i += 4) {
        // A full line is emitted only when another group follows, so no trailing empty line is
        // produced.
        if (grupos == gruposPorLinha) {
            linhas << linha;
            linha.clear();
            grupos = 0;
        }
        if (grupos > 0)
            linha += QStringLiteral("  ");
        linha += chave.mid(i, 4);
        ++grupos;
    }
    if (!linha.isEmpty())
        linhas << linha;
    return linhas;
}

} // namespace FormatoBR
