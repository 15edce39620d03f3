// Files the user chooses and files the console keeps: reading a chosen document, writing a kept one
// without ever leaving it half-written.
#pragma once

#include <QByteArray>
#include <QString>

namespace Arquivos {

// True when the path names an existing file (a folder is not a file).
bool existe(const QString &caminho);

// The name part of a path: the file name with its extension, without folders.
QString nomeParte(const QString &caminho);

enum class Leitura { Lido, NaoEncontrado, Falhou };

// The file's lines, each followed by LF CR (0x0A 0x0D), the last one included. A line ends at LF; a CR just
// before the LF belongs to the break. The bytes are not converted. 'texto' is empty unless Lido.
Leitura leLinhas(const QString &caminho, QByteArray &texto);

// Writes 'dados' to 'caminho' through a temporary file beside it and an atomic rename, creating the folder
// when missing: an existing file stays as it was until the new one is complete. On failure returns false
// and, in 'erro', a sentence for the user naming the file and the reason.
bool grava(const QString &caminho, const QByteArray &dados, QString *erro = nullptr);

} // namespace Arquivos
