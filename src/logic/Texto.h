// Text rules shared by the whole console: the two conversions between the window's text and the bytes
// the device sees (nothing else converts), trimming, and the one text-to-integer rule.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace Texto {

// Text typed by the user to the bytes sent to the device: the system 8-bit code page (the ANSI code page
// on Windows, UTF-8 elsewhere).
QByteArray paraBytes(const QString &texto);
// Those bytes back to the text that was typed (an input the console offers again).
QString deBytes(const QByteArray &bytes);

// Bytes of a reply to display text: UTF-8, invalid bytes shown as U+FFFD.
QString paraExibicao(const QByteArray &bytes);

// The text without blanks and control characters (every character up to U+0020) at either end.
// QString::trimmed keeps other control characters and removes Unicode blanks; inputs are trimmed with
// this one everywhere.
QString aparado(const QString &texto);

// The text as one line of a memo: each line break in it (CR LF, LF CR, a lone CR or a lone LF) becomes a
// line separator (U+2028), which the memo shows as a break inside the line. The Integrador client's own
// failure text breaks with LF CR, and must not show an empty line in between.
QString umaLinha(const QString &texto);

// The console's integer text: leading spaces (only U+0020) skipped, an optional sign, then decimal
// digits or a hexadecimal number introduced by "$", "x", "X", "0x" or "0X"; nothing may follow, not even
// a blank; the value must fit a signed 32-bit integer. No value when the text does not convert.
std::optional<int> inteiro(const QString &texto);

// Text as a memo shows it: a line longer than LinhaMaximaMemo characters is shown cut into lines of that
// length. The text widget lays out a whole line at once, and one line of hundreds of kilobytes (the Base64
// of a large sale, a document on one line) would hold the window for seconds.
constexpr qsizetype LinhaMaximaMemo = 8192;
QString paraMemo(const QString &texto);

} // namespace Texto
