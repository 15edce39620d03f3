#include "Logs.h"

#include "Respostas.h"
#include "Texto.h"

namespace Logs {

std::optional<QString> secaoLog(const QByteArray &resposta) {
    const QList<QByteArray> campos = Respostas::listaCampos(resposta);
    if (campos.size() < 2 || campos.at(1) != "15000")
        return std::nullopt;
    // A Base64 log cut by line breaks is joined again.
    const QList<QByteArray> linhas = Respostas::listaLinhas(resposta);
    QByteArray base64;
    for (qsizetype i = 5; i < linhas.size(); ++i)
        base64.append(linhas.at(i));

    // Line breaks are ASCII, so the whole log is decoded at once and its line ends unified afterwards:
    // CR LF, CR or LF each end one line, and a break at the very end adds none.
    QString log = Texto::paraExibicao(Respostas::deBase64(base64));
    base64.clear();
    log.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    log.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (log.endsWith(QLatin1Char('\n')))
        log.chop(1);

    const QString abre = QStringLiteral("\n---- Log Decodificado --------------------------------\n");
    const QString fecha = QString(54, QLatin1Char('-'));
    QString secao;
    secao.reserve(abre.size() + log.size() + fecha.size() + 1);
    secao += abre;
    if (!log.isEmpty()) {
        secao += log;
        secao += QLatin1Char('\n');
    }
    secao += fecha;
    return secao;
}

} // namespace Logs
