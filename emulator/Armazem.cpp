/*
 * Keeps the emulated device's state in one text file inside a folder and runs each call under an
 * exclusive file lock on that folder's lock file. chama loads the state only when the file's size,
 * modification time or inode changed, clears leftovers of killed processes once, runs the call
 * through Dispositivo, stores the reply of a new session in its own file, then saves. Every write
 * goes to a temporary file renamed over the target. The device keys are kept out of the state
 * file, in owner-only files written only when they change. Emulator settings and fault injection
 * into replies are also handled here.
 */
#include "emulator/Armazem.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace emulador {

namespace {

// Escaping the backslash itself keeps the mapping reversible: a value holding a backslash followed
// by 'n' becomes three characters, while a real newline becomes two, and desescapa tells them
// apart. Every value then fits on one line of the state file.
std::string escapa(const std::string &s) {
    std::string r;
    for (char c : s) {
        if (c == '\\')
            r += "\\\\";
        else if (c == '\n')
            r += "\\n";
        else if (c == '\r')
            r += "\\r";
        else
            r += c;
    }
    return r;
}

// Any escaped character other than 'n' or 'r' yields itself, so a doubled backslash gives one
// backslash. A lone backslash at the end of the text is kept as it is.
std::string desescapa(const std::string &s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            r += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            r += s[i];
        }
    }
    return r;
}

// 'ok' reports only whether the file could be opened; when it could not, the text is empty.
std::string leArquivo(const std::string &caminho, bool &ok) {
    std::ifstream f(caminho, std::ios::binary);
    ok = static_cast<bool>(f);
    if (!ok)
        return {};
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The temporary name carries the process id, so two processes saving at once never share a
// temporary file. The rename means a reader sees either the whole old file or the whole new one.
// Any leftover temporary is removed first, because the mode given to open takes effect only when
// the file is created.
bool gravaAtomico(const std::string &caminho, const std::string &dados, mode_t modo = 0644) {
    const std::string tmp = caminho + ".tmp" + std::to_string(getpid());
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, modo);
    if (fd < 0)
        return false;
    size_t feito = 0;
    // write may take fewer bytes than asked, so the loop resumes from 'feito'. A failed or zero
    // write removes the temporary file and leaves the target untouched.
    while (feito < dados.size()) {
        ssize_t n = ::write(fd, dados.data() + feito, dados.size() - feito);
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        feito += size_t(n);
    }
    ::fdatasync(fd);
    ::close(fd);
    return ::rename(tmp.c_str(), caminho.c_str()) == 0;
}

// One file per session number. For example, folder "/d" and n = 42 give "/d/sessoes/42".
// limpaSobras recognises these all-digit names.
std::string nomeSessao(const std::string &pasta, int n) {
    return pasta + "/sessoes/" + std::to_string(n);
}

// The name is not all digits, so limpaSobras's check on session numbers never matches it.
std::string nomeFiscal(const std::string &pasta) {
    return pasta + "/sessoes/ultima-fiscal";
}

// Parts of the state kept in files of their own beside the state file: the device keys, readable only by
// their owner.
struct ArquivoProprio {
    const char *nome;
    // A pointer to a member of Estado, so one table serves both estado_ and gravados_.
    std::string Estado::*campo;
};
const ArquivoProprio ArquivosProprios[] = {
    {"mfe-emulador.chave.pem", &Estado::chavePem},
    {"mfe-emulador.chave-nova.pem", &Estado::chaveNovaPem},
};

// A device fresh from the factory: its log already holds the power-on self-test.
Estado novoEquipamento() {
    Estado e;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[32];
    // Local time as 14 digits, year first. Every log line is that stamp, then "|SAT|", the level,
    // "|" and the text.
    std::strftime(b, sizeof b, "%Y%m%d%H%M%S", &tm);
    const char *etapas[] = {"inicialização do software básico",
                            "verificação da memória de trabalho",
                            "verificação da memória de armazenamento",
                            "verificação do relógio",
                            "verificação do "
                            "módulo criptográfico",
                            "verificação da interface ETHERNET",
                            "verificação do modem 3G/GPRS",
                            "verificação da bateria",
                            "verificação do sensor de violação",
                            "carga da configuração de "
                            "rede padrão (DHCP)"};
    // Three cycles over the ten steps add 30 self-test lines, followed by the ready line.
    for (int ciclo = 1; ciclo <= 3; ++ciclo)
        for (const char *etapa : etapas)
            e.log.push_back(std::string(b) + "|SAT|info|autoteste " + std::to_string(ciclo) + ": " + etapa +
                            ": ok");
    e.log.push_back(std::string(b) + "|SAT|info|equipamento pronto, aguardando ativação");
    return e;
}

} // namespace

