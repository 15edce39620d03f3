#include "PaginaExtrairLogs.h"

#include "Logs.h"
#include "Texto.h"

#include <QCoreApplication>
#include <QPlainTextEdit>

namespace {
// A long log goes into the memo in pieces of about this many characters, cut at line ends, and the
// window repaints between pieces.
constexpr qsizetype Parte = 256 * 1024;
} // namespace

void PaginaExtrairLogs::decodificaResposta() {
    std::optional<QString> secao;
    try {
        secao = Logs::secaoLog(estado_.RetornoMFE);
    } catch (const std::exception &) {
        return; // a reply that cannot be decoded is shown as it came
    }
    if (!secao)
        return;
    QPlainTextEdit *memo = MemoResposta();
    const QString t = Texto::paraMemo(*secao);
    const qsizetype n = t.size();
    for (qsizetype i = 0; i <= n;) {
        qsizetype fim = i + Parte < n ? t.indexOf(QLatin1Char('\n'), i + Parte) : n;
        if (fim < 0)
            fim = n;
        memo->appendPlainText(t.mid(i, fim - i));
        i = fim + 1;
        if (i <= n)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The end of the log is what the user looks at first.
    memo->moveCursor(QTextCursor::End);
    memo->ensureCursorVisible();
}
