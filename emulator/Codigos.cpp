/*
 * String helpers the fiscal code builds on: digit checks, six-digit and split text, decimals
 * parsed into scaled integers and printed as money, the modulo-11 check digits of the CNPJ and the
 * access key, a lookup of federative units, and Base64 through OpenSSL's EVP block codec.
 * montaChave appends digitoChave of the digits it joins, and cnpjValido recomputes both CNPJ
 * digits from the first twelve with cnpjComDigitos. No function keeps state between calls.
 */
#include "emulator/Codigos.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace emulador {

// True only when the length lies within [min, max] and every character is an ASCII digit; with min
// 0 an empty string passes.
bool soDigitos(const std::string &s, size_t min, size_t max) {
    return s.size() >= min && s.size() <= max &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string seis(long long n) {
    char b[32];
    // Negatives print as 000000, and larger numbers keep their last six digits: 1234567 gives
    // 234567, and 42 gives 000042.
    std::snprintf(b, sizeof b, "%06lld", n < 0 ? 0 : n % 1000000);
    return b;
}

std::vector<std::string> divide(const std::string &s, char separador) {
    std::vector<std::string> partes;
    for (size_t p = 0;;) {
        const size_t f = s.find(separador, p);
        // When no separator is found the length is npos, so the rest becomes the last part; a
        // trailing separator therefore adds an empty part, as "a|" gives "a" and "".
        partes.push_back(s.substr(p, f == std::string::npos ? std::string::npos : f - p));
        if (f == std::string::npos)
            return partes;
        p = f + 1;
    }
}

// With casas 2, "5.7" splits into "5" and "7", the fraction is padded to "70", and v is 570. "5.",
// ".5", "5.123" and any sign are refused, and with casas 0 any dot is refused.
bool decimal(const std::string &s, int casas, long long &v) {
    if (s.empty() || s.size() > 20)
        return false;
    size_t p = s.find('.');
    std::string inteiro = s.substr(0, p), frac = p == std::string::npos ? "" : s.substr(p + 1);
    if (!soDigitos(inteiro, 1, 15) ||
        (p != std::string::npos && !soDigitos(frac, 1, static_cast<size_t>(casas))))
        return false;
    while (static_cast<int>(frac.size()) < casas)
        frac += '0';
    v = std::stoll(inteiro + frac);
    return true;
}

std::string dinheiro(long long centavos) {
    char b[40];
    std::snprintf(b, sizeof b, "%s%lld.%02lld", centavos < 0 ? "-" : "", std::llabs(centavos) / 100,
                  std::llabs(centavos) % 100);
    return b;
}

std::string montaChave(const std::string &uf, const std::string &dEmi, const std::string &cnpj,
                       const std::string &serie, const std::string &nCFe, const std::string &cNF) {
    // substr(2, 4) takes characters two to five of dEmi, which for a year-month-day text drops the
    // century and the day.
    std::string chave = uf + dEmi.substr(2, 4) + cnpj + "59" + serie + nCFe + cNF;
    return chave + char('0' + digitoChave(chave));
}

// Two passes: twelve digits weighted by p1 give the first check digit, then those thirteen
// weighted by p2 give the second; a remainder below 2 gives 0, else 11 minus it. The input needs
// at least twelve digits, and resize drops anything after them, so a full fourteen-digit CNPJ has
// its digits recomputed.
std::string cnpjComDigitos(std::string c) {
    for (int n : {12, 13}) {
        static const int p1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        static const int p2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        int s = 0;
        for (int i = 0; i < n; ++i)
            s += (c[size_t(i)] - '0') * (n == 12 ? p1[i] : p2[i]);
        c.resize(size_t(n));
        c += char('0' + (s % 11 < 2 ? 0 : 11 - s % 11));
    }
    return c;
}

bool cnpjValido(const std::string &c) {
    // A single digit repeated fourteen times is refused before the check digits are compared.
    if (!soDigitos(c, 14, 14) || std::all_of(c.begin(), c.end(), [&](char x) { return x == c[0]; }))
        return false;
    return cnpjComDigitos(c.substr(0, 12)) == c;
}

int digitoChave(const std::string &k) {
    int soma = 0, peso = 2;
    // Weights run from 2 to 9 starting at the rightmost digit, then restart at 2; a result of 10
    // or 11 becomes 0. For "1": soma is 2, so dv is 9.
    for (size_t i = k.size(); i-- > 0;) {
        soma += (k[i] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    int dv = 11 - soma % 11;
    return dv >= 10 ? 0 : dv;
}

const Uf *ufPorCodigo(int codigo) {
    static const Uf ufs[] = {
        {11, "RO", "PORTO VELHO", "76801000"},    {12, "AC", "RIO BRANCO", "69900000"},
        {13, "AM", "MANAUS", "69005000"},         {14, "RR", "BOA VISTA", "69301000"},
        {15, "PA", "BELEM", "66010000"},          {16, "AP", "MACAPA", "68900000"},
        {17, "TO", "PALMAS", "77001000"},         {21, "MA", "SAO LUIS", "65010000"},
        {22, "PI", "TERESINA", "64000000"},       {23, "CE", "FORTALEZA", "60025000"},
        {24, "RN", "NATAL", "59025000"},          {25, "PB", "JOAO PESSOA", "58010000"},
        {26, "PE", "RECIFE", "50010000"},         {27, "AL", "MACEIO", "57020000"},
        {28, "SE", "ARACAJU", "49010000"},        {29, "BA", "SALVADOR", "40020000"},
        {31, "MG", "BELO HORIZONTE", "30130000"}, {32, "ES", "VITORIA", "29010000"},
        {33, "RJ", "RIO DE JANEIRO", "20010000"}, {35, "SP", "SAO PAULO", "01001000"},
        {41, "PR", "CURITIBA", "80010000"},       {42, "SC", "FLORIANOPOLIS", "88010000"},
        {43, "RS", "PORTO ALEGRE", "90010000"},   {50, "MS", "CAMPO GRANDE", "79002000"},
        {51, "MT", "CUIABA", "78005000"},         {52, "GO", "GOIANIA", "74003000"},
        {53, "DF", "BRASILIA", "70040000"},
    };
    for (const Uf &u : ufs)
        if (u.codigo == codigo)
            return &u;
    return nullptr;
}

std::string base64(const std::string &b) {
    // Four characters for each started three-byte group, plus one for the NUL that EVP_EncodeBlock
    // writes; resizing to its count drops the NUL. Five bytes reserve 9 and keep 8.
    std::string r((b.size() + 2) / 3 * 4 + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char *>(r.data()),
                        reinterpret_cast<const unsigned char *>(b.data()), static_cast<int>(b.size()));
    r.resize(static_cast<size_t>(n));
    return r;
}

bool deBase64(const std::string &s, std::string &out) {
    out.clear();
    // EVP_DecodeBlock works on whole four-character groups and takes an int length, hence both
    // checks.
    if (s.size() % 4 != 0 || s.size() > static_cast<size_t>(INT_MAX))
        return false;
    out.resize(s.size() / 4 * 3);
    const int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                        reinterpret_cast<const unsigned char *>(s.data()), static_cast<int>(s.size()));
    if (n < 0)
        return false;
    // The decoder counts the bytes the padding stands for.
    const size_t enchimento = s.size() >= 2 && s.compare(s.size() - 2, 2, "==") == 0 ? 2
                              : !s.empty() && s.back() == '='                        ? 1
                                                                                     : 0;
    // "QQ==" decodes to n of 3, minus 2 padding bytes, leaving one byte.
    out.resize(static_cast<size_t>(n) - enchimento);
    return true;
}

} // namespace emulador