// mkstemp replaces the six X's with a unique name, and the probe file is removed at once.
std::string pastaPadraoDispositivo(const std::string &pastaDoPrograma) {
    // Tried, since permissions alone do not say it (root, a read-only mount).
    std::string prova = pastaDoPrograma + "/.mfe-emulador-XXXXXX";
    const int fd = ::mkstemp(prova.data());
    if (fd >= 0) {
        ::close(fd);
        ::unlink(prova.c_str());
        return pastaDoPrograma;
    }
    const char *xdg = std::getenv("XDG_DATA_HOME");
    const char *home = std::getenv("HOME");
    // XDG_DATA_HOME is used when set and non-empty. Otherwise HOME's ".local/share" is used, or
    // "./.local/share" when HOME is unset too. With only HOME set, the result is
    // "$HOME/.local/share/QuiloraVoda/mfe-emulador".
    const std::filesystem::path base =
        xdg && *xdg ? std::filesystem::path(xdg)
                    : std::filesystem::path(home && *home ? home : ".") / ".local/share";
    return (base / "QuiloraVoda" / "mfe-emulador").string();
}

Armazem::Armazem(std::string pasta) : pasta_(std::move(pasta)) {
    // The folder may be new, its parents too (the user's data folder on a first run).
    std::error_code ec;
    // Errors go to 'ec' and are not reported. A missing folder shows up later as failed reads and
    // writes.
    std::filesystem::create_directories(pasta_ + "/sessoes", ec);
    // The lock file is opened once and kept for the object's lifetime. When the open fails the
    // descriptor is negative, and chama's Trava then takes no lock.
    trava_ = ::open((pasta_ + "/mfe-emulador.trava").c_str(), O_RDWR | O_CREAT, 0644);
}

Armazem::~Armazem() {
    // Closing the descriptor also drops any flock still held through it.
    if (trava_ >= 0)
        ::close(trava_);
}

