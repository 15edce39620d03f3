/*
 * Provides what the console needs from the system: its folders and .ini, the driver library's
 * location, loading and version record, the Integrador root, and low-level file writing, guarded
 * reading, process checks and flushing. Paths flow from caminhoExecutavel through pastaPrograma
 * into pastaDados, which caches its choice under a mutex. arquivoIni, driverConfigurado and
 * caminhoDriver build on those. Loader, version record and file-descriptor helpers each have one
 * body for Windows and one for other systems, picked at compile time.
 */
#include "access/Plataforma.h"

#include "access/PerfilIni.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <utility>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>
#ifdef Q_OS_WIN
#include <io.h>
#include <share.h>
#ifndef NOMINMAX // mingw-w64's libstdc++ defines it for x86_64
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>
#endif

#ifndef QV_VERSAO
// Used only by the non-Windows GetEXEVersionData as the running program's version when the build
// supplies none.
#define QV_VERSAO "0.0.0"
#endif

namespace Plataforma {

namespace {
// Built on first use. Empty means no override, so caminhoExecutavel falls back to Qt's path.
QString &executavelDefinido() {
    static QString s;
    return s;
}

QString &pastaUsuarioDefinida() {
    static QString s;
    return s;
}

// Callers append file names directly, e.g. "/opt/q" becomes "/opt/q/" while "/opt/q/" stays as is.
QString comSeparador(QString p) {
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}
} // namespace

// Returns the previous value so a test can put it back.
QString defineExecutavel(const QString &caminho) {
    return std::exchange(executavelDefinido(), caminho);
}

QString caminhoExecutavel() {
    if (!executavelDefinido().isEmpty())
        return executavelDefinido();
    return QCoreApplication::applicationFilePath();
}

QString pastaPrograma() {
    // absolutePath drops the file name, e.g. "/opt/q/bin/qv" gives "/opt/q/bin/".
    return comSeparador(QFileInfo(caminhoExecutavel()).absolutePath());
}

namespace {

// Whether this process can create files in the folder: tried, since permissions alone do not say it
// (root, access lists, a read-only mount).
bool podeGravarEm(const QString &pasta) {
    // XXXXXX becomes a unique suffix, and the file is removed when prova is destroyed, so the
    // probe leaves nothing behind.
    QTemporaryFile prova(pasta + QStringLiteral(".QuiloraVoda-XXXXXX"));
    return prova.open();
}

QString escolhePastaDados(const QString &programa) {
    if (podeGravarEm(programa))
        return programa;
    const QString usuario = pastaUsuario();
    QDir().mkpath(usuario);
    const QString ini = usuario + QStringLiteral("QuiloraVoda.ini");
    const QString modelo = programa + QStringLiteral("QuiloraVoda.ini");
    // The existence check comes first so a user's own .ini is never replaced. The copy is then
    // made owner-readable and writable so later writes to it can succeed.
    if (!QFileInfo::exists(ini) && QFileInfo::exists(modelo) && QFile::copy(modelo, ini))
        QFile::setPermissions(ini, QFile::permissions(ini) | QFile::ReadOwner | QFile::WriteOwner);
    return usuario;
}

} // namespace

QString pastaUsuario() {
    if (!pastaUsuarioDefinida().isEmpty())
        return comSeparador(pastaUsuarioDefinida());
    // The generic location and a fixed name: Windows keeps it in the local (not roaming) profile, and the
    // command-line runner finds the same folder whatever its application name.
    return comSeparador(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/QuiloraVoda"));
}

QString definePastaUsuario(const QString &pasta) {
    return std::exchange(pastaUsuarioDefinida(), pasta);
}

// The mutex guards the cached decision against concurrent callers. The folder is probed only when
// nothing is cached yet or when the program folder or the user-folder override has changed.
QString pastaDados() {
    static QMutex trava;
    static QString decididoPara, dados;
    const QMutexLocker travado(&trava);
    const QString programa = pastaPrograma();
    // Tests move the program folder and the user's one; a running program never does.
    const QString chave = programa + QLatin1Char('\n') + pastaUsuarioDefinida();
    if (dados.isEmpty() || decididoPara != chave) {
        decididoPara = chave;
        dados = escolhePastaDados(programa);
    }
    return dados;
}

QString arquivoIni() {
    return pastaDados() + QStringLiteral("QuiloraVoda.ini");
}

QString nomeDriver() {
#ifdef Q_OS_WIN
    return QStringLiteral("mfe.dll");
#else
    return QStringLiteral("libmfe.so");
#endif
}

QString driverConfigurado(const QString &arquivoIni) {
    // PerfilIni::le gives an empty string for a missing file, section or key; each of those falls
    // back to the bare driver name.
    const QString caminho = PerfilIni::le(arquivoIni, "DLL", "CAMINHO");
    return caminho.isEmpty() ? nomeDriver() : QDir::toNativeSeparators(caminho);
}

QString caminhoDriver(const QString &driver) {
    // Backslashes from the .ini are turned into slashes first so isAbsolutePath judges them, e.g.
    // "mfe.dll" becomes the program folder plus "mfe.dll".
    const QString caminho = QDir::fromNativeSeparators(driver);
    return QDir::isAbsolutePath(caminho) ? caminho : pastaPrograma() + caminho;
}

#ifdef Q_OS_WIN

namespace {
std::wstring nativo(const QString &caminho) {
    return QDir::toNativeSeparators(caminho).toStdWString();
}

// The system's own sentence for an error code, without its line break.
QString textoDoErro(DWORD codigo) {
    wchar_t *texto = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer to its own buffer in texto, hence the cast
    // of &texto. It returns the character count, 0 when it has no text.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, codigo, 0, reinterpret_cast<wchar_t *>(&texto), 0, nullptr);
    // trimmed removes the trailing line break.
    QString r = n ? QString::fromWCharArray(texto, static_cast<qsizetype>(n)).trimmed() : QString();
    LocalFree(texto);
    // Without system text the result reads e.g. "erro do sistema (código 126)".
    return QStringLiteral("%1 (código %2)")
        .arg(r.isEmpty() ? QStringLiteral("erro do sistema") : r)
        .arg(codigo);
}
} // namespace

void *carregaBiblioteca(const QString &caminho, QString &erro) {
    const UINT anterior = SetErrorMode(SEM_FAILCRITICALERRORS);
    HMODULE m = LoadLibraryW(nativo(caminho).c_str());
    // Read at once, before the SetErrorMode calls below can touch the thread's last error.
    const DWORD codigo = GetLastError();
    SetErrorMode(anterior);
    SetErrorMode(0);
    if (!m)
        erro = textoDoErro(codigo);
    return m;
}

QFunctionPointer entradaBiblioteca(void *biblioteca, const char *nome) {
    // GetProcAddress gives null for a name the module does not export.
    return reinterpret_cast<QFunctionPointer>(GetProcAddress(static_cast<HMODULE>(biblioteca), nome));
}

void GetEXEVersionData(const QString &FileName, TEXEVersionData &dados) {
    // Cleared first so every early return leaves all fields empty.
    dados = {};
    const std::wstring arquivo = nativo(FileName);
    auto falha = [&](DWORD codigo) {
        return ErroPlataforma(QStringLiteral("Não foi possível ler o registro de versão de \"%1\": %2.")
                                  .arg(QDir::toNativeSeparators(FileName), textoDoErro(codigo))
                                  .toStdString());
    };
    DWORD alca = 0;
    const DWORD tamanho = GetFileVersionInfoSizeW(arquivo.c_str(), &alca);
    if (tamanho == 0) {
        const DWORD codigo = GetLastError();
        // A library without a version resource has no version, as elsewhere a name without a suffix.
        if (codigo == ERROR_RESOURCE_DATA_NOT_FOUND || codigo == ERROR_RESOURCE_TYPE_NOT_FOUND ||
            codigo == ERROR_RESOURCE_NAME_NOT_FOUND)
            return;
        throw falha(codigo);
    }
    std::vector<char> registro(tamanho);
    if (!GetFileVersionInfoW(arquivo.c_str(), 0, tamanho, registro.data()))
        throw falha(GetLastError());
    // Matches one entry of the Translation value: a language WORD then a code-page WORD. Only the
    // first entry is read, and the size check ensures at least one exists.
    struct Traducao {
        WORD lingua, paginaDeCodigo;
    } *traducao = nullptr;
    UINT n = 0;
    if (!VerQueryValueW(registro.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&traducao),
                        &n) ||
        n < sizeof(Traducao))
        throw falha(GetLastError());
    // Each field is four lowercase hex digits, e.g. language 0x0416 and code page 0x04b0 give
    // "\StringFileInfo\041604b0\".
    const QString chave = QStringLiteral("\\StringFileInfo\\%1%2\\")
                              .arg(traducao->lingua, 4, 16, QLatin1Char('0'))
                              .arg(traducao->paginaDeCodigo, 4, 16, QLatin1Char('0'));
    // Pairs each resource string name with the member it fills, so one loop covers all twelve.
    const std::pair<const char *, QString TEXEVersionData::*> campos[] = {
        {"CompanyName", &TEXEVersionData::CompanyName},
        {"FileDescription", &TEXEVersionData::FileDescription},
        {"FileVersion", &TEXEVersionData::FileVersion},
        {"InternalName", &TEXEVersionData::InternalName},
        {"LegalCopyright", &TEXEVersionData::LegalCopyright},
        {"LegalTrademarks", &TEXEVersionData::LegalTrademarks},
        {"OriginalFileName", &TEXEVersionData::OriginalFileName},
        {"ProductName", &TEXEVersionData::ProductName},
        {"ProductVersion", &TEXEVersionData::ProductVersion},
        {"Comments", &TEXEVersionData::Comments},
        {"PrivateBuild", &TEXEVersionData::PrivateBuild},
        {"SpecialBuild", &TEXEVersionData::SpecialBuild},
    };
    for (const auto &[nome, campo] : campos) {
        const std::wstring caminho = (chave + QLatin1String(nome)).toStdWString();
        wchar_t *texto = nullptr;
        // A string the resource lacks leaves its field empty.
        if (VerQueryValueW(registro.data(), caminho.c_str(), reinterpret_cast<void **>(&texto), &n) && texto)
            dados.*campo = QString::fromWCharArray(texto);
    }
}

#else

void *carregaBiblioteca(const QString &caminho, QString &erro) {
    // RTLD_NOW resolves every symbol at load, so unresolved dependencies fail here rather than at
    // a later call. RTLD_LOCAL keeps its symbols from libraries loaded afterwards.
    void *h = dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        erro = QString::fromLocal8Bit(dlerror());
    return h;
}

QFunctionPointer entradaBiblioteca(void *biblioteca, const char *nome) {
    return reinterpret_cast<QFunctionPointer>(dlsym(biblioteca, nome));
}

void GetEXEVersionData(const QString &FileName, TEXEVersionData &dados) {
    // Cleared first, like the Windows version, so a file without a suffix yields empty fields.
    dados = {};
    QFileInfo fi(FileName);
    if (!fi.exists() || !fi.isReadable())
        throw ErroPlataforma(
            QStringLiteral("Não foi possível ler o registro de versão de \"%1\": arquivo inacessível.")
                .arg(QDir::toNativeSeparators(FileName))
                .toStdString());
    // Paths are compared whole, so only the running executable takes the build's version.
    if (fi.absoluteFilePath() == QFileInfo(caminhoExecutavel()).absoluteFilePath()) {
        dados.FileVersion = QStringLiteral(QV_VERSAO);
        dados.ProductVersion = dados.FileVersion;
        dados.ProductName = QStringLiteral("QuiloraVoda");
        return;
    }
    static const QRegularExpression sufixo(QStringLiteral("\\.so\\.(\\d+(?:\\.\\d+)*)$"));
    // canonicalFilePath follows symlinks, e.g. "libmfe.so" linked to "libmfe.so.1.4.2" gives
    // "1.4.2", while a plain "libmfe.so" gives no match.
    auto m = sufixo.match(fi.canonicalFilePath());
    if (m.hasMatch())
        dados.FileVersion = m.captured(1);
}

#endif

QString pastaIntegrador(const QString &arquivoIni) {
    // An empty .ini path skips the lookup and goes straight to the default.
    if (!arquivoIni.isEmpty()) {
        const QString p = PerfilIni::le(arquivoIni, "INTEGRADOR", "PASTA");
        if (!p.isEmpty())
            return QDir::cleanPath(p);
    }
#ifdef Q_OS_WIN
    return QStringLiteral("C:/Integrador");
#else
    // For example, with HOME=/home/u and no WINEPREFIX the result is
    // "/home/u/.wine/drive_c/Integrador".
    QString prefixo = qEnvironmentVariable("WINEPREFIX");
    if (prefixo.isEmpty())
        prefixo = QDir::homePath() + QStringLiteral("/.wine");
    return QDir::cleanPath(prefixo + QStringLiteral("/drive_c/Integrador"));
#endif
}

namespace {

#ifdef Q_OS_WIN
int abre(const QString &caminho, int modo, int partilha) {
    int fd = -1;
    // _O_BINARY stops CR LF translation. fd keeps -1 and errno is set when the open fails.
    _wsopen_s(&fd, reinterpret_cast<const wchar_t *>(caminho.utf16()), modo | _O_BINARY, partilha,
              _S_IREAD | _S_IWRITE);
    return fd;
}
int fecha(int fd) {
    return _close(fd);
}
long long escreve(int fd, const char *p, size_t n) {
    // The count parameter is unsigned, so each call writes at most 1 GiB. The loops in
    // gravaArquivo and leArquivoSemEscritores carry on with the rest.
    return _write(fd, p, static_cast<unsigned>(std::min<size_t>(n, 1u << 30)));
}
long long le(int fd, char *p, size_t n) {
    return _read(fd, p, static_cast<unsigned>(std::min<size_t>(n, 1u << 30)));
}
using Estado = struct _stat64;
int estado(int fd, Estado &st) {
    return _fstat64(fd, &st);
}
long long alteracaoNs(const Estado &st) {
    // st_mtime holds whole seconds only; it is scaled so both platforms compare times in the same
    // unit.
    return static_cast<long long>(st.st_mtime) * 1000000000LL;
}
#else
int abre(const QString &caminho, int modo, int) {
    // O_CLOEXEC keeps the descriptor out of child processes. The share argument has no meaning
    // here, and 0666 is further reduced by the umask.
    return ::open(QFile::encodeName(caminho).constData(), modo | O_CLOEXEC, 0666);
}
int fecha(int fd) {
    return ::close(fd);
}
long long escreve(int fd, const char *p, size_t n) {
    return ::write(fd, p, n);
}
long long le(int fd, char *p, size_t n) {
    return ::read(fd, p, n);
}
using Estado = struct stat;
int estado(int fd, Estado &st) {
    return ::fstat(fd, &st);
}
long long alteracaoNs(const Estado &st) {
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}
#endif

#ifdef Q_OS_WIN
// _SH_DENYWR makes the open fail while another handle writes the file, and keeps writers out while
// it is open.
constexpr int PartilhaLivre = _SH_DENYNO, NegaEscritores = _SH_DENYWR;
#else
constexpr int PartilhaLivre = 0, NegaEscritores = 0;
#endif

// The two most common causes get fixed Portuguese text; any other code uses the C library's
// message.
QString motivoSistema(int e) {
    switch (e) {
    case ENOENT:
        return QStringLiteral("arquivo não encontrado");
    case EACCES:
    case EPERM:
        return QStringLiteral("acesso negado");
    default:
        return QString::fromLocal8Bit(std::strerror(e));
    }
}

} // namespace

FalhaGravacao gravaArquivo(const QString &caminho, const QByteArray &dados) {
    int fd = abre(caminho, O_WRONLY | O_CREAT | O_TRUNC, PartilhaLivre);
    if (fd < 0) {
        const int e = errno;
        if (e == EACCES || e == EPERM)
            return FalhaGravacao::SemPermissao;
        // O_CREAT makes the file itself, so ENOENT or ENOTDIR mean a folder in the path is
        // missing.
        return e == ENOENT || e == ENOTDIR ? FalhaGravacao::PastaAusente : FalhaGravacao::Outra;
    }
    const char *p = dados.constData();
    size_t resta = static_cast<size_t>(dados.size());
    bool ok = true;
    while (ok && resta > 0) {
        long long n = escreve(fd, p, resta);
        // An interrupted write is simply retried. A zero or failed write ends the loop as Outra.
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok) {
            p += n;
            resta -= static_cast<size_t>(n);
        }
    }
    // fecha is evaluated first, so the descriptor is closed even after a failed write, and a
    // failing close also counts as failure.
    ok = fecha(fd) == 0 && ok;
    return ok ? FalhaGravacao::Nenhuma : FalhaGravacao::Outra;
}

