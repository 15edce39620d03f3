// What the emulator's tests share: the driver library loaded as a console loads it, a device folder of
// each test's own, a sale document and the reply fields.
#pragma once

#include "emulator/Armazem.h"
#include "emulator/Dispositivo.h"
#include "xmlutil/XmlDoc.h"

#include "emulator/Sistema.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#ifdef _WIN32
#include <windows.h>

#include <psapi.h>
#else
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using emulador::base64;

namespace teste {

// A driver reply split on "|": field 0 is the six-digit session number (session 101 gives
// "000101") and field 1 the reply code. A trailing "|" yields an empty last field, so the MFE
// status has 59 fields.
inline std::vector<std::string> campos(const std::string &r) {
    return emulador::divide(r, '|');
}

// Both CNPJs are a 12-digit base completed by emulador::cnpjComDigitos. AssociarAssinatura takes
// the software house's followed by the taxpayer's, and sales carry them in ide and emit.
inline const std::string CNPJ_CONTRIB = emulador::cnpjComDigitos("112223330001");
inline const std::string CNPJ_SW = emulador::cnpjComDigitos("167161140001");
// A signAC of 256 equal bytes in Base64, long enough where "curta" is refused with 13003. CODIGO
// is the activation code every test activates with.
inline const std::string ASSINATURA = base64(std::string(256, '\x5a'));
inline const std::string CODIGO = "senha1234";

// Each of 'itens' items is 2 x 1.255 = 2.51, so the defaults give vCFe 5.02 and, paid 100.00,
// change of 94.98. With the defaults the sale is accepted; tests pass 0 items, a short or
// non-numeric 'pago' or another 'versao' to get refusals.
inline std::string cfe(const std::string &cnpjSw, const std::string &sign, const std::string &emit,
                       int itens = 2, const std::string &pago = "100.00",
                       const std::string &versao = "0.07") {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe versaoDadosEnt=\"" << versao
      << "\"><ide><CNPJ>" << cnpjSw << "</CNPJ><signAC>" << sign
      << "</signAC><numeroCaixa>001</numeroCaixa></ide><emit><CNPJ>" << emit
      << "</CNPJ><IE>111111111111</IE><indRatISSQN>N</indRatISSQN></emit><dest><CPF>11144477735</CPF></dest>";
    for (int i = 1; i <= itens; ++i)
        o << "<det nItem=\"" << i << "\"><prod><cProd>" << i << "</cProd><xProd>Caf\xC3\xA9 " << i
          << "</xProd><CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>1.255</vUnCom><indRegra>A</"
             "indRegra>"
             "</prod><imposto><ICMS><ICMS00><Orig>0</Orig><CST>00</CST><pICMS>18.00</pICMS></ICMS00></ICMS></"
             "imposto>"
             "</det>";
    o << "<total/><pgto><MP><cMP>01</cMP><vMP>" << pago << "</vMP></MP></pgto></infCFe></CFe>";
    return o.str();
}

// The library at QV_DRIVER_EMULADO, loaded by path. f looks an entry up by name and casts it to F,
// so F must match that entry's C signature exactly. erro gives the loader's reason when h_ stays
// null.
class Driver {
public:
#ifdef _WIN32
    Driver() {
        h_ = LoadLibraryW(emulador::sistema::caminho(QV_DRIVER_EMULADO).c_str());
    }
    template <typename F> F f(const char *nome) {
        return reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(h_, nome)));
    }
    static std::string erro() {
        return "LoadLibraryW: " + std::to_string(GetLastError());
    }
    HMODULE h_;
#else
    Driver() {
        h_ = dlopen(QV_DRIVER_EMULADO, RTLD_NOW | RTLD_LOCAL);
    }
    template <typename F> F f(const char *nome) {
        return reinterpret_cast<F>(dlsym(h_, nome));
    }
    static std::string erro() {
        return dlerror();
    }
    void *h_;
