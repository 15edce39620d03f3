#include "Ativacao.h"

namespace Ativacao {

QString digitosCNPJ(const QString &textoComMascara) {
    QString d;
    for (const QChar c : textoComMascara)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
    return d;
}

QString semQuebrasDeLinha(const QString &texto) {
    QString t = texto;
    t.remove(QStringLiteral("\r\n"));
    t.remove(QLatin1Char('\n'));
    return t;
}

} // namespace Ativacao