bool leArquivoSemEscritores(const QString &caminho, qint64 maximo, QByteArray &dados, QString &erro) {
    dados.clear();
    int fd = abre(caminho, O_RDONLY, NegaEscritores);
    if (fd < 0) {
        erro = motivoSistema(errno);
        return false;
    }
    Estado antes{}, depois{};
    bool ok = estado(fd, antes) == 0;
    // The size is checked before resize, so an oversized file never allocates its buffer.
    if (ok && antes.st_size > maximo) {
        erro = QStringLiteral("arquivo grande demais (%1 bytes)").arg(static_cast<qint64>(antes.st_size));
        ok = false;
    }
    if (ok) {
        dados.resize(static_cast<qsizetype>(antes.st_size));
        qsizetype lido = 0;
        while (ok && lido < dados.size()) {
            long long n = le(fd, dados.data() + lido, static_cast<size_t>(dados.size() - lido));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                erro = motivoSistema(errno);
            // A zero read before the expected size means the file shrank, which the message below
            // reports as a change.
            ok = n > 0;
            lido += ok ? static_cast<qsizetype>(n) : 0;
        }
        if (!ok && erro.isEmpty())
            erro = QStringLiteral("o arquivo mudou durante a leitura");
    }
    // The size and modification time are compared against the values taken before reading; any
    // difference means another process wrote meanwhile.
    if (ok && (estado(fd, depois) != 0 || depois.st_size != antes.st_size ||
               alteracaoNs(depois) != alteracaoNs(antes))) {
        erro = QStringLiteral("o arquivo mudou durante a leitura");
        ok = false;
    }
    fecha(fd);
    if (!ok)
        dados.clear();
    return ok;
}

bool processoAtivo(qint64 pid) {
    // Zero and negative ids would address process groups with kill, so they are rejected on every
    // system.
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!h)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD codigo = 0;
    // A process that has ended but is still held open reports its exit code, not STILL_ACTIVE.
    const bool ativo = GetExitCodeProcess(h, &codigo) && codigo == STILL_ACTIVE;
    CloseHandle(h);
    return ativo;
#else
    // Signal 0 checks without sending; a process of another user refuses it, but exists.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

bool sincronizaArquivo(const QString &caminho) {
    QFile f(caminho);
    // ExistingOnly stops a missing file from being created. Write access is needed because
    // FlushFileBuffers requires a handle that can write.
    if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
#ifdef Q_OS_WIN
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(f.handle())));
#else
    // fdatasync flushes the file's cached data whichever descriptor wrote it.
    return ::fdatasync(f.handle()) == 0;
#endif
}

} // namespace Plataforma