namespace {

// The state file: a header line, one "key=value" line per field (a list gives one line per element, in
// order), and "FIM". Values escape backslash, CR and LF.
void deTexto(const std::string &v, std::string &x) {
    x = v;
}
void deTexto(const std::string &v, bool &x) {
    // Only "1" reads as true; any other text reads as false.
    x = v == "1";
}
void deTexto(const std::string &v, int &x) {
    // stoi throws on text that is not a number. desserializa catches this and rejects the whole
    // file.
    x = std::stoi(v);
}
void deTexto(const std::string &v, long long &x) {
    x = std::stoll(v);
}
std::string paraTexto(const std::string &x) {
    return x;
}
std::string paraTexto(bool x) {
    return x ? "1" : "0";
}
std::string paraTexto(long long x) {
    return std::to_string(x);
}
std::string paraTexto(int x) {
    return std::to_string(x);
}

// One key of the state file. 'grava' appends zero or more texts, one per line to write. 'le' takes
// the text of a single line.
struct Campo {
    const char *chave;
    std::function<void(const Estado &, std::vector<std::string> &)> grava;
    std::function<void(Estado &, const std::string &)> le;
};

// T picks the paraTexto and deTexto overloads for the member's type.
template <typename T> Campo campo(const char *chave, T Estado::*m) {
    return {chave, [m](const Estado &e, std::vector<std::string> &v) { v.push_back(paraTexto(e.*m)); },
            [m](Estado &e, const std::string &v) { deTexto(v, e.*m); }};
}

// Same as campo, but on the member of e.ultimaVenda.
template <typename T> Campo campoVenda(const char *chave, T Venda::*m) {
    return {chave,
            [m](const Estado &e, std::vector<std::string> &v) { v.push_back(paraTexto(e.ultimaVenda.*m)); },
            [m](Estado &e, const std::string &v) { deTexto(v, e.ultimaVenda.*m); }};
}

// Each line read appends one element, so elements come back in line order. An empty list writes no
// line at all.
template <typename L> Campo lista(const char *chave, L Estado::*m) {
    return {chave,
            [m](const Estado &e, std::vector<std::string> &v) {
                for (const auto &x : e.*m)
                    v.push_back(paraTexto(x));
            },
            [m](Estado &e, const std::string &v) {
                typename L::value_type x{};
                deTexto(v, x);
                (e.*m).push_back(x);
            }};
}

// Built once. The order of entries fixes the order of lines in the file. The key files are not in
// this table; they are stored only in their own files.
const std::vector<Campo> &campos() {
    static const std::vector<Campo> c = {
        campo("serie", &Estado::serie),
        campo("versaoSB", &Estado::versaoSB),
        campo("versaoLayout", &Estado::versaoLayout),
        campo("mac", &Estado::mac),
        campo("imei", &Estado::imei),
        campo("ativado", &Estado::ativado),
        campo("aguardandoCertificado", &Estado::aguardandoCertificado),
        campo("certificado", &Estado::certificadoPem),
        campo("codigoAtivacao", &Estado::codigoAtivacao),
        campo("cnpjContribuinte", &Estado::cnpjContribuinte),
        campo("uf", &Estado::uf),
        campo("cnpjSw", &Estado::cnpjSw),
        campo("assinaturaAC", &Estado::assinaturaAC),
        campo("bloqueado", &Estado::bloqueado),
        campo("numeroCFe", &Estado::numeroCFe),
        campo("ultimoCFe", &Estado::ultimoCFe),
        campo("ultimaComunicacao", &Estado::ultimaComunicacao),
        campo("ultimaTransmissao", &Estado::ultimaTransmissao),
        campo("ultimaSessaoFiscal", &Estado::ultimaSessaoFiscal),
        campo("tipoLan", &Estado::tipoLan),
        campo("memoriaUsadaKB", &Estado::memoriaUsadaKB),
        campoVenda("venda.chave", &Venda::chave),
        campoVenda("venda.instante", &Venda::instante),
        campoVenda("venda.dEmi", &Venda::dEmi),
        campoVenda("venda.hEmi", &Venda::hEmi),
        campoVenda("venda.cnpjSw", &Venda::cnpjSw),
        campoVenda("venda.signAC", &Venda::signAC),
        campoVenda("venda.numeroCaixa", &Venda::numeroCaixa),
        campoVenda("venda.dest", &Venda::cpfCnpjDest),
        campoVenda("venda.vCFe", &Venda::vCFe),
        campoVenda("venda.IE", &Venda::ie),
        campoVenda("venda.IM", &Venda::im),
        campoVenda("venda.cancelada", &Venda::cancelada),
        lista("rede", &Estado::redes),
        lista("sessao", &Estado::sessoes),
        lista("log", &Estado::log),
    };
    return c;
}

// desserializa rejects any first line other than this one.
const char *const Cabecalho = "MFE-EMULADOR 1";

} // namespace

// For example, serie "123456789" and a log of two lines give "MFE-EMULADOR 1", then
// "serie=123456789", the other keys, two "log=" lines and "FIM", each ending in a newline.
std::string Armazem::serializa(const Estado &e) {
    std::string o = std::string(Cabecalho) + "\n";
    std::vector<std::string> valores;
    for (const Campo &c : campos()) {
        valores.clear();
        c.grava(e, valores);
        for (const auto &v : valores)
            o += std::string(c.chave) + '=' + escapa(v) + '\n';
    }
    return o + "FIM\n";
}

// 'e' changes only on success. The function fails on a wrong header, a line without '=', a failed
// number conversion, or text that ends before "FIM". Keys missing from the file keep Estado's
// defaults.
bool Armazem::desserializa(const std::string &texto, Estado &e) {
    std::istringstream in(texto);
    std::string linha;
    if (!std::getline(in, linha) || linha != Cabecalho)
        return false;
    Estado n;
    // Lists start empty and are filled from their lines.
    n.redes.clear();
    n.sessoes.clear();
    n.log.clear();
    try {
        while (std::getline(in, linha)) {
            if (linha == "FIM") {
                // Always four networks: two "rede" lines give those two values followed by "NA",
                // "NA", and more than four lines keep only the first four.
                n.redes.resize(4, "NA");
                e = std::move(n);
                return true;
            }
            // A line without '=' fails the whole load, not just that line.
            size_t p = linha.find('=');
            if (p == std::string::npos)
                return false;
            const std::string k = linha.substr(0, p);
            // The value is everything after the first '=', so values may contain '='. Unknown keys
            // are skipped. For a repeated scalar key, the last line wins.
            for (const Campo &c : campos())
                if (k == c.chave) {
                    c.le(n, desescapa(linha.substr(p + 1)));
                    break;
                }
        }
    } catch (const std::exception &) {
    }
    return false;
}

