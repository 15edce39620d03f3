// Help files: rich text (the subset such files use) or plain text, into a QTextDocument.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace LeitorRtf {

// Fills 'doc' from the file's bytes: RTF when they start with "{\rtf", else plain text (UTF-8, or
// Windows-1252 when not valid UTF-8). A malformed file gives what could be read.
void carrega(QTextDocument *doc, const QByteArray &dados);

// Windows-1252 bytes to text.
QString deWindows1252(const QByteArray &dados);

} // namespace LeitorRtf
