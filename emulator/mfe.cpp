// The driver library: the seventeen entries of an MF-e driver, and ConsultarUltimaSessaoFiscal of newer
// drivers, answered by the emulated device.
#include "emulator/Armazem.h"
#include "xmlutil/XmlDoc.h"

#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows the entries use __stdcall, so the callee pops its own arguments. On 64-bit
// Windows and on other platforms there is a single calling convention, and only the export
// attribute differs.
#define MFE_API extern "C" __declspec(dllexport) char *__stdcall
#elif defined(_WIN32)
#define MFE_API extern "C" __declspec(dllexport) char *
#else
#define MFE_API extern "C" __attribute__((visibility("default"))) char *
#endif

namespace {

// Every entry takes this lock. The settings read, the store lookup and the device call all run
// under it, so calls from several threads take turns on the one device.
std::mutex g_mutex;
// Each thread keeps its last reply here. The pointer handed to the caller points into this string
// and stays valid until the same thread makes its next call, so a reply is never overwritten by
// another thread.
thread_local std::string t_resposta;

// dladdr is asked which loaded file holds this function's own address, and the text before that
// path's last '/' is returned. For example, "/opt/x/libmfe.so" gives "/opt/x". A failed lookup, or
// a path with no slash, gives ".".
std::string pastaDaBiblioteca() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&pastaDaBiblioteca), &info) && info.dli_fname) {
        std::string p = info.dli_fname;
        size_t b = p.rfind('/');
        return b == std::string::npos ? "." : p.substr(0, b);
    }
    return ".";
}

// The environment variable is read on every call, so a non-empty value set while the library is
// loaded takes effect on the next call. An empty value counts as unset.
std::string pastaEstado() {
    const char *env = std::getenv("MFE_EMULADOR_DIR");
    if (env && *env)
        return env;
    // The library's folder does not change while it is loaded: decided once.
    static const std::string padrao = emulador::pastaPadraoDispositivo(pastaDaBiblioteca());
    return padrao;
}

// Must run under g_mutex, because the two statics have no other guard. The store is rebuilt
// whenever the state folder differs from the one it was built for, for example when
// MFE_EMULADOR_DIR changes between calls. Otherwise the same store serves every call.
emulador::Armazem &armazem() {
    static std::unique_ptr<emulador::Armazem> a;
    static std::string pasta;
    const std::string atual = pastaEstado();
    if (!a || pasta != atual) {
        a = std::make_unique<emulador::Armazem>(atual);
        pasta = atual;
    }
    return *a;
}

// The settings file is taken from the state folder when it exists there. Otherwise the library's
// folder is used, without checking whether the file exists in that folder.
std::string arquivoAjustes() {
    struct stat st {};
    std::string p = pastaEstado() + "/mfe-emulador.ini";
    if (::stat(p.c_str(), &st) == 0)
        return p;
    return pastaDaBiblioteca() + "/mfe-emulador.ini";
}

// A text argument, copied no further than the device reads it: a document beyond the largest one the
// device takes is refused for its size, so a 100 MB sale costs no 100 MB copies.
std::string s(const char *p) {
    // A null pointer gives an empty string. Reading stops one byte past the limit, so a text that
    // is too long still reaches the device longer than TamanhoMaximoDocumento and is refused
    // there, instead of being cut down to a length the device would accept.
    return p ? std::string(p, ::strnlen(p, emulador::TamanhoMaximoDocumento + 1)) : std::string();
}

// The settings file is read again on every call, so edits take effect without reloading the
// library. The device's exceptions are turned into a reply under the lock, so no exception ever
// crosses the C boundary from the device call.
char *chama(const char *op, int sessao, std::vector<std::string> textos, std::vector<int> inteiros) {
    std::string r;
    emulador::Ajustes aj;
    {
        std::lock_guard<std::mutex> trava(g_mutex);
        xmlutil::inicializa();
        aj = emulador::leAjustes(arquivoAjustes());
        try {
            r = armazem().chama(aj.cfg, op, sessao, textos, inteiros);
        } catch (const std::exception &e) {
            char b[16];
            // The session is printed as six digits: negative numbers become 0, and larger numbers
            // keep their last six digits. For example, 42 gives "000042" and 1234567 gives
            // "234567".
            std::snprintf(b, sizeof b, "%06d", sessao < 0 ? 0 : sessao % 1000000);
            r = std::string(b) + "|99099|Erro desconhecido no emulador: " + e.what() + "||";
        }
    }
    // aplicaFalhas runs after the lock is released, using the settings read under it and the reply
    // that was built there.
    t_resposta = emulador::aplicaFalhas(aj, op, sessao, std::move(r));
    return t_resposta.data();
}

} // namespace

