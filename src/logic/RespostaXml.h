// The Integrador's reply XML as the pages show it: backslash escapes removed, then re-indented. The
// network configurations of the MF-e status reply are shown the same way.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace RespostaXml {

// The text with its backslash escapes removed: a backslash before a double quote is dropped, a backslash
// and the character after it are both dropped (a byte that does not start a valid UTF-8 sequence counts
// as one character), a backslash at the very end is dropped.
QByteArray RemoveEscapes(const QByteArray &texto);

// Re-indented XML: each element on its own line two blanks deeper than its parent, text-only elements on
// one line, CR LF line ends. Raises xmlutil::ErroXml when the text is not well-formed.
QByteArray FormatXMLString(const QByteArray &xml);

// RemoveEscapes and FormatXMLString, decoded for display and cut into memo lines. Raises xmlutil::ErroXml
// when the unescaped text is not well-formed.
QStringList linhas(const QByteArray &xml);

// The reply file as a page shows it: as linhas(); when removing escapes leaves no well-formed XML, the
// file re-indented without removing them; when even that fails, the file as it is. Never raises.
QStringList linhasDaResposta(const QByteArray &xml);

// The block over the reply string after an Integrador call: a title line, the reply file as linhasDaResposta
// gives it, a closing line. Empty when no reply file answered (an empty text).
QStringList bloco(const QByteArray &xml);

} // namespace RespostaXml
