// The two conversions between the window's text and the bytes the device sees. Nothing else converts.
#pragma once

#include <QByteArray>
#include <QString>

namespace Texto {

// Text typed by the user to the bytes sent to the device: the system 8-bit code page (the ANSI code page
// on Windows, UTF-8 elsewhere).
QByteArray paraBytes(const QString &texto);

// Bytes of a reply to display text: UTF-8, invalid bytes shown as U+FFFD.
QString paraExibicao(const QByteArray &bytes);

} // namespace Texto