// The stamp holds size, modification time in nanoseconds and inode. Because every save renames a
// new file into place, the inode changes even when size and time match.
void Armazem::carregaSeMudou() {
    struct stat st {};
    const std::string arq = arquivoEstado();
    // What the files of their own hold: a fresh device drops them at its first save.
    auto leProprios = [&] {
        for (const ArquivoProprio &a : ArquivosProprios) {
            bool lido = false;
            // A missing key file reads as empty.
            gravados_.*a.campo = leArquivo(pasta_ + "/" + a.nome, lido);
        }
    };
    if (::stat(arq.c_str(), &st) != 0) {
        // Starts a fresh device on the first load, or when the file existed at the last check (it
        // was deleted since). While the file stays missing, later calls keep the state in memory.
        if (!carregado_ || selo_[0] != -1) {
            estado_ = novoEquipamento();
            leProprios();
        }
        selo_[0] = selo_[1] = selo_[2] = -1;
        carregado_ = true;
        return;
    }
    long long selo[3] = {static_cast<long long>(st.st_size),
                         static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
                         static_cast<long long>(st.st_ino)};
    // All three parts must match; otherwise the file is read again.
    if (carregado_ && selo[0] == selo_[0] && selo[1] == selo_[1] && selo[2] == selo_[2])
        return; // nobody else wrote it: the state in memory is current
    bool ok = false;
    std::string texto = leArquivo(arq, ok);
    Estado novo;
    // The key files are reread before each reload. The state file does not carry the keys, so they
    // are copied in from gravados_.
    leProprios();
    if (ok && desserializa(texto, novo)) {
        for (const ArquivoProprio &a : ArquivosProprios)
            novo.*a.campo = gravados_.*a.campo;
    } else {
        // Kept aside for inspection; the device starts fresh.
        const std::string aparte = arq + ".ilegivel-" + std::to_string(std::time(nullptr));
        ::rename(arq.c_str(), aparte.c_str());
        // The state file was renamed aside (the name ends in the current time in seconds), and the
        // new log records where it went.
        novo = novoEquipamento();
        char b[32];
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        std::strftime(b, sizeof b, "%Y%m%d%H%M%S", &tm);
        novo.log.push_back(std::string(b) + "|SAT|erro|estado ilegível guardado em " + aparte +
                           "; equipamento reiniciado");
    }
    estado_ = std::move(novo);
    // Records the stamp taken before the file was read.
    std::memcpy(selo_, selo, sizeof selo);
    carregado_ = true;
}

// What a process killed in the middle of a call leaves behind: temporary files of an atomic write and the
// reply of a session the state never recorded. Called under the lock, when no other process is writing.
void Armazem::limpaSobras() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Only names with ".tmp" followed by one or more digits count. "x.tmp1234" matches; "x.tmp"
    // and "x.tmpa" do not.
    auto temporario = [](const std::string &nome) {
        size_t p = nome.rfind(".tmp");
        return p != std::string::npos && p + 4 < nome.size() &&
               nome.find_first_not_of("0123456789", p + 4) == std::string::npos;
    };
    for (const auto &e : fs::directory_iterator(pasta_, ec))
        if (temporario(e.path().filename().string()))
            fs::remove(e.path(), ec);
    for (const auto &e : fs::directory_iterator(pasta_ + "/sessoes", ec)) {
        const std::string nome = e.path().filename().string();
        bool antiga = false;
        try {
            size_t fim = 0;
            const int n = std::stoi(nome, &fim);
            // 'fim' must reach the end, so only names made only of the number count. For example,
            // "7" is removed when 7 is not among the sessions, and "7a" is left alone.
            antiga = fim == nome.size() &&
                     std::find(estado_.sessoes.begin(), estado_.sessoes.end(), n) == estado_.sessoes.end();
        } catch (const std::exception &) {
        }
        // The fiscal reply goes once no fiscal session is recorded (ultimaSessaoFiscal negative).
        if (antiga || temporario(nome) || (nome == "ultima-fiscal" && estado_.ultimaSessaoFiscal < 0))
            fs::remove(e.path(), ec);
    }
}

