// What the emulator asks of the operating system: files, the lock between processes, its own folders, the
// environment and the clock. Everything that differs between Windows and the other systems lives here.
//
// Paths are UTF-8 text everywhere in the emulator (a device folder may be C:\Users\João\...); only this
// module turns them into the system's own paths.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

// The calling convention of the driver's entries: the platform's standard one for library exports, which
// on 32-bit Windows is __stdcall.
#if defined(_WIN32) && !defined(_WIN64)
#define MFE_CHAMADA __stdcall
#else
#define MFE_CHAMADA
#endif

namespace emulador::sistema {

// A UTF-8 path as the C++ library takes it, and back.
std::filesystem::path caminho(const std::string &utf8);
std::string utf8(const std::filesystem::path &p);

// An environment variable as UTF-8 (empty when not set); defineVariavel with an empty value removes it.
std::string variavel(const char *nome);
void defineVariavel(const char *nome, const std::string &valor);
// The folder of the module that holds this code (the driver library, or the program it is linked into),
// and the folder of the running program.
std::string pastaDoModulo();
std::string pastaDoPrograma();
// The program's arguments as UTF-8 (argv[0] included).
std::vector<std::string> argumentos(int argc, char **argv);
// Where a Windows Integrador keeps its Input and Output: C:\Integrador, or, elsewhere, that folder as a
// Windows program under Wine sees it ($WINEPREFIX/drive_c/Integrador, else ~/.wine/drive_c/Integrador).
std::string pastaIntegradorPadrao();

// A program that runs until asked to stop: preparaFim() before its loop, then fimPedido() on every turn.
// The request is Ctrl+C, a termination signal, or on Windows also the WM_CLOSE that a parent's
// QProcess::terminate() posts to the program's main thread.
void preparaFim();
bool fimPedido();

std::tm horaLocal(std::time_t t);
// An identifier of this process, for names of temporary files.
long long processo();

// The whole file (false when it cannot be read).
bool le(const std::string &arquivo, std::string &dados);
// Writes through a temporary file beside the target and puts it in place in one step: a reader sees the
// old file or the new one, never half of either. 'privado': readable only by its owner.
bool gravaAtomico(const std::string &arquivo, const std::string &dados, bool privado = false);
// Replaces 'para' by 'de' in one step.
bool renomeia(const std::string &de, const std::string &para);
// True when the file is gone (or never was).
bool remove(const std::string &arquivo);
// A second name for an existing file (no copy).
bool vincula(const std::string &existente, const std::string &novo);
// Creates the folder and any missing parent.
void criaPasta(const std::string &pasta);
// Whether this process can create files in the folder: tried, since permissions alone do not say it (an
// administrator, access lists, a read-only mount).
bool podeGravarEm(const std::string &pasta);
// The user's data folder: %LOCALAPPDATA% on Windows, $XDG_DATA_HOME or ~/.local/share elsewhere.
std::string pastaDadosUsuario();

// What tells whether a file was replaced or written since it was last seen.
struct Selo {
    long long tamanho = -1, alteracaoNs = -1, identidade = -1;
    bool operator==(const Selo &) const = default;
};
// False when the file does not exist.
bool selo(const std::string &arquivo, Selo &s);

// An exclusive lock between processes (and between two holders in one process) on a file of its own.
class Trava {
public:
    explicit Trava(const std::string &arquivo);
    ~Trava();
    Trava(const Trava &) = delete;
    Trava &operator=(const Trava &) = delete;
    void prende(); // waits for the lock
    void solta();

private:
    // Windows: the file is open only while the lock is held, since a folder with an open file cannot be
    // deleted there (a device folder between calls can).
    std::string arquivo_;
    std::intptr_t alca_ = -1; // the open lock file (a HANDLE or a descriptor); -1: none
};

} // namespace emulador::sistema
