// The .ini beside the executable, read and written the way the platform's profile functions do it:
// section and key names match whatever their letter case, and writing one value leaves every other line
// of the file as it was (comments, other sections and keys, their order and line ends).
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace PerfilIni {

// The value of 'chave' in the first section named 'secao', without the blanks around it and without a
// pair of quotes around it; nothing when the section or the key is absent.
std::optional<QByteArray> valor(const QByteArray &texto, const QByteArray &secao, const QByteArray &chave);

// The text with 'chave' of 'secao' set to 'novo': the key's line rewritten in place, or a line added
// at the end of the section, or the section added at the end of the text.
QByteArray comValor(const QByteArray &texto, const QByteArray &secao, const QByteArray &chave,
                    const QByteArray &novo);

// The value in the file; empty when the file, the section or the key is missing or cannot be read.
QString le(const QString &arquivo, const QByteArray &secao, const QByteArray &chave);

// Writes the value into the file, creating it when missing and replacing it whole only once the new
// text is safely on disk. False, with the reason in 'erro', when the file cannot be read or written.
bool grava(const QString &arquivo, const QByteArray &secao, const QByteArray &chave, const QString &novo,
           QString *erro = nullptr);

} // namespace PerfilIni
