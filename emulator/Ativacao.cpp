// Setting the device up for a taxpayer: activation, the ICP-Brasil certificate, the commercial
// application's signature and the activation code.
#include "Dispositivo.h"
#include "Emissao.h"

#include <algorithm>

namespace emulador {

// Checks run in order: already active, subcommand, code length, CNPJ, then cUF; state changes only
// after all pass. Subcommand 1 activates at once. Subcommands 2 and 3 leave the device waiting for
// comunicarCertificado. Both replies carry the CSR as an extra field.
std::string Dispositivo::ativarSAT(int sub, const std::string &cod, const std::string &cnpj, int uf) {
    // The 27 cUF codes accepted; any other value is refused with 04099.
    static const int ufs[] = {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27,
                              28, 29, 31, 32, 33, 35, 41, 42, 43, 50, 51, 52, 53};
    if (e_.ativado)
        return padrao("04003", "SAT já ativado");
    if (sub < 1 || sub > 3)
        return padrao("04099", "Erro desconhecido na ativação: subComando deve ser 1, 2 ou 3");
    if (cod.size() < 8 || cod.size() > 32)
        return padrao("04099",
                      "Erro desconhecido na ativação: o código de ativação deve ter de 8 a 32 caracteres");
    if (!cnpjValido(cnpj))
        return padrao("04002", "SEFAZ não reconhece este SAT (CNPJ inválido)");
    if (std::find(std::begin(ufs), std::end(ufs), uf) == std::end(ufs))
        return padrao("04099",
                      "Erro desconhecido na ativação: cUF " + std::to_string(uf) + " não é uma UF do IBGE");
    e_.codigoAtivacao = cod;
    e_.cnpjContribuinte = cnpj;
    e_.uf = uf;
    e_.ultimaComunicacao = agora_;
    // Base64 of a PEM-style request whose body is Base64 of bytesDe over the CNPJ followed by the
    // serial number.
    const std::string csr =
        base64("-----BEGIN CERTIFICATE REQUEST-----\n" + base64(bytesDe(cnpj + e_.serie, 600)) +
               "\n-----END CERTIFICATE REQUEST-----\n");
    if (sub == 1) {
        e_.ativado = true;
        registra("SAT", "info", "equipamento ativado para o CNPJ " + cnpj);
        return padrao("04000", "Ativado corretamente") + "|" + csr;
    }
    e_.aguardandoCertificado = true;
    registra("SAT", "info", "CSR ICP-BRASIL gerado para o CNPJ " + cnpj);
    return padrao("04006", "CSR ICP-BRASIL criado com sucesso") + "|" + csr;
}

// Any non-empty text is accepted, and its content is not checked. This completes an activation
// begun with subcommand 2 or 3.
std::string Dispositivo::comunicarCertificado(const std::string &cert) {
    if (cert.empty())
        return padrao("05003", "Certificado Inválido");
    e_.ativado = true;
    e_.aguardandoCertificado = false;
    registra("SAT", "info", "certificado ICP-BRASIL instalado");
    return padrao("05000", "Certificado transmitido com Sucesso");
}

// 'cnpjs' must be 28 characters: the software house's CNPJ, which must be valid, followed by the
// activated taxpayer's CNPJ. The signature must be exactly 344 characters and decode as Base64.
// The text is stored, not the decoded bytes.
std::string Dispositivo::associarAssinatura(const std::string &cnpjs, const std::string &sig) {
    if (!soDigitos(cnpjs, 28, 28) || !cnpjValido(cnpjs.substr(0, 14)))
        return padrao("13004",
                      "CNPJ da Software House + CNPJ do emitente difere do informado no campo CNPJvalue");
    if (cnpjs.substr(14) != e_.cnpjContribuinte)
        return padrao("13004", "O CNPJ do emitente em CNPJvalue difere do CNPJ do contribuinte ativado");
    std::string bytes;
    if (sig.size() != 344 || !deBase64(sig, bytes))
        return padrao("13003", "Assinatura fora do padrão informado (344 caracteres em Base64)");
    e_.cnpjSw = cnpjs.substr(0, 14);
    e_.assinaturaAC = sig;
    registra("SAT", "info", "assinatura do AC registrada para a software house " + e_.cnpjSw);
    return padrao("13000", "Assinatura do AC Registrada");
}

// Checks run in order: option, emergency code (option 2 only, against the configured one),
// confirmation, then length of 8 to 32. Only then is the code replaced.
std::string Dispositivo::trocaCodigo(const std::string &cod, int opcao, const std::string &novo,
                                     const std::string &conf) {
    if (opcao != 1 && opcao != 2)
        return padrao("18099", "Erro desconhecido: opcao deve ser 1 ou 2");
    if (opcao == 2 && cod != cfg_.codigoEmergencia)
        return padrao("18002", "Código de ativação de emergência Incorreto");
    if (novo != conf)
        return padrao("18099", "Erro desconhecido: o novo código e a confirmação diferem");
    if (novo.size() < 8 || novo.size() > 32)
        return padrao("18099", "Erro desconhecido: o novo código deve ter de 8 a 32 caracteres");
    e_.codigoAtivacao = novo;
    registra("SAT", "info",
             opcao == 2 ? "código de ativação trocado com o código de emergência"
                        : "código de ativação trocado");
    return padrao("18000", "Código de ativação alterado com sucesso.");
}

} // namespace emulador
