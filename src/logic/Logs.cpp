#include "logic/Logs.h"

#include "logic/Respostas.h"
#include "logic/Texto.h"

namespace Logs {

std::optional<QString> secaoLog(const QByteArray &resposta) {
    // Only the result code is read from the field list.
    if (!Respostas::temCodigo(Respostas::listaCampos(resposta, 2), "15000"))
        return std::nullopt;
    // A Base64 log cut by line breaks is joined again.
    const QByteArray log = Respostas::deBase64(Respostas::linhasDesde(resposta, 5));

    // CR LF, CR or LF each end one line, and a break at the very end adds none. Line breaks are ASCII, so
    // they are unified on the bytes and the whole log is decoded at once.
    QByteArray linhas;
    linhas.reserve(log.size());
    const qsizetype n = log.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = log.at(i);
        if (c != '\r') {
            linhas.append(c);
            continue;
        }
        linhas.append('\n');
        if (i + 1 < n && log.at(i + 1) == '\n')
            ++i;
    }
    if (linhas.endsWith('\n'))
        linhas.chop(1);

    const QString abre = QStringLiteral("\n---- Log Decodificado --------------------------------\n");
    const QString fecha = QString(54, QLatin1Char('-'));
    if (log.isEmpty())
        return abre + fecha;
    return abre + Texto::paraExibicao(linhas) + QLatin1Char('\n') + fecha;
}

} // namespace Logs
