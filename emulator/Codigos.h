// Codecs and check digits of the emulated device: Base64, CNPJ and access-key check digits, and the
// decimal and money texts of fiscal documents.
#pragma once

#include <string>
#include <vector>

namespace emulador {

bool soDigitos(const std::string &s, size_t min, size_t max);
std::string seis(long long n); // six digits, leading zeros
// The parts of 's' between the separators, empty ones included: "a||b" gives "a", "", "b"; "" gives "".
std::vector<std::string> divide(const std::string &s, char separador);

// A decimal text with up to 'casas' decimals as an integer in units of 10^-casas.
bool decimal(const std::string &s, int casas, long long &v);
std::string dinheiro(long long centavos); // "5.75"

bool cnpjValido(const std::string &cnpj);
// Twelve digits and the two check digits of the modulo-11 rule.
std::string cnpjComDigitos(std::string base12);

// Access key: cUF, AAMM of dEmi, issuer CNPJ, model 59, serial, nCFe, cNF and the check digit.
int digitoChave(const std::string &chave43);
std::string montaChave(const std::string &uf, const std::string &dEmi, const std::string &cnpj,
                       const std::string &serie, const std::string &nCFe, const std::string &cNF);

// The federative units by IBGE code, with the capital and a postal code there.
struct Uf {
    int codigo;
    const char *sigla, *capital, *cep;
};
const Uf *ufPorCodigo(int codigo); // null when no unit has that code

std::string base64(const std::string &bytes);
bool deBase64(const std::string &texto, std::string &bytes);

} // namespace emulador
