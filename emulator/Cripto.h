// The device's cryptography over OpenSSL's libcrypto: its RSA-2048 key, the PKCS#10 request naming the
// taxpayer, the certificate standing in for the authority's, and RSA-SHA256 signatures.
#pragma once

#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

namespace emulador {

// Raised when the cryptographic library fails.
struct ErroCripto : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Who the request and the certificate name.
struct Titular {
    std::string cnpj, razaoSocial, uf, serie; // uf: two letters
};

class Chave {
public:
    static Chave nova();                                // RSA-2048
    static Chave dePem(const std::string &pem);         // raises ErroCripto
    std::string pem() const;                            // PKCS#8, unencrypted
    std::string assina(const std::string &dados) const; // RSA-SHA256 (PKCS#1 v1.5), raw bytes
    std::string requisicao(const Titular &t) const;     // PKCS#10, PEM, signed with SHA-256
    // A certificate for this key, issued by itself, valid from 'inicio' for 'dias' days: PEM.
    std::string autoassinado(const Titular &t, std::time_t inicio, int dias) const;
    EVP_PKEY *pkey() const { return k_.get(); }

private:
    struct Livra {
        void operator()(EVP_PKEY *k) const;
    };
    std::unique_ptr<EVP_PKEY, Livra> k_;
};

class Certificado {
public:
    // PEM, or the DER bytes in Base64 (with or without line breaks). Raises ErroCripto.
    static Certificado le(const std::string &texto);
    std::string pem() const;
    std::string der() const;
    bool daChave(const Chave &c) const;    // its public key is the key's
    bool valido(std::time_t quando) const; // within notBefore and notAfter
    std::string emissao() const;           // AAAAMMDD
    std::string vencimento() const;

private:
    struct Livra {
        void operator()(X509 *c) const;
    };
    std::unique_ptr<X509, Livra> c_;
};

// What the device signs with.
struct Credenciais {
    Chave chave;
    Certificado certificado;
};

std::string sha256(const std::string &dados);

} // namespace emulador
