/*
 * Wraps the operating system for the emulator, with a Windows and a POSIX version of each
 * function. Paths cross the interface as UTF-8 strings, converted through char8_t so non-ASCII
 * names survive on both systems. Files are read whole and written atomically by writing a
 * per-process temporary, syncing it and renaming it over the target; selo gives size, change time
 * and identity so callers can tell whether a file changed. A signal handler and, on Windows,
 * window messages set one shared flag that fimPedido reports, and Trava holds an exclusive lock on
 * a file between prende and solta.
 */
#include "emulator/Sistema.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#else
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace emulador::sistema {

fs::path caminho(const std::string &utf8) {
    // Reinterpreting the bytes as char8_t makes fs::path decode them as UTF-8 regardless of locale
    // or code page.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8(const fs::path &p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

void criaPasta(const std::string &pasta) {
    std::error_code ec;
    // Errors are ignored; an existing folder is not one.
    fs::create_directories(caminho(pasta), ec);
}

bool podeGravarEm(const std::string &pasta) {
    // The process id keeps probes of concurrent processes apart; the probe goes through
    // gravaAtomico, the same path real writes take.
    const std::string prova = pasta + "/.mfe-emulador-prova" + std::to_string(processo());
    if (!gravaAtomico(prova, std::string()))
        return false;
    remove(prova);
    return true;
}

namespace {
// Set by the signal handler and read by fimPedido; atomic so both sides share it.
std::atomic<bool> g_fim{false};
void aoSinal(int) {
    g_fim = true;
}

std::string pastaDe(const fs::path &arquivo) {
    return utf8(arquivo.parent_path());
}
std::string temporarioDe(const std::string &arquivo) {
    // e.g. "estado.json" in process 42 becomes "estado.json.tmp42".
    return arquivo + ".tmp" + std::to_string(processo());
}
} // namespace

#ifdef _WIN32

namespace {
std::wstring largo(const std::string &utf8) {
    return caminho(utf8).wstring();
}

std::string doModulo(HMODULE m) {
    std::wstring nome(MAX_PATH, L'\0');
    for (;;) {
        // GetModuleFileNameW returns the buffer size when the name was cut, so only n < size means
        // the full name fit; otherwise the buffer doubles and it retries.
        const DWORD n = GetModuleFileNameW(m, nome.data(), static_cast<DWORD>(nome.size()));
        if (n == 0)
            return ".";
        if (n < nome.size()) {
            nome.resize(n);
            return pastaDe(fs::path(nome));
        }
        nome.resize(nome.size() * 2);
    }
}

// Shared with every kind of access, deletion included: a reader never stands in the way of a writer putting
// a new file in place.
constexpr DWORD PartilhaTotal = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
} // namespace

std::string variavel(const char *nome) {
    const std::wstring w = largo(nome);
    const wchar_t *v = _wgetenv(w.c_str());
    return v ? utf8(fs::path(v)) : std::string();
}

void defineVariavel(const char *nome, const std::string &valor) {
    _wputenv_s(largo(nome).c_str(), largo(valor).c_str());
}

std::string pastaDoModulo() {
    HMODULE m = nullptr;
    // The address of this function picks the module that contains this code; the reference count
    // is left unchanged, so nothing needs releasing.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&pastaDoModulo), &m))
        return ".";
    return doModulo(m);
}

std::string pastaDoPrograma() {
    // A null module means the executable itself.
    return doModulo(nullptr);
}

std::vector<std::string> argumentos(int, char **) {
    int n = 0;
    // argc and argv are ignored: the wide command line keeps non-ASCII arguments that the narrow
    // ones may lose.
    wchar_t **w = CommandLineToArgvW(GetCommandLineW(), &n);
    std::vector<std::string> r;
    for (int i = 0; w && i < n; ++i)
        r.push_back(utf8(fs::path(w[i])));
    // The array from CommandLineToArgvW is owned by the caller and freed with LocalFree.
    LocalFree(w);
    return r;
}

std::string pastaIntegradorPadrao() {
    return "C:/Integrador";
}

std::string pastaDadosUsuario() {
    const std::string local = variavel("LOCALAPPDATA");
    return local.empty() ? pastaDoPrograma() : local;
}

void preparaFim() {
    std::signal(SIGINT, aoSinal);
    std::signal(SIGBREAK, aoSinal);
    std::signal(SIGTERM, aoSinal);
    // The main thread's message queue exists from its first look at it.
    MSG m;
    // Creates the queue without taking any message, so WM_CLOSE or WM_QUIT sent later is waiting
    // for fimPedido.
    PeekMessageW(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

bool fimPedido() {
    MSG m;
    // Takes at most one WM_CLOSE and one WM_QUIT per call; once set, the flag never goes back to
    // false.
    if (PeekMessageW(&m, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE) ||
        PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        g_fim = true;
    return g_fim;
}

std::tm horaLocal(std::time_t t) {
    std::tm tm{};
    // The reentrant variant fills the caller's tm instead of shared static storage.
    localtime_s(&tm, &t);
    return tm;
}

long long processo() {
    return static_cast<long long>(GetCurrentProcessId());
}

bool le(const std::string &arquivo, std::string &dados) {
    dados.clear();
    // Full sharing lets a writer rename a new file over this one while it is being read.
    HANDLE h = CreateFileW(largo(arquivo).c_str(), GENERIC_READ, PartilhaTotal, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    char bloco[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(h, bloco, sizeof bloco, &n, nullptr)) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        dados.append(bloco, n);
    }
    CloseHandle(h);
    // On a read error the partial data is discarded, so callers never see half a file.
    if (!ok)
        dados.clear();
    return ok;
}

// The privacy flag has no effect here.
bool gravaAtomico(const std::string &arquivo, const std::string &dados, bool) {
    const std::string tmp = temporarioDe(arquivo);
    HANDLE h = CreateFileW(largo(tmp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    size_t feito = 0;
    bool ok = true;
    while (ok && feito < dados.size()) {
        DWORD n = 0;
        // Each write is capped at 1 GiB so the length fits a DWORD; requiring n > 0 stops the loop
        // if nothing was written.
        const DWORD pedaco = static_cast<DWORD>(std::min<size_t>(dados.size() - feito, 1u << 30));
        ok = WriteFile(h, dados.data() + feito, pedaco, &n, nullptr) && n > 0;
        feito += n;
    }
    // The data reaches disk before the rename, so the target holds either the old or the new
    // complete contents.
    ok = FlushFileBuffers(h) && ok;
    CloseHandle(h);
    if (!ok || !renomeia(tmp, arquivo)) {
        // On any failure the temporary is removed and the target is left untouched.
        DeleteFileW(largo(tmp).c_str());
        return false;
    }
    return true;
}

bool renomeia(const std::string &de, const std::string &para) {
    return MoveFileExW(largo(de).c_str(), largo(para).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool remove(const std::string &arquivo) {
    // A file already missing counts as removed, so repeated calls succeed.
    return DeleteFileW(largo(arquivo).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool vincula(const std::string &existente, const std::string &novo) {
    // CreateHardLinkW takes the new name first and the existing file second.
    return CreateHardLinkW(largo(novo).c_str(), largo(existente).c_str(), nullptr);
}

bool selo(const std::string &arquivo, Selo &s) {
    // Opened with no access rights, only to read its metadata.
    HANDLE h = CreateFileW(largo(arquivo).c_str(), 0, PartilhaTotal, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION i{};
    const bool ok = GetFileInformationByHandle(h, &i);
    CloseHandle(h);
    if (!ok)
        return false;
    auto junta = [](DWORD alto, DWORD baixo) {
        return static_cast<long long>((static_cast<unsigned long long>(alto) << 32) | baixo);
    };
    s.tamanho = junta(i.nFileSizeHigh, i.nFileSizeLow);
    // Windows counts in 100 ns ticks, so 3 ticks become 300 ns; the epoch differs from POSIX, so
    // values are only compared, not converted.
    s.alteracaoNs = junta(i.ftLastWriteTime.dwHighDateTime, i.ftLastWriteTime.dwLowDateTime) * 100;
    s.identidade = junta(i.nFileIndexHigh, i.nFileIndexLow);
    return true;
}

namespace {
HANDLE alca(std::intptr_t a) {
    return reinterpret_cast<HANDLE>(a);
}
} // namespace

// Nothing is opened yet; prende opens the file the first time it is called.
Trava::Trava(const std::string &arquivo) : arquivo_(arquivo) {}

Trava::~Trava() {
    solta();
}

void Trava::prende() {
    // A held lock makes another prende a no-op.
    if (alca_ != -1)
        return;
    HANDLE h = CreateFileW(largo(arquivo_).c_str(), GENERIC_READ | GENERIC_WRITE, PartilhaTotal, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    OVERLAPPED o{};
    // Locks the whole possible range, both 32-bit halves at their maximum, blocking until no other
    // handle holds it.
    LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &o);
    alca_ = reinterpret_cast<std::intptr_t>(h);
}

void Trava::solta() {
    if (alca_ == -1)
        return;
    OVERLAPPED o{};
    UnlockFileEx(alca(alca_), 0, MAXDWORD, MAXDWORD, &o);
    CloseHandle(alca(alca_));
    // Resetting the marker lets prende lock again and makes the destructor's call a no-op.
    alca_ = -1;
}

#else

std::string variavel(const char *nome) {
    const char *v = std::getenv(nome);
    // POSIX values are raw bytes, passed through unchanged.
    return v ? v : "";
}

void defineVariavel(const char *nome, const std::string &valor) {
    // An empty value removes the variable rather than setting it to empty.
    if (valor.empty())
        ::unsetenv(nome);
    else
        ::setenv(nome, valor.c_str(), 1);
}

std::string pastaDoModulo() {
    Dl_info info{};
    // dladdr on this function's own address gives the file of the shared object or executable
    // containing this code.
    if (dladdr(reinterpret_cast<void *>(&pastaDoModulo), &info) && info.dli_fname)
        return pastaDe(fs::path(info.dli_fname));
    return ".";
}

std::string pastaDoPrograma() {
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    // Without /proc/self/exe the current directory is used.
    return ec ? utf8(fs::current_path(ec)) : pastaDe(p);
}

std::vector<std::string> argumentos(int argc, char **argv) {
    return std::vector<std::string>(argv, argv + argc);
}

std::string pastaIntegradorPadrao() {
    std::string base = variavel("WINEPREFIX");
    if (base.empty())
        base = (variavel("HOME").empty() ? std::string(".") : variavel("HOME")) + "/.wine";
    return base + "/drive_c/Integrador";
}

std::string pastaDadosUsuario() {
    const std::string xdg = variavel("XDG_DATA_HOME");
    if (!xdg.empty())
        return xdg;
    const std::string home = variavel("HOME");
    // The XDG default; "." stands in for an unset HOME.
    return (home.empty() ? std::string(".") : home) + "/.local/share";
}

void preparaFim() {
    std::signal(SIGINT, aoSinal);
    std::signal(SIGTERM, aoSinal);
}

bool fimPedido() {
    return g_fim;
}

std::tm horaLocal(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

long long processo() {
    return static_cast<long long>(::getpid());
}

bool le(const std::string &arquivo, std::string &dados) {
    dados.clear();
    const int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char bloco[65536];
    ssize_t n;
    // Interrupted reads are retried; the loop ends at end of file (0) or at another error
    // (negative).
    while ((n = ::read(fd, bloco, sizeof bloco)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            dados.append(bloco, static_cast<size_t>(n));
    ::close(fd);
    if (n < 0)
        dados.clear();
    // Success only when end of file was reached.
    return n == 0;
}

bool gravaAtomico(const std::string &arquivo, const std::string &dados, bool privado) {
    const std::string tmp = temporarioDe(arquivo);
    ::unlink(tmp.c_str());
    // privado restricts the file to its owner (0600); otherwise others may read it (0644).
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, privado ? 0600 : 0644);
    if (fd < 0)
        return false;
    size_t feito = 0;
    bool ok = true;
    while (ok && feito < dados.size()) {
        const ssize_t n = ::write(fd, dados.data() + feito, dados.size() - feito);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        feito += ok ? static_cast<size_t>(n) : 0;
    }
    // Data is synced before the rename, so a crash leaves either the old file or the complete new
    // one.
    ok = ::fdatasync(fd) == 0 && ok;
    ::close(fd);
    if (!ok || !renomeia(tmp, arquivo)) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool renomeia(const std::string &de, const std::string &para) {
    // rename replaces an existing target in one step when both are on the same file system.
    return ::rename(de.c_str(), para.c_str()) == 0;
}

bool remove(const std::string &arquivo) {
    // ENOENT counts as success, so removing twice is not an error.
    return ::unlink(arquivo.c_str()) == 0 || errno == ENOENT;
}

bool vincula(const std::string &existente, const std::string &novo) {
    return ::link(existente.c_str(), novo.c_str()) == 0;
}

bool selo(const std::string &arquivo, Selo &s) {
    struct stat st {};
    if (::stat(arquivo.c_str(), &st) != 0)
        return false;
    s.tamanho = static_cast<long long>(st.st_size);
    // e.g. 2 s and 5 ns give 2000000005.
    s.alteracaoNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    // The inode number changes when a new file is renamed into place, even with equal size and
    // time.
    s.identidade = static_cast<long long>(st.st_ino);
    return true;
}

Trava::Trava(const std::string &arquivo)
    : alca_(::open(arquivo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {}

Trava::~Trava() {
    if (alca_ != -1)
        ::close(static_cast<int>(alca_));
}

void Trava::prende() {
    // flock blocks until the exclusive lock is granted; a wait cut short by a signal is retried.
    if (alca_ != -1)
        while (::flock(static_cast<int>(alca_), LOCK_EX) != 0 && errno == EINTR) {
        }
}

void Trava::solta() {
    // The descriptor stays open so the lock can be taken again; closing it in the destructor also
    // releases the lock.
    if (alca_ != -1)
        ::flock(static_cast<int>(alca_), LOCK_UN);
}

#endif

} // namespace emulador::sistema
