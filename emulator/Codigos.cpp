#include "Codigos.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace emulador {

bool soDigitos(const std::string &s, size_t min, size_t max) {
    return s.size() >= min && s.size() <= max &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string seis(long long n) {
    char b[32];
    std::snprintf(b, sizeof b, "%06lld", n < 0 ? 0 : n % 1000000);
    return b;
}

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
    std::string chave = uf + dEmi.substr(2, 4) + cnpj + "59" + serie + nCFe + cNF;
    return chave + char('0' + digitoChave(chave));
}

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
    if (!soDigitos(c, 14, 14) || std::all_of(c.begin(), c.end(), [&](char x) { return x == c[0]; }))
        return false;
    return cnpjComDigitos(c.substr(0, 12)) == c;
}

int digitoChave(const std::string &k) {
    int soma = 0, peso = 2;
    for (size_t i = k.size(); i-- > 0;) {
        soma += (k[i] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    int dv = 11 - soma % 11;
    return dv >= 10 ? 0 : dv;
}

std::string base64(const std::string &b) {
    static const char *t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string r;
    r.reserve((b.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < b.size(); i += 3) {
        unsigned v = (unsigned char)b[i] << 16 | (unsigned char)b[i + 1] << 8 | (unsigned char)b[i + 2];
        r += t[v >> 18];
        r += t[(v >> 12) & 63];
        r += t[(v >> 6) & 63];
        r += t[v & 63];
    }
    if (i + 1 == b.size()) {
        unsigned v = (unsigned char)b[i] << 16;
        r += t[v >> 18];
        r += t[(v >> 12) & 63];
        r += "==";
    } else if (i + 2 == b.size()) {
        unsigned v = (unsigned char)b[i] << 16 | (unsigned char)b[i + 1] << 8;
        r += t[v >> 18];
        r += t[(v >> 12) & 63];
        r += t[(v >> 6) & 63];
        r += '=';
    }
    return r;
}

bool deBase64(const std::string &s, std::string &out) {
    out.clear();
    unsigned v = 0;
    int n = 0;
    for (char c : s) {
        int d = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                : c == '='             ? -2
                                       : -1;
        if (d == -2)
            break;
        if (d < 0)
            return false;
        v = v << 6 | unsigned(d);
        if (++n == 4) {
            out += char(v >> 16);
            out += char(v >> 8 & 0xFF);
            out += char(v & 0xFF);
            v = 0;
            n = 0;
        }
    }
    if (n == 2)
        out += char(v >> 4);
    else if (n == 3) {
        out += char(v >> 10);
        out += char(v >> 2 & 0xFF);
    } else if (n == 1)
        return false;
    return true;
}

} // namespace emulador
