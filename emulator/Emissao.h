// What the device adds to the documents it emits, shared by the sale (CF-e) and its cancellation
// (CFeCanc): identification, issuer, QR-code signature, the enveloped XML signature, the bytes returned.
#pragma once

#include "emulator/ArvoreXml.h"
#include "emulator/Dispositivo.h"

#include <string>

namespace emulador {

// A document the device refuses: the CCCC code and what is wrong.
struct Erro {
    std::string cccc, msg;
};
void exige(bool cond, const std::string &msg); // Erro with CCCC 1999 when not 'cond'

// The identification a device puts in ide, before the application's CNPJ.
struct Identificacao {
    std::string cUF, cNF, nserieSAT, nCFe, dEmi, hEmi, chave, tpAmb;
};
void preencheIde(xmlNode *ide, const Identificacao &id);

// The issuer's name and address (in the capital of its state) after emit/CNPJ.
void completaEmitente(xmlNode *emit, int codigoUf);

// The buyer's document in dest: its CNPJ, otherwise its CPF; empty when neither is there or 'dest' is null.
std::string documentoDestinatario(xmlNode *dest);

// One obsFisco in infAdic (made when missing).
void adicionaObsFisco(xmlNode *inf, const std::string &texto);

// assinaturaQRCODE: Base64 of the RSA-SHA256 signature of "key|AAAAMMDDHHMMSS|vCFe|CPF or CNPJ".
std::string assinaturaQRCode(const Chave &k, const std::string &chave, const std::string &dataHora,
                             const std::string &vCFe, const std::string &cpfCnpj);

// The enveloped XML signature of infCFe (its Id the reference), after infCFe: inclusive canonical XML
// 1.0, SHA-256, RSA-SHA256, the certificate in KeyInfo.
void assinaDocumento(xmlNode *inf, const Credenciais &c);

// The emitted document as the device returns it: UTF-8, and labelled so, whatever the application's
// document declared.
std::string serializaEmitido(xmlDoc *doc);

} // namespace emulador
