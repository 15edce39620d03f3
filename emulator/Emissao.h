// What the device adds to the documents it emits, shared by the sale (CF-e) and its cancellation
// (CFeCanc).
#pragma once

#include "ArvoreXml.h"

#include <string>

namespace emulador {

// A document the device refuses: the CCCC code and what is wrong.
struct Erro {
    std::string cccc, msg;
};
void exige(bool cond, const std::string &msg); // Erro with CCCC 1999 when not 'cond'

// Deterministic pseudo-random bytes from a text (signatures of the emulated device).
std::string bytesDe(const std::string &semente, size_t n);
std::string assinaturaDigital(const std::string &semente);

// The identification a device puts in ide, before the application's CNPJ.
void preencheIde(xmlNode *ide, const std::string &uf, const std::string &cNF, const std::string &serie,
                 const std::string &nCFe, const std::string &dEmi, const std::string &hEmi,
                 const std::string &chave);

// The emitted document as the device returns it: UTF-8, and labelled so, whatever the application's
// document declared.
std::string serializaEmitido(xmlDoc *doc);

// The enveloped signature after infCFe.
void adicionaAssinatura(xmlNode *raiz, const std::string &id, const std::string &semente);

} // namespace emulador
