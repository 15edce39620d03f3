// Setting the device up for a taxpayer: activation with its key and certificate request, the ICP-Brasil
// certificate, the commercial application's signature and the activation code.
#include "emulator/Dispositivo.h"
#include "emulator/Emissao.h"

namespace emulador {

namespace {

constexpr const char *RazaoSocial = "CONTRIBUINTE EMULADO LTDA";
constexpr int ValidadeDias = 5 * 365;

} // namespace

Titular Dispositivo::titular(const std::string &cnpj, int codigoUf) const {
    const Uf *u = ufPorCodigo(codigoUf);
    return {cnpj, RazaoSocial, u ? u->sigla : "", e_.serie};
}

// Only a device that is activated and still has no stored key gets one; in every other case the
// method returns at once, so calling it again changes nothing.
void Dispositivo::certificaSeFaltar() {
    if (!e_.ativado || !e_.chavePem.empty())
        return;
    // A device activated before it kept a key: it gets one, with its certificate, as at activation.
    const Chave k = Chave::nova();
    e_.chavePem = k.pem();
    // The certificate is self-issued for the stored taxpayer and UF, starting at agora_ and valid
    // for ValidadeDias days.
    e_.certificadoPem = k.autoassinado(titular(e_.cnpjContribuinte, e_.uf), agora_, ValidadeDias);
    registra("SAT", "info", "chave e certificado do equipamento gerados");
}

// Both credentials are rebuilt from the stored PEM text on every call, so they always follow the
// latest key and certificate written to e_.
Credenciais Dispositivo::credenciais() const {
    return {Chave::dePem(e_.chavePem), Certificado::le(e_.certificadoPem)};
}

// sub 1 activates at once with a self-issued certificate. sub 2 and sub 3 (3 is renewal) only
// produce a CSR and leave the device waiting for comunicarCertificado.
std::string Dispositivo::ativarSAT(int sub, const std::string &cod, const std::string &cnpj, int uf) {
    const bool renovacao = sub == 3;
    // The order of the checks decides the reply. An activated device answers 04003 to anything but
    // renewal before sub is range-checked, so sub 5 on an activated device gets 04003, not 04099.
    if (e_.ativado && !renovacao)
        return padrao("04003", "SAT já ativado");
    if (sub < 1 || sub > 3)
        return padrao("04099", "Erro desconhecido na ativação: subComando deve ser 1, 2 ou 3");
    if (renovacao && !e_.ativado)
        return padrao("04099", "Erro desconhecido na ativação: a renovação ICP-BRASIL exige o SAT ativado");
    // A renewal must present the stored activation code. A first activation instead makes cod the
    // new code.
    if (renovacao && cod != e_.codigoAtivacao)
        return padrao("04099", "Erro desconhecido na ativação: código de ativação inválido");
    // Both bounds are inclusive: codes of 8 to 32 characters pass.
    if (cod.size() < 8 || cod.size() > 32)
        return padrao("04099",
                      "Erro desconhecido na ativação: o código de ativação deve ter de 8 a 32 caracteres");
    // A renewal must keep the activated CNPJ and UF. A first activation stores whatever passes
    // these checks.
    if (!cnpjValido(cnpj))
        return padrao("04002", "SEFAZ não reconhece este SAT (CNPJ inválido)");
    if (renovacao && cnpj != e_.cnpjContribuinte)
        return padrao("04099", "Erro desconhecido na ativação: o CNPJ difere do contribuinte ativado");
    if (!ufPorCodigo(uf))
        return padrao("04099",
                      "Erro desconhecido na ativação: cUF " + std::to_string(uf) + " não é uma UF do IBGE");
    if (renovacao && uf != e_.uf)
        return padrao("04099", "Erro desconhecido na ativação: a UF difere da ativação");

    // The key and the CSR are created before e_ is touched, so a failure in either leaves the
    // device exactly as it was.
    std::string csr;
    Chave chave;
    try {
        chave = Chave::nova();
        csr = chave.requisicao(titular(cnpj, uf));
    } catch (const ErroCripto &e) {
        registra("SAT", "erro", std::string("falha na criação do CSR: ") + e.what());
        // The error code depends on the subcommand: 04001 for plain activation, 04007 for the
        // ICP-Brasil ones.
        return padrao(sub == 1 ? "04001" : "04007",
                      sub == 1 ? "Erro na criação do certificado" : "Erro na criação do CSR ICP-BRASIL");
    }
    // From here on the request is accepted. The code, CNPJ and UF are stored for every subcommand,
    // including 2, where ativado stays false until a certificate arrives.
    e_.codigoAtivacao = cod;
    e_.cnpjContribuinte = cnpj;
    e_.uf = uf;
    e_.ultimaComunicacao = agora_;
    if (sub == 1) {
        // The authority's certificate is stood in for by one the device issues itself.
        e_.certificadoPem = chave.autoassinado(titular(cnpj, uf), agora_, ValidadeDias);
        e_.chavePem = chave.pem();
        // Dropping a pending key from an earlier sub 2 or 3 request means a later
        // comunicarCertificado is refused.
        e_.chaveNovaPem.clear();
        e_.aguardandoCertificado = false;
        e_.ativado = true;
        registra("SAT", "info", "equipamento ativado para o CNPJ " + cnpj);
        // The reply is the standard reply, "|", then the CSR in Base64, the same shape as the
        // 04006 reply.
        return padrao("04000", "Ativado corretamente") + "|" + base64(csr);
    }
    // The new key is kept apart from chavePem, so during a renewal the device keeps signing with
    // its current key until the certificate arrives.
    e_.chaveNovaPem = chave.pem();
    e_.aguardandoCertificado = true;
    registra("SAT", "info",
             std::string(renovacao ? "CSR de renovação ICP-BRASIL" : "CSR ICP-BRASIL") +
                 " gerado para o CNPJ " + cnpj);
    return padrao("04006", "CSR ICP-BRASIL criado com sucesso") + "|" + base64(csr);
}

// Accepts only a certificate whose public key belongs to the pending key from ativarSAT sub 2 or 3
// and which is valid at agora_. Every refusal is logged and answered 05003 with its reason.
std::string Dispositivo::comunicarCertificado(const std::string &texto) {
    auto recusa = [&](const std::string &motivo) {
        registra("SAT", "erro", "certificado ICP-BRASIL recusado: " + motivo);
        return padrao("05003", "Certificado Inválido: " + motivo);
    };
    if (!e_.aguardandoCertificado || e_.chaveNovaPem.empty())
        return recusa("nenhum certificado é aguardado (ative com subComando 2 ou 3 antes)");
    try {
        const Certificado cert = Certificado::le(texto);
        if (!cert.daChave(Chave::dePem(e_.chaveNovaPem)))
            return recusa("a chave pública do certificado não é a do CSR do SAT");
        if (!cert.valido(agora_))
            return recusa("certificado fora do prazo de validade");
        // certificadoPem is written only after both checks pass. Any ErroCripto from reading or
        // checking becomes a refusal, and nothing else in e_ has changed by then.
        e_.certificadoPem = cert.pem();
    } catch (const ErroCripto &e) {
        return recusa(e.what());
    }
    // The pending key becomes the working key. Clearing it and the waiting flag makes a second
    // certificate for the same CSR fail the first check.
    e_.chavePem = e_.chaveNovaPem;
    e_.chaveNovaPem.clear();
    e_.aguardandoCertificado = false;
    e_.ativado = true;
    e_.ultimaComunicacao = agora_;
    registra("SAT", "info", "certificado ICP-BRASIL instalado");
    return padrao("05000", "Certificado transmitido com Sucesso");
}

// cnpjs is 28 digits: the software house's CNPJ (the first 14) followed by the issuer's (the last
// 14). Only the first goes through cnpjValido; the second must equal the activated taxpayer's.
std::string Dispositivo::associarAssinatura(const std::string &cnpjs, const std::string &sig) {
    if (!soDigitos(cnpjs, 28, 28) || !cnpjValido(cnpjs.substr(0, 14)))
        return padrao("13004",
                      "CNPJ da Software House + CNPJ do emitente difere do informado no campo CNPJvalue");
    if (cnpjs.substr(14) != e_.cnpjContribuinte)
        return padrao("13004", "O CNPJ do emitente em CNPJvalue difere do CNPJ do contribuinte ativado");
    // The development signature is accepted only when the configured ambiente is 2. Any other
    // signature must be 344 characters that decode as Base64; the decoded bytes are not kept.
    const bool desenvolvimento = sig == AssinaturaDesenvolvimento;
    if (desenvolvimento && cfg_.ambiente != 2)
        return padrao("13003", "Assinatura fora do padrão informado: a assinatura de desenvolvimento só vale "
                               "em equipamento de testes");
    std::string bytes;
    if (!desenvolvimento && (sig.size() != 344 || !deBase64(sig, bytes)))
        return padrao("13003", "Assinatura fora do padrão informado (344 caracteres em Base64)");
    // emite later requires the sale's ide/CNPJ and ide/signAC to equal these two stored values.
    e_.cnpjSw = cnpjs.substr(0, 14);
    e_.assinaturaAC = sig;
    registra("SAT", "info",
             std::string(desenvolvimento ? "assinatura de desenvolvimento" : "assinatura do AC") +
                 " registrada para a software house " + e_.cnpjSw);
    return padrao("13000", "Assinatura do AC Registrada");
}

std::string Dispositivo::trocaCodigo(const std::string &cod, int opcao, const std::string &novo,
                                     const std::string &conf) {
    if (opcao != 1 && opcao != 2)
        return padrao("18099", "Erro desconhecido: opcao deve ser 1 ou 2");
    // With opcao 2, cod must equal the emergency code from the configuration.
    if (opcao == 2 && cod != cfg_.codigoEmergencia)
        return padrao("18002", "Código de ativação de emergência Incorreto");
    if (novo != conf)
        return padrao("18099", "Erro desconhecido: o novo código e a confirmação diferem");
    // The new code has the same 8 to 32 character bounds as at activation.
    if (novo.size() < 8 || novo.size() > 32)
        return padrao("18099", "Erro desconhecido: o novo código deve ter de 8 a 32 caracteres");
    e_.codigoAtivacao = novo;
    registra("SAT", "info",
             opcao == 2 ? "código de ativação trocado com o código de emergência"
                        : "código de ativação trocado");
    return padrao("18000", "Código de ativação alterado com sucesso.");
}

} // namespace emulador