// Each entry passes its text arguments in prototype order in one list and its integers in another.
// For example, AtivarSAT sends texts {codigoDeAtivacao, CNPJ} and integers {subComando, cUF}.
MFE_API ConsultarSAT(int numeroSessao) {
    return chama("ConsultarSAT", numeroSessao, {}, {});
}
MFE_API AtivarSAT(int numeroSessao, int subComando, char *codigoDeAtivacao, char *CNPJ, int cUF) {
    return chama("AtivarSAT", numeroSessao, {s(codigoDeAtivacao), s(CNPJ)}, {subComando, cUF});
}
MFE_API ComunicarCertificadoICPBRASIL(int numeroSessao, char *codigoDeAtivacao, char *certificado) {
    return chama("ComunicarCertificadoICPBRASIL", numeroSessao, {s(codigoDeAtivacao), s(certificado)}, {});
}
MFE_API AssociarAssinatura(int numeroSessao, char *codigoDeAtivacao, char *CNPJvalue, char *assinaturaCNPJs) {
    return chama("AssociarAssinatura", numeroSessao, {s(codigoDeAtivacao), s(CNPJvalue), s(assinaturaCNPJs)},
                 {});
}
MFE_API TesteFimAFim(int numeroSessao, char *codigoDeAtivacao, char *dadosVenda) {
    return chama("TesteFimAFim", numeroSessao, {s(codigoDeAtivacao), s(dadosVenda)}, {});
}
MFE_API EnviarDadosVenda(int numeroSessao, char *codigoDeAtivacao, char *dadosVenda) {
    return chama("EnviarDadosVenda", numeroSessao, {s(codigoDeAtivacao), s(dadosVenda)}, {});
}
MFE_API CancelarUltimaVenda(int numeroSessao, char *codigoDeAtivacao, char *chave, char *dadosCancelamento) {
    return chama("CancelarUltimaVenda", numeroSessao, {s(codigoDeAtivacao), s(chave), s(dadosCancelamento)},
                 {});
}
MFE_API ConsultarStatusOperacional(int numeroSessao, char *codigoDeAtivacao) {
    return chama("ConsultarStatusOperacional", numeroSessao, {s(codigoDeAtivacao)}, {});
}
MFE_API ConsultarStatusOperacionalMFE(int numeroSessao, char *codigoDeAtivacao) {
    return chama("ConsultarStatusOperacionalMFE", numeroSessao, {s(codigoDeAtivacao)}, {});
}
MFE_API ConsultarNumeroSessao(int numeroSessao, char *codigoDeAtivacao, int cNumeroDeSessao) {
    return chama("ConsultarNumeroSessao", numeroSessao, {s(codigoDeAtivacao)}, {cNumeroDeSessao});
}
MFE_API ConsultarUltimaSessaoFiscal(int numeroSessao, char *codigoDeAtivacao) {
    return chama("ConsultarUltimaSessaoFiscal", numeroSessao, {s(codigoDeAtivacao)}, {});
}
MFE_API ConfigurarInterfaceDeRede(int numeroSessao, char *codigoDeAtivacao, char *dadosConfiguracao) {
    return chama("ConfigurarInterfaceDeRede", numeroSessao, {s(codigoDeAtivacao), s(dadosConfiguracao)}, {});
}
MFE_API ConfigurarInterfaceDeRedeMFE(int numeroSessao, char *codigoDeAtivacao, char *dadosConfiguracao) {
    return chama("ConfigurarInterfaceDeRedeMFE", numeroSessao, {s(codigoDeAtivacao), s(dadosConfiguracao)},
                 {});
}
MFE_API BloquearSAT(int numeroSessao, char *codigoDeAtivacao) {
    return chama("BloquearSAT", numeroSessao, {s(codigoDeAtivacao)}, {});
}
MFE_API DesbloquearSAT(int numeroSessao, char *codigoDeAtivacao) {
    return chama("DesbloquearSAT", numeroSessao, {s(codigoDeAtivacao)}, {});
}
MFE_API AtualizarSoftwareSAT(int numeroSessao, char *codigoDeAtivacao) {
    return chama("AtualizarSoftwareSAT", numeroSessao, {s(codigoDeAtivacao)}, {});
}
MFE_API ExtrairLogs(int numeroSessao, char *codigoDeAtivacao) {
    return chama("ExtrairLogs", numeroSessao, {s(codigoDeAtivacao)}, {});
}
MFE_API TrocarCodigoDeAtivacao(int numeroSessao, char *codigoDeAtivacao, int opcao, char *novoCodigo,
                               char *confNovoCodigo) {
    return chama("TrocarCodigoDeAtivacao", numeroSessao,
                 {s(codigoDeAtivacao), s(novoCodigo), s(confNovoCodigo)}, {opcao});
}
