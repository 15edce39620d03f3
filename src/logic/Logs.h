// The device log carried by a successful ExtrairLogs reply, as the log page lists it.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace Logs {

// Lines added under the reply when the reply's result code is "15000": an empty line, the section's
// header, the log's lines decoded from UTF-8, and the closing line, joined by "\n". The log is every line of
// the reply's line list from line 5 on, joined again and decoded from Base64 (empty with fewer than six
// lines). No value for any other result code.
std::optional<QString> secaoLog(const QByteArray &resposta);

// The log itself, as the device sent it: the Base64 text of the lines from line 5 on, decoded. No value for a
// result code other than "15000".
std::optional<QByteArray> logDecodificado(const QByteArray &resposta);

} // namespace Logs
