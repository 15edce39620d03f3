// Files the user chooses and files the console keeps: reading a chosen document, writing a kept one
// without ever leaving it half-written.
#pragma once

#include "xmlutil/XmlDoc.h"

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <optional>

namespace Arquivos {

// True when the path names an existing file (a folder is not a file).
bool existe(const QString &caminho);

// The name part of a path: the file name with its extension, without folders.
QString nomeParte(const QString &caminho);

enum class Leitura { Lido, NaoEncontrado, Falhou };

// The whole file, byte for byte ('dados' is empty unless Lido).
Leitura le(const QString &caminho, QByteArray &dados);

// The same, or nothing with a sentence for the user in 'erro' that names the file and says what is wrong.
std::optional<QByteArray> le(const QString &caminho, QString &erro);

// The path as the C++ library and the XML layer take it: built from the UTF-16 text, so a folder with
// accents (C:\Users\João) is the same folder on every system.
std::filesystem::path caminhoNativo(const QString &caminho);

// The file's lines, each followed by LF CR (0x0A 0x0D), the last one included. A line ends at LF; a CR just
// before the LF belongs to the break. The bytes are not converted. 'texto' is empty unless Lido.
Leitura leLinhas(const QString &caminho, QByteArray &texto);
// The same lines from bytes already read.
QByteArray emLinhas(const QByteArray &dados);

// A document file the user named, read whole ('dados', when given, gets its bytes) and parsed. When the file
// is missing or cannot be read, is not well-formed, or brings a document type declaration or entities of its
// own, the document is empty and 'erro' (when given) says so in a sentence for the user.
xmlutil::Documento leXml(const QString &caminho, QByteArray *dados = nullptr, QString *erro = nullptr);
// Why a text did not parse, for such a sentence: the parser's reason and, when it has one, its line.
QString motivoXml(const xmlutil::ResultadoParse &r);

// Writes 'dados' to 'caminho' through a temporary file beside it and an atomic rename, creating the folder
// when missing: an existing file stays as it was until the new one is complete. On failure returns false
// and, in 'erro', a sentence for the user naming the file and the reason.
bool grava(const QString &caminho, const QByteArray &dados, QString *erro = nullptr);

// The files the console keeps, named after the document the user chose (its name part):
// Retornos/Resp_<nome> (a returned CF-e), Retornos/RespCanc_<nome> (a returned CFeCanc), Temp/Canc_<nome>
// (the CFeCanc generated from an emitted CF-e) and Para_Cancelar/C_<nome> (the one generated after a sale).
enum class Saida { Retorno, RetornoCancelamento, CFeCancGerado, ParaCancelar };
// "Resp_<nome>", "RespCanc_<nome>", ...: the kept file's name.
QString nomeSaida(Saida s, const QString &nome);
// Its folder ("Retornos", "Temp", "Para_Cancelar").
QString pastaSaida(Saida s);
// The kept file's path in the folder that holds Retornos, Temp and Para_Cancelar ('pasta', with or without
// its trailing separator).
QString caminhoSaida(const QString &pasta, Saida s, const QString &nome);
// The kept file's folder as a message names it: its bare name ("Retornos") when the data folder is the
// program folder, as the console always said, else its whole path in the system's notation (the user's
// data folder, which the user would not guess).
QString pastaExibida(Saida s, const QString &pastaDados, const QString &pastaPrograma);
// " na pasta <pastaExibida>" and, when 'nome' is given, " com nome: <nomeSaida>": where a message says a
// file was kept.
QString ondeFicou(Saida s, const QString &nome, const QString &pastaDados, const QString &pastaPrograma);

} // namespace Arquivos