// Key files come first, each written only when it differs from gravados_. An empty value deletes
// the file, and a file already missing counts as done. gravados_ is updated only on success, so a
// failed write is tried again at the next save.
void Armazem::salva() {
    for (const ArquivoProprio &a : ArquivosProprios) {
        const std::string &valor = estado_.*a.campo;
        if (valor == gravados_.*a.campo)
            continue;
        const std::string caminho = pasta_ + "/" + a.nome;
        if (valor.empty() ? ::unlink(caminho.c_str()) == 0 || errno == ENOENT
                          : gravaAtomico(caminho, valor, 0600))
            gravados_.*a.campo = valor;
    }
    if (!gravaAtomico(arquivoEstado(), serializa(estado_), 0600))
        return;
    struct stat st {};
    // Records the stamp of this process's own write, so the next carregaSeMudou does not read it
    // back.
    if (::stat(arquivoEstado().c_str(), &st) == 0) {
        selo_[0] = st.st_size;
        selo_[1] = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        selo_[2] = static_cast<long long>(st.st_ino);
    }
}

std::string Armazem::chama(const Configuracao &cfg, const std::string &op, int sessao,
                           const std::vector<std::string> &textos, const std::vector<int> &inteiros) {
    // Retries on EINTR, so a signal does not leave the call running unlocked. The lock is released
    // when chama returns, after salva.
    struct Trava {
        int fd;
        explicit Trava(int f) : fd(f) {
            if (fd >= 0)
                while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
                }
        }
        ~Trava() {
            if (fd >= 0)
                ::flock(fd, LOCK_UN);
        }
    } trava(trava_);
    carregaSeMudou();
    if (!limpo_) {
        limpaSobras();
        limpo_ = true;
    }
    // The configured UF is applied only before activation, and only when it is positive.
    if (cfg.uf > 0 && !estado_.ativado)
        estado_.uf = cfg.uf;
    std::deque<int> antes = estado_.sessoes;
    Dispositivo d(estado_, cfg, std::time(nullptr));
    // Lets Dispositivo fetch an earlier reply, but only for session numbers the state still lists.
    d.respostaAnterior = [this](int n, std::string &r) {
        if (std::find(estado_.sessoes.begin(), estado_.sessoes.end(), n) == estado_.sessoes.end())
            return false;
        bool ok = false;
        r = leArquivo(nomeSessao(pasta_, n), ok);
        return ok;
    };
    d.respostaFiscal = [this](std::string &r) {
        bool ok = false;
        r = leArquivo(nomeFiscal(pasta_), ok);
        return ok;
    };
    std::string resposta = d.chama(op, sessao, textos, inteiros);
    // A reply is stored only when this call added its own session to the list. For example, with
    // sessions {5, 6} before and {6, 7} after for session 7, sessoes/7 is written and sessoes/5
    // deleted.
    if (estado_.sessoes != antes && !estado_.sessoes.empty() && estado_.sessoes.back() == sessao) {
        const std::string arquivo = nomeSessao(pasta_, sessao);
        gravaAtomico(arquivo, resposta);
        for (int s : antes)
            if (std::find(estado_.sessoes.begin(), estado_.sessoes.end(), s) == estado_.sessoes.end())
                ::unlink(nomeSessao(pasta_, s).c_str());
        if (d.chamadaFiscal()) {
            // The same reply under a name that outlives the session's: a second link, not a second copy.
            const std::string tmp = nomeFiscal(pasta_) + ".tmp" + std::to_string(getpid());
            ::unlink(tmp.c_str());
            // Link plus rename replaces the fiscal name in one step. If either step fails, a full
            // copy is written instead.
            if (::link(arquivo.c_str(), tmp.c_str()) != 0 ||
                ::rename(tmp.c_str(), nomeFiscal(pasta_).c_str()) != 0)
                gravaAtomico(nomeFiscal(pasta_), resposta);
        }
    }
    salva();
    return resposta;
}

