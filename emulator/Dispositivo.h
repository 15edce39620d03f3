// The emulated MF-e: identity, activation, signature, sales, cancellation, status, sessions, network,
// block, update and its event log. Qt-free; the driver library and the Integrador emulator share it.
#pragma once

#include "emulator/Codigos.h"
#include "emulator/Cripto.h"

#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace emulador {

// The largest document the device takes (a larger sale is refused with 06005). Callers need not copy
// more than one byte beyond it to have it refused.
constexpr size_t TamanhoMaximoDocumento = 1500u * 1024u;

struct Venda {
    std::string chave;      // 44 digits
    long long instante = 0; // epoch seconds of the emission
    std::string dEmi, hEmi, cnpjSw, signAC, numeroCaixa, cpfCnpjDest, vCFe;
    std::string ie, im; // the issuer's, as the sale gave them
    bool cancelada = false;
};

struct Estado {
    std::string serie = "900004019";
    std::string versaoSB = "01.00.00";
    std::string versaoLayout = "00.07";
    std::string mac = "00:1a:2b:3c:4d:5e";
    std::string macWifi = "00:00:00:00:00:00";
    std::string imei = "356938035643809";
    bool ativado = false;
    bool aguardandoCertificado = false;
    // The device key (PEM) and its certificate; a new key waits for its ICP-Brasil certificate. The keys
    // are kept in files of their own beside the state.
    std::string chavePem, chaveNovaPem, certificadoPem;
    std::string codigoAtivacao, cnpjContribuinte;
    int uf = 35;
    std::string cnpjSw, assinaturaAC; // associated signature
    bool bloqueado = false;
    long long numeroCFe = 0;
    Venda ultimaVenda;
    std::string ultimoCFe;
    long long ultimaComunicacao = 0; // last exchange with the tax authority
    long long ultimaTransmissao = 0; // last CF-e transmitted: at once, as it is emitted
    int ultimaSessaoFiscal = -1;     // the last sale's or cancellation's session
    std::vector<std::string> redes = {"NA", "NA", "NA", "NA"}; // the four network slots, "NA" when empty
    std::string tipoLan = "DHCP";
    long long memoriaUsadaKB = 0;
    std::deque<std::string> log; // lines AAAAMMDDHHMMSS|origem|nivel|texto
    std::deque<int> sessoes;     // last session numbers, newest last
};

// The signAC that development kits accept in place of a signature.
inline const std::string AssinaturaDesenvolvimento = "SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT";

// Settings read from the emulator's .ini.
struct Configuracao {
    std::string codigoEmergencia = "EMERGENCIA123";
    int ambiente = 2;  // tpAmb: 2 test environment (a development kit), 1 production
    std::string serie; // empty: keep the state's
    int uf = 0;        // 0: keep
};

class Dispositivo {
public:
    Dispositivo(Estado &estado, const Configuracao &cfg, std::time_t agora);

    // The reply of one call; 'op' is the export name, 'textos' and 'inteiros' its text and integer
    // arguments after numeroSessao, each in call order. Records the session and the log.
    std::string chama(const std::string &op, int sessao, const std::vector<std::string> &textos,
                      const std::vector<int> &inteiros);

    // The stored reply of an earlier session, and of the last fiscal one, looked up by the caller (replies
    // are kept outside the state).
    std::function<bool(int, std::string &)> respostaAnterior;
    std::function<bool(std::string &)> respostaFiscal;

    // Whether the last call was a sale or a cancellation (its reply is the last fiscal session's).
    bool chamadaFiscal() const { return fiscal_; }

private:
    struct Argumentos;
    struct Operacao;
    static const Operacao *operacao(const std::string &nome);

    // Consultas.cpp
    std::string consultarSAT();
    std::string status(bool mfe);
    std::string numeroSessao(int n);
    std::string ultimaSessaoFiscal();
    std::string extraiLogs();
    // Ativacao.cpp
    std::string ativarSAT(int sub, const std::string &cod, const std::string &cnpj, int uf);
    std::string comunicarCertificado(const std::string &cert);
    std::string associarAssinatura(const std::string &cnpjs, const std::string &sig);
    std::string trocaCodigo(const std::string &cod, int opcao, const std::string &novo,
                            const std::string &conf);
    // Emissao.cpp, Cancelamento.cpp
    std::string emite(bool teste, const std::string &xml);
    std::string cancela(const std::string &chave, const std::string &xml);
    // Rede.cpp
    std::string configuraRede(bool mfe, const std::string &dados);
    // The addresses and the channel the status shows: a fixed Ethernet address as configured, else the
    // lease a DHCP server gave; the channel of the network of priority 0.
    struct RedeEmUso {
        std::string ip = "010.000.000.108", mascara = "255.255.255.000", gateway = "010.000.000.001",
                    dns1 = "008.008.008.008", dns2 = "008.008.004.004", canal = "ETHE";
    };
    RedeEmUso redeEmUso() const;
    // Controle.cpp
    std::string bloqueia();
    std::string desbloqueia();
    std::string atualiza();

    // "ns|code|message|cod|msgSefaz" and the sale variant with CCCC.
    std::string padrao(const std::string &codigo, const std::string &msg) const;
    std::string comCCCC(const std::string &codigo, const std::string &cccc, const std::string &msg) const;
    void registra(const std::string &origem, const std::string &nivel, const std::string &texto);
    std::string dataHora(std::time_t t) const; // AAAAMMDDHHMMSS
    std::string uf() const;                    // two digits
    Credenciais credenciais() const;           // the device key and certificate
    void certificaSeFaltar();                  // a device activated before it had a key gets one
    Titular titular(const std::string &cnpj, int codigoUf) const;

    Estado &e_;
    const Configuracao &cfg_;
    std::time_t agora_;
    std::string sessao_; // six digits
    bool fiscal_ = false;
};

} // namespace emulador