#endif
    ~Driver() {} // stays loaded, as a console keeps it
};

// A function-local static: loaded on the first call, then shared by every test of the process.
// Each test's device is kept apart by its folder, not by a new load.
inline Driver &driver() {
    static Driver d;
    return d;
}

// A device of its own for each test.
class Emulador : public ::testing::Test {
protected:
    // The folder carries the process id and the test's name, so parallel runs never share a
    // device. It is removed first so files left by an earlier run do not count, and
    // MFE_EMULADOR_DIR names it before any call.
    void SetUp() override {
        pasta =
            fs::temp_directory_path() / ("mfe-teste-" + std::to_string(emulador::sistema::processo()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        emulador::sistema::defineVariavel("MFE_EMULADOR_DIR", emulador::sistema::utf8(pasta));
        ASSERT_NE(driver().h_, nullptr) << Driver::erro();
    }
    void TearDown() override {
        emulador::sistema::defineVariavel("MFE_EMULADOR_DIR", "");
        fs::remove_all(pasta);
    }
    // Overwrites the device's settings file with 'ini'. Each call truncates it, so a later call
    // drops settings written earlier.
    void ajustes(const std::string &ini) { std::ofstream(pasta / "mfe-emulador.ini") << ini; }

    // The last session number used: chama increments it before each call, so the first call is
    // 101. A test lowers it to make the next call repeat a number.
    int ns = 100;
    // Calls 'op' with that entry's own C signature: the session, then strings from 'a' and ints
    // from 'n' in the order each signature wants. c(i) gives a null pointer for a string not
    // supplied, which is how tests send nulls; a missing int makes n.at throw. Any op not listed
    // is called with one string.
    std::string chama(const std::string &op, std::vector<std::string> a = {}, std::vector<int> n = {}) {
        auto &d = driver();
        ++ns;
        using T = char *;

        auto c = [&](size_t i) { return a.size() > i ? const_cast<char *>(a[i].c_str()) : nullptr; };
        if (op == "ConsultarSAT")
            return d.f<T(MFE_CHAMADA *)(int)>("ConsultarSAT")(ns);
        if (op == "AtivarSAT")
            return d.f<T(MFE_CHAMADA *)(int, int, char *, char *, int)>("AtivarSAT")(ns, n.at(0), c(0), c(1),
                                                                                     n.at(1));
        if (op == "AssociarAssinatura" || op == "CancelarUltimaVenda")
            return d.f<T(MFE_CHAMADA *)(int, char *, char *, char *)>(op.c_str())(ns, c(0), c(1), c(2));
        if (op == "TesteFimAFim" || op == "EnviarDadosVenda" || op == "ConfigurarInterfaceDeRede" ||
            op == "ConfigurarInterfaceDeRedeMFE" || op == "ComunicarCertificadoICPBRASIL")
            return d.f<T(MFE_CHAMADA *)(int, char *, char *)>(op.c_str())(ns, c(0), c(1));
        if (op == "ConsultarNumeroSessao")
            return d.f<T(MFE_CHAMADA *)(int, char *, int)>(op.c_str())(ns, c(0), n.at(0));
        if (op == "TrocarCodigoDeAtivacao")
            return d.f<T(MFE_CHAMADA *)(int, char *, int, char *, char *)>(op.c_str())(ns, c(0), n.at(0),
                                                                                       c(1), c(2));
        return d.f<T(MFE_CHAMADA *)(int, char *)>(op.c_str())(ns, c(0));
    }
    std::string codigo(const std::string &r) { return campos(r).at(1); }
    // Activation with option 1 and UF 23, then association, the state most tests sell from. A
    // failed ASSERT here ends only this helper, not the caller.
    void ativaEAssocia() {
        ASSERT_EQ(codigo(chama("AtivarSAT", {CODIGO, CNPJ_CONTRIB}, {1, 23})), "04000");
        ASSERT_EQ(codigo(chama("AssociarAssinatura", {CODIGO, CNPJ_SW + CNPJ_CONTRIB, ASSINATURA})), "13000");
    }
    fs::path pasta;
};

// The emitted document: well-formed, its Id carries a key with a right check digit.
inline std::string confereCFe(const std::string &b64, const char *raiz) {
    // Returns the whole Id of infCFe ("CFe" and a 44-digit key), so callers can compare it with
    // the reply's key field. The key's last character, less '0', must equal emulador::digitoChave
    // of the other 43. Cancellations are checked the same way.
    std::string xml;
    EXPECT_TRUE(emulador::deBase64(b64, xml));
    auto doc = xmlutil::Documento::deTextoOuErro(xml);
    EXPECT_EQ(xmlutil::nomeDe(doc.raiz()), raiz);
    auto id = doc.atributo(doc.primeiro(std::string("//") + raiz + "/infCFe"), "Id");
    EXPECT_TRUE(id.has_value());
    std::string chave = id->substr(3);
    EXPECT_EQ(id->substr(0, 3), "CFe");
    EXPECT_EQ(chave.size(), 44u);
    EXPECT_EQ(chave.back() - '0', emulador::digitoChave(chave.substr(0, 43)));
    return *id;
}

// Raw bytes of a file under QV_FIXTURES; a missing file yields an empty string.
inline std::string fixture(const std::string &nome) {
    std::ifstream f(std::string(QV_FIXTURES "/") + nome, std::ios::binary);
    std::ostringstream o;
    o << f.rdbuf();
    return o.str();
}

// Waits for a condition, at most 'segundos'.
template <typename F> inline bool espera(F condicao, int segundos = 20) {
    // Polls every 10 ms against a steady clock. Returns true as soon as condicao holds, false once
    // a check fails after the deadline.
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    while (!condicao()) {
        if (std::chrono::steady_clock::now() > fim)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A program of the build started with its arguments (its output dropped), and stopped at the end of the
// scope.
class Programa {
public:
    // On Windows the arguments are joined into one command line, each quoted. On POSIX argv[0] is
    // spawned as a path, since posix_spawn does not search PATH, with standard output on
    // /dev/null. args is held by value so argv's pointers stay valid. On failure the handle stays
    // null or pid_ stays 0, which iniciado reports.
    explicit Programa(std::vector<std::string> args) {
#ifdef _WIN32
        std::wstring linha;
        for (const std::string &a : args)
            linha += L"\"" + emulador::sistema::caminho(a).wstring() + L"\" ";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(nullptr, linha.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                           &si, &pi)) {
            CloseHandle(pi.hThread);
            processo_ = pi.hProcess;
        }
#else
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &acoes, nullptr, argv.data(), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&acoes);
#endif
    }
    // Stops the child and waits for it, so it never outlives the test that started it; on POSIX
    // waitpid also reaps it.
    ~Programa() {
#ifdef _WIN32
        if (processo_) {
            TerminateProcess(processo_, 1);
            WaitForSingleObject(processo_, INFINITE);
            CloseHandle(processo_);
        }
#else
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
#endif
    }
    Programa(const Programa &) = delete;
    Programa &operator=(const Programa &) = delete;
#ifdef _WIN32
    bool iniciado() const {
        return processo_ != nullptr;
    }

private:
    HANDLE processo_ = nullptr;
#else
    bool iniciado() const {
        return pid_ > 0;
    }

private:
    pid_t pid_ = 0;
#endif
};

// Peak memory of this whole process in kilobytes: Windows' byte count divided by 1024, or
// ru_maxrss, which Linux gives in kilobytes. A peak only grows, so two readings differ only by how
// far the work between them rose above the earlier peak.
inline long picoDeMemoriaKB() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS m{};
    GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof m);
    return static_cast<long>(m.PeakWorkingSetSize / 1024);
#else
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
#endif
}

} // namespace teste

using namespace teste;