// Settings file in INI form: blank lines and lines starting with ';', '#' or '[' are skipped, so
// keys in any section apply. An unreadable file gives the defaults. A value that fails a key's
// conditions or conversion is ignored, and the default stays.
Ajustes leAjustes(const std::string &arquivo) {
    Ajustes a;
    bool ok = false;
    std::istringstream in(leArquivo(arquivo, ok));
    std::string l;
    auto apara = [](std::string s) {
        while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t'))
            s.pop_back();
        size_t i = s.find_first_not_of(" \t");
        return i == std::string::npos ? std::string() : s.substr(i);
    };
    while (std::getline(in, l)) {
        l = apara(l);
        if (l.empty() || l[0] == ';' || l[0] == '#' || l[0] == '[')
            continue;
        size_t p = l.find('=');
        if (p == std::string::npos)
            continue;
        std::string k = apara(l.substr(0, p)), v = apara(l.substr(p + 1));
        try {
            if (k == "codigo_emergencia" && !v.empty())
                a.cfg.codigoEmergencia = v;
            else if (k == "serie" && v.size() == 9)
                a.cfg.serie = v;
            else if (k == "uf")
                a.cfg.uf = std::stoi(v);
            else if (k == "ambiente" && (v == "1" || v == "2"))
                a.cfg.ambiente = std::stoi(v);
            else if (k == "atraso_ms")
                a.atrasoMs = std::max(0, std::min(600000, std::stoi(v)));
            else if (k == "forcar_codigo") {
                // "EnviarDadosVenda:06001" forces code "06001" for that operation. A value without
                // ':' changes nothing.
                size_t q = v.find(':');
                if (q != std::string::npos) {
                    a.forcarOperacao = apara(v.substr(0, q));
                    a.forcarCodigo = apara(v.substr(q + 1));
                }
            } else if (k == "resposta_cortada")
                a.respostaCortada = v;
            else if (k == "base64_invalido")
                a.base64Invalido = v;
            else if (k == "utf8_invalido")
                a.utf8Invalido = v;
        } catch (const std::exception &) {
        }
    }
    return a;
}

// Faults apply in a fixed order: delay, forced reply, Base64 corruption, bad bytes, cut. Later
// faults therefore act on a forced reply too. A target matches its operation or "*"; an empty
// target never matches.
std::string aplicaFalhas(const Ajustes &a, const std::string &op, int sessao, std::string r) {
    auto vale = [&](const std::string &alvo) { return !alvo.empty() && (alvo == op || alvo == "*"); };
    if (a.atrasoMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(a.atrasoMs));
    if (vale(a.forcarOperacao)) {
        char s[16];
        // Six digits: 42 gives "000042", 1234567 gives "234567", and a negative session gives
        // "000000".
        std::snprintf(s, sizeof s, "%06d", sessao < 0 ? 0 : sessao % 1000000);
        // The code's characters 3 to 5 pick the message, so "06098" gets the busy one.
        std::string msg = a.forcarCodigo.size() >= 5 && a.forcarCodigo.compare(2, 3, "098") == 0
                              ? "SAT em processamento. Tente novamente."
                              : "Resposta forçada pelo emulador";
        bool cccc = op == "EnviarDadosVenda" || op == "CancelarUltimaVenda";
        // For example, session 42, code "06098" and "EnviarDadosVenda" give "000042|06098|0000|SAT
        // em processamento. Tente novamente.||".
        r = std::string(s) + "|" + a.forcarCodigo + "|" + (cccc ? "0000|" : "") + msg + "||";
    }
    if (vale(a.base64Invalido)) {
        // The first long field is the Base64 one (CF-e, log).
        size_t ini = 0;
        while (ini <= r.size()) {
            size_t fim = r.find('|', ini);
            size_t len = (fim == std::string::npos ? r.size() : fim) - ini;
            if (len > 100) {
                // The 21-character marker replaces the field's first 21 characters, so the field
                // keeps its length. Only the first field longer than 100 characters is changed.
                r.replace(ini, len, "%%%Base64 inv@lido%%%" + r.substr(ini + 21, len > 21 ? len - 21 : 0));
                break;
            }
            if (fim == std::string::npos)
                break;
            ini = fim + 1;
        }
    }
    if (vale(a.utf8Invalido)) {
        // The bytes go at the start of the third field. With fewer than two '|', they are appended
        // at the end.
        size_t p = r.find('|', r.find('|') + 1);
        r.insert(p == std::string::npos ? r.size() : p + 1, "\xE7\xFF\xC3");
    }
    if (vale(a.respostaCortada))
        r = r.substr(0, r.size() / 2);
    return r;
}

} // namespace emulador
