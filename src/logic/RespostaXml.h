// The Integrador's reply XML as the pages show it: backslash escapes removed, then re-indented. The
// network configurations of the MF-e status reply are shown the same way.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace RespostaXml {

// The text with its backslash escapes removed: a backslash before a double quote is dropped, a backslash
// and the character after it are both dropped, a backslash at the very end is dropped.
QByteArray RemoveEscapes(const QByteArray &texto);

// Re-indented XML: each element on its own line two blanks deeper than its parent, text-only elements on
// one line, CR LF line ends. Raises xmlutil::ErroXml when the text is not well-formed.
QByteArray FormatXMLString(const QByteArray &xml);

// RemoveEscapes and FormatXMLString, decoded for display and cut into memo lines.
QStringList linhas(const QByteArray &xml);

} // namespace RespostaXml
