// The device's front: the table of operations, the checks every call goes through, reply layouts and
// the event log. The operations themselves live one concern per file.
#include "emulator/Dispositivo.h"

#include <algorithm>
#include <cstdio>

namespace emulador {

// The arguments of one call after numeroSessao; a missing one reads as empty or zero.
struct Dispositivo::Argumentos {
    // Holds references into chama's arguments, so an Argumentos lives only as long as the call
    // that builds it.
    const std::vector<std::string> &t;
    const std::vector<int> &n;
    const std::string &txt(size_t i) const {
        // A static empty string lets txt return a reference even for a missing index.
        static const std::string vazio;
        return i < t.size() ? t[i] : vazio;
    }
    int num(size_t i) const { return i < n.size() ? n[i] : 0; }
};

struct Dispositivo::Operacao {
    const char *nome;
    const char *familia; // the first two digits of its result codes
    bool exigeCodigo;    // the device must be activated and textos[0] must be its activation code
    bool fiscal;         // a sale or a cancellation: ConsultarUltimaSessaoFiscal answers its reply
    // The table's captureless lambdas convert to this pointer, and each picks its own argument
    // slots. Operations that require the code read their texts from index 1, since textos[0] is
    // the code.
    std::string (*executa)(Dispositivo &, const Argumentos &);
};

// A linear scan for an exact name; a null result makes chama answer 99999. Some families are
// shared by two names, such as 10 by both status queries.
const Dispositivo::Operacao *Dispositivo::operacao(const std::string &nome) {
    using A = const Argumentos &;
    using D = Dispositivo &;
    static const Operacao tabela[] = {
        {"ConsultarSAT", "08", false, false, [](D d, A) { return d.consultarSAT(); }},
        {"AtivarSAT", "04", false, false,
         [](D d, A a) { return d.ativarSAT(a.num(0), a.txt(0), a.txt(1), a.num(1)); }},
        {"ComunicarCertificadoICPBRASIL", "05", true, false,
         [](D d, A a) { return d.comunicarCertificado(a.txt(1)); }},
        {"AssociarAssinatura", "13", true, false,
         [](D d, A a) { return d.associarAssinatura(a.txt(1), a.txt(2)); }},
        {"TesteFimAFim", "09", true, false, [](D d, A a) { return d.emite(true, a.txt(1)); }},
        {"EnviarDadosVenda", "06", true, true, [](D d, A a) { return d.emite(false, a.txt(1)); }},
        {"CancelarUltimaVenda", "07", true, true, [](D d, A a) { return d.cancela(a.txt(1), a.txt(2)); }},
        {"ConsultarStatusOperacional", "10", true, false, [](D d, A) { return d.status(false); }},
        {"ConsultarStatusOperacionalMFE", "10", true, false, [](D d, A) { return d.status(true); }},
        {"ConsultarNumeroSessao", "11", true, false, [](D d, A a) { return d.numeroSessao(a.num(0)); }},
        {"ConsultarUltimaSessaoFiscal", "11", true, false, [](D d, A) { return d.ultimaSessaoFiscal(); }},
        {"ConfigurarInterfaceDeRede", "12", true, false,
         [](D d, A a) { return d.configuraRede(false, a.txt(1)); }},
        {"ConfigurarInterfaceDeRedeMFE", "12", true, false,
         [](D d, A a) { return d.configuraRede(true, a.txt(1)); }},
        {"BloquearSAT", "16", true, false, [](D d, A) { return d.bloqueia(); }},
        {"DesbloquearSAT", "17", true, false, [](D d, A) { return d.desbloqueia(); }},
        {"AtualizarSoftwareSAT", "14", true, false, [](D d, A) { return d.atualiza(); }},
        {"ExtrairLogs", "15", true, false, [](D d, A) { return d.extraiLogs(); }},
        {"TrocarCodigoDeAtivacao", "18", true, false,
         [](D d, A a) { return d.trocaCodigo(a.txt(0), a.num(0), a.txt(1), a.txt(2)); }},
    };
    for (const Operacao &o : tabela)
        if (nome == o.nome)
            return &o;
    return nullptr;
}

// Estado and Configuracao are held by reference and must outlive the device; a non-empty
// configured serial replaces the state's at each construction.
Dispositivo::Dispositivo(Estado &estado, const Configuracao &cfg, std::time_t agora)
    : e_(estado), cfg_(cfg), agora_(agora) {
    if (!cfg.serie.empty())
        e_.serie = cfg.serie;
}

std::string Dispositivo::dataHora(std::time_t t) const {
    std::tm tm{};
    // Uses local time through POSIX localtime_r; the result has fourteen digits.
    localtime_r(&t, &tm);
    char b[32];
    std::strftime(b, sizeof b, "%Y%m%d%H%M%S", &tm);
    return b;
}

std::string Dispositivo::uf() const {
    char b[16];
    // A code below 10 gets a leading zero; 35 stays "35".
    std::snprintf(b, sizeof b, "%02d", e_.uf);
    return b;
}

// Every line is stamped with agora_, which is fixed at construction, so all lines of one call
// share the same time; past 2000 lines the oldest are dropped.
void Dispositivo::registra(const std::string &origem, const std::string &nivel, const std::string &texto) {
    e_.log.push_back(dataHora(agora_) + "|" + origem + "|" + nivel + "|" + texto);
    while (e_.log.size() > 2000)
        e_.log.pop_front();
}

// With sessao_ "000007", codigo C and msg M, the reply is "000007|C|M||", with its last two fields
// empty.
std::string Dispositivo::padrao(const std::string &codigo, const std::string &msg) const {
    return sessao_ + "|" + codigo + "|" + msg + "||";
}

std::string Dispositivo::comCCCC(const std::string &codigo, const std::string &cccc,
                                 const std::string &msg) const {
    return sessao_ + "|" + codigo + "|" + cccc + "|" + msg + "||";
}

// The steps run in a fixed order. An unknown name gets 99999, with no log line and no recorded
// session. A repeated session is refused before it is recorded. Only then are the session, the
// fiscal flag and the last fiscal session stored. The activation and code checks come after that,
// so a refused sale still counts as the last fiscal session.
std::string Dispositivo::chama(const std::string &op, int sessao, const std::vector<std::string> &t,
                               const std::vector<int> &n) {
    sessao_ = seis(sessao);
    const Operacao *o = operacao(op);
    if (!o)
        return sessao_ + "|99999|Função desconhecida||";
    const std::string fam = o->familia;
    const Argumentos a{t, n};
    auto recusa = [&](const std::string &codigo, const std::string &msg) {
        // Fiscal operations reply with the CCCC field set to 0000, even when refused.
        return o->fiscal ? comCCCC(codigo, "0000", msg) : padrao(codigo, msg);
    };

    registra("AC-SAT", "info", op + " sessão " + sessao_);
    // Repeats are found only among the last 100 sessions, the ones kept below.
    if (std::find(e_.sessoes.begin(), e_.sessoes.end(), sessao) != e_.sessoes.end()) {
        registra("SAT-AC", "erro", "número de sessão repetido " + sessao_);
        return recusa(fam + "099", "Erro desconhecido: número de sessão já utilizado");
    }
    e_.sessoes.push_back(sessao);
    while (e_.sessoes.size() > 100)
        e_.sessoes.pop_front();
    // This is not reached for unknown names or repeated sessions, so chamadaFiscal then still
    // reflects an earlier call.
    fiscal_ = o->fiscal;
    if (fiscal_)
        e_.ultimaSessaoFiscal = sessao;
    certificaSeFaltar();

    if (o->exigeCodigo) {
        // The emergency option, opcao 2, skips only the activation-code comparison; the device
        // must still be activated.
        const bool emergencia = op == "TrocarCodigoDeAtivacao" && a.num(0) == 2;
        // ComunicarCertificadoICPBRASIL passes while a certificate is awaited. Families 06, 09 and
        // 11 answer with their 002 code and the others with 099: EnviarDadosVenda gets 06002, and
        // BloquearSAT gets 16099.
        if (!e_.ativado && !(op == "ComunicarCertificadoICPBRASIL" && e_.aguardandoCertificado))
            return recusa(fam == "06" || fam == "09" || fam == "11" ? fam + "002" : fam + "099",
                          "SAT ainda não ativado");
        if (!emergencia && a.txt(0) != e_.codigoAtivacao) {
            registra("SAT-AC", "erro", "código de ativação inválido");
            return recusa(fam + "001", "Código de ativação inválido");
        }
    }
    return o->executa(*this, a);
}

} // namespace emulador
