/*
 * Outgoing text uses the local 8-bit encoding on Windows and UTF-8 elsewhere; replies are always
 * decoded as UTF-8.
 */
#include "Texto.h"

#include <QStringDecoder>

namespace Texto {

QByteArray paraBytes(const QString &texto) {
#ifdef Q_OS_WIN
    return texto.toLocal8Bit();
#else
    return texto.toUtf8();
#endif
}

QString paraExibicao(const QByteArray &bytes) {
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return d.decode(bytes);
}

} // namespace Texto
