// CancelarUltimaVenda: the CFeCanc the application sends for the last sale is checked against that sale,
// completed with what the device adds, signed and returned.
#include "emulator/Dispositivo.h"
#include "emulator/Emissao.h"
#include "xmlutil/XmlDoc.h"

#include <functional>

namespace emulador {

// Cancels only the last sale that emite recorded. The cancellation must come within 30 minutes and
// repeat that sale's software house, signature, till and recipient. Content errors answer 07007
// with a four-digit code.
std::string Dispositivo::cancela(const std::string &chave, const std::string &xml) {
    auto falha = [&](const std::string &cccc, const std::string &msg) {
        registra("SAT", "erro", "cancelamento recusado: " + msg);
        return comCCCC("07007", cccc, "Erro de validação do conteúdo: " + msg);
    };
    if (e_.bloqueado)
        return comCCCC("07003", "0000", "SAT bloqueado pelo contribuinte");
    Venda &v = e_.ultimaVenda;
    // The key must be "CFe" followed by 44 digits, 47 characters in all. The stored sale key holds
    // only the 44 digits, hence substr(3).
    if (chave.size() != 47 || chave.substr(0, 3) != "CFe" || !soDigitos(chave.substr(3), 44, 44))
        return falha("1270", "chave do CF-e a cancelar inválida");
    if (v.chave.empty() || chave.substr(3) != v.chave)
        return falha("1412", "o cancelamento não corresponde ao último CF-e emitido");
    if (v.cancelada)
        return falha("1218", "CF-e-SAT já consta como cancelado");
    // The elapsed time is compared in seconds against 30 * 60 = 1800. A cancellation 1801 seconds
    // after the sale is refused.
    if (agora_ - v.instante > 30 * 60)
        return falha("1210", "intervalo entre a venda e o cancelamento superior a 30 minutos");
    if (xml.size() > TamanhoMaximoDocumento)
        return falha("1999", "documento de cancelamento superior a 1.500KB");
    xmlutil::ResultadoParse r;
    auto doc = xmlutil::Documento::deTexto(xml, &r);
    if (!doc.valido())
        return falha("1999", "XML mal formado: " + r.motivo + " (linha " + std::to_string(r.linha) + ")");
    xmlNode *raiz = doc.raiz();
    if (!nomeE(raiz, "CFeCanc"))
        return falha("1999", "o elemento raiz deve ser CFeCanc");
    xmlNode *inf = filho(raiz, "infCFe");
    if (!inf)
        return falha("1999", "falta o grupo infCFe");
    if (atributoDe(inf, "chCanc") != chave)
        return falha("1270", "infCFe/@chCanc difere da chave informada");
    xmlNode *ide = filho(inf, "ide");
    if (!ide)
        return falha("1999", "falta o grupo ide");
    if (textoFilho(ide, "CNPJ") != v.cnpjSw)
        return falha("1454", "ide/CNPJ difere do CNPJ da software house da venda");
    if (textoFilho(ide, "signAC") != v.signAC)
        return falha("1455", "ide/signAC difere da assinatura da venda");
    if (textoFilho(ide, "numeroCaixa") != v.numeroCaixa)
        return falha("1999", "ide/numeroCaixa difere do da venda");
    // The recipient is compared only when the cancellation names one; an empty dest is accepted. A
    // 14-character document is answered 1232, any other length 1233.
    const std::string destDoc = documentoDestinatario(filho(inf, "dest"));
    if (!destDoc.empty() && destDoc != v.cpfCnpjDest)
        return falha(destDoc.size() == 14 ? "1232" : "1233", "dest difere do destinatário do CF-e cancelado");
    xmlNode *emit = filho(inf, "emit"), *total = filho(inf, "total");
    if (!emit || !total)
        return falha("1999", "faltam os grupos emit e total");

    // The cancellation is a CF-e of its own: a new number and key, its own date and time.
    const std::string dEmi = dataHora(agora_).substr(0, 8), hEmi = dataHora(agora_).substr(8);
    // cNF is the hash of the document and the time, reduced modulo 1000000 and written with six
    // digits. std::hash is implementation-defined, so the same input may give another cNF in
    // another build.
    const std::string cNF = seis(static_cast<long long>(std::hash<std::string>{}(xml + hEmi) % 1000000));
    // The cancellation takes the next number in the sequence. e_.numeroCFe is advanced only after
    // signing succeeds, so a failure uses up no number.
    const std::string nCFe = seis(e_.numeroCFe + 1);
    // The new key reuses the first two characters of the cancelled sale's key.
    const std::string nova = montaChave(v.chave.substr(0, 2), dEmi, e_.cnpjContribuinte, e_.serie, nCFe, cNF);
    const std::string id = "CFe" + nova;
    std::string emitido, qr;
    try {
        const Credenciais c = credenciais();
        // Removing chCanc and setting it again after Id leaves the attributes in the order Id,
        // chCanc, versao.
        xmlUnsetProp(inf, X("chCanc"));
        xmlSetProp(inf, X("Id"), X(id.c_str()));
        xmlSetProp(inf, X("chCanc"), X(chave.c_str()));
        xmlSetProp(inf, X("versao"), X("0.07"));
        // The cancelled sale's date and time come first.
        novoAntes(ide, "dEmi", v.dEmi);
        novoAntes(ide, "hEmi", v.hEmi);
        preencheIde(ide, {v.chave.substr(0, 2), cNF, e_.serie, nCFe, dEmi, hEmi, nova,
                          std::to_string(cfg_.ambiente)});
        // The QR code signature uses the device key over the new key, the emission time, the
        // sale's total and its recipient.
        qr = assinaturaQRCode(c.chave, nova, dEmi + hEmi, v.vCFe, v.cpfCnpjDest);
        novoDepois(filho(ide, "signAC"), "assinaturaQRCODE", qr);
        novoFilho(emit, "CNPJ", e_.cnpjContribuinte);
        completaEmitente(emit, e_.uf);
        novoFilho(emit, "IE", v.ie);
        if (!v.im.empty())
            novoFilho(emit, "IM", v.im);
        novoFilho(total, "vCFe", v.vCFe);
        adicionaObsFisco(inf, "Cancelamento emitido pelo emulador de MF-e");
        assinaDocumento(inf, c);
        emitido = serializaEmitido(doc.doc());
    } catch (const std::exception &er) {
        registra("SAT", "erro", std::string("falha no cancelamento: ") + er.what());
        return comCCCC("07099", "0000", std::string("Erro desconhecido no cancelamento: ") + er.what());
    }
    // The device state changes only once the document is fully built, signed and serialised.
    ++e_.numeroCFe;
    v.cancelada = true;
    e_.ultimoCFe = nova;
    // Memory is counted in whole kilobytes, rounded up per document. For example, 1500 bytes gives
    // 1500 / 1024 + 1 = 2 KB, and exactly 1024 bytes also gives 2.
    e_.memoriaUsadaKB += static_cast<long long>(emitido.size() / 1024 + 1);
    e_.ultimaComunicacao = e_.ultimaTransmissao = agora_;
    registra("SAT", "info", "CF-e " + v.chave + " cancelado pelo CF-e " + nova);
    // The reply fields are: session, code, CCCC, message, two empty fields, the signed document in
    // Base64, timestamp, Id, sale total, recipient and QR signature.
    return sessao_ + "|07000|0000|Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado|||" +
           base64(emitido) + "|" + dEmi + hEmi + "|" + id + "|" + v.vCFe + "|" + v.cpfCnpjDest + "|" + qr;
}

} // namespace emulador
