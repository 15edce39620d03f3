#include "logic/Logs.h"

#include "logic/Respostas.h"
#include "logic/Texto.h"

namespace Logs {

std::optional<QByteArray> logDecodificado(const QByteArray &resposta) {
    // Only the result code is read from the field list.
    if (!Respostas::temCodigo(Respostas::listaCampos(resposta, 2), "15000"))
        return std::nullopt;
    // A Base64 log cut by line breaks is joined again.
    return Respostas::deBase64(Respostas::linhasDesde(resposta, 5));
}

std::optional<QString> secaoLog(const QByteArray &resposta) {
    const std::optional<QByteArray> decodificado = logDecodificado(resposta);
    if (!decodificado)
        return std::nullopt;
    const QByteArray &log = *decodificado;

    // CR LF, CR or LF each end one line, and a break at the very end adds none. Line breaks are ASCII, so
    // they are unified on the bytes and the whole log is decoded at once.
    const qsizetype n = log.size();
    QByteArray linhas(n, Qt::Uninitialized);
    const char *de = log.constData();
    char *para = linhas.data();
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (de[i] != '\r') {
            para[k++] = de[i];
            continue;
        }
        para[k++] = '\n';
        if (i + 1 < n && de[i + 1] == '\n')
            ++i;
    }
    if (k > 0 && para[k - 1] == '\n')
        --k;
    linhas.truncate(k);

    const QString abre = QStringLiteral("\n---- Log Decodificado --------------------------------\n");
    const QString fecha = QString(54, QLatin1Char('-'));
    if (log.isEmpty())
        return abre + fecha;
    return abre + Texto::paraExibicao(linhas) + QLatin1Char('\n') + fecha;
}

} // namespace Logs
