// Everything that differs between Windows and the other systems lives here.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <stdexcept>

namespace Plataforma {

// An error raised by the platform (a version record or a file that cannot be read, ...). It reaches the
// window's standard error box.
class ErroPlataforma : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The running executable. Tests stage a program folder elsewhere and point the console at it (an empty
// path: the real one). Returns the path it replaces.
QString defineExecutavel(const QString &caminho);
QString caminhoExecutavel();
// The executable's folder, with its trailing separator.
QString pastaPrograma();

// The folder of what the console writes: its .ini, Retornos, Temp, Para_Cancelar and the call history, with
// its trailing separator. It is the program folder when this process can write there (a build folder, a
// copy in the user's own folder), else the user's data folder (an installed program belongs to root).
// Decided once for the program folder, so once in a running program; the user's folder is created then,
// and when it has no .ini yet it starts with a copy of the program folder's one, so settings an
// administrator left there (the driver's path) reach every user.
QString pastaDados();
// The user's data folder: QuiloraVoda in the system's per-user data location (~/.local/share/QuiloraVoda,
// or under XDG_DATA_HOME; %LOCALAPPDATA%\QuiloraVoda on Windows), with its trailing separator.
QString pastaUsuario();
// Tests put the user's data folder elsewhere (an empty path: the real one). Returns the one it replaces.
QString definePastaUsuario(const QString &pasta);
// The .ini the window and the command-line runner share: QuiloraVoda.ini in the data folder.
QString arquivoIni();

// File name of the driver library beside the executable.
QString nomeDriver();
// The driver library the console binds: the path in the .ini (section DLL, key CAMINHO: the vendor's driver
// where its installer put it), else the driver's name, which is looked for beside the executable.
QString driverConfigurado(const QString &arquivoIni);
// Where the library of 'driver' is: a relative path (the bare name included) is taken from the program
// folder.
QString caminhoDriver(const QString &driver);

// Loads a library by its full path, for the life of the process: it is never unloaded, and loading it again
// hands back the same module. While it loads, the system shows no critical-error dialog (Windows:
// SetErrorMode). Null, with the system's reason in 'erro', when it will not load.
void *carregaBiblioteca(const QString &caminho, QString &erro);
// An entry of a loaded library by its exported name; null when the library has none of that name.
QFunctionPointer entradaBiblioteca(void *biblioteca, const char *nome);

// The version record of an executable or library (only FileVersion is used by the console).
struct TEXEVersionData {
    QString CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, LegalTrademarks,
        OriginalFileName, ProductName, ProductVersion, Comments, PrivateBuild, SpecialBuild;
};
// Windows: the version resource (its first translation), for the program and for a library alike; empty
// for a file without one. Elsewhere: the running program has the build's version; a library has
// the version suffix of the file its name resolves to (libmfe.so -> libmfe.so.1.4.2 gives 1.4.2), empty
// when there is none. Raises ErroPlataforma when the file cannot be read.
void GetEXEVersionData(const QString &FileName, TEXEVersionData &dados);

// Root of the Integrador's Input and Output folders. The .ini may name another one (section INTEGRADOR,
// key PASTA).
QString pastaIntegrador(const QString &arquivoIni);

// Creates (or truncates) a file and writes all of 'dados'. Tells why it could not.
enum class FalhaGravacao { Nenhuma, PastaAusente, SemPermissao, Outra };
FalhaGravacao gravaArquivo(const QString &caminho, const QByteArray &dados);

// Reads a whole file that another process may be writing. Windows: the file is opened denying writers, so
// an open that fails means a writer holds it. Elsewhere nothing can deny writers: a file whose size or
// time changes while it is read counts as held by a writer. False with the reason in 'erro' when the
// file cannot be read whole or exceeds 'maximo' bytes.
bool leArquivoSemEscritores(const QString &caminho, qint64 maximo, QByteArray &dados, QString &erro);

// Whether a process of this id is running (the call history asks it of the process that left a call in
// progress). An id the system has given to another process since counts as running.
bool processoAtivo(qint64 pid);

// Makes what has been written to an existing file, through any handle, reach the disk. False when it cannot
// be opened or flushed.
bool sincronizaArquivo(const QString &caminho);

} // namespace Plataforma
