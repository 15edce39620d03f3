/*
 * Wraps OpenSSL's libcrypto for the device: RSA key generation and PEM export, SHA-256 signing,
 * PKCS#10 requests, self-issued certificates, and reading and inspecting certificates. Each
 * OpenSSL object sits in a unique_ptr whose deleter is its free function, so the throw inside
 * falha releases whatever was built so far. Chave owns the EVP_PKEY that requisicao, autoassinado
 * and Certificado::daChave use, and nomeDe gives the request and the certificate the same subject.
 */
#include "emulator/Cripto.h"

#include "emulator/Codigos.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cctype>

namespace emulador {

namespace {

// Only the earliest queued OpenSSL error goes into the message; clearing the queue keeps leftover
// errors out of the next failure's text.
[[noreturn]] void falha(const std::string &o_que) {
    char b[256] = "";
    ERR_error_string_n(ERR_get_error(), b, sizeof b);
    ERR_clear_error();
    throw ErroCripto(o_que + ": " + b);
}

// Makes the free function part of the deleter type, so each alias below frees its object with the
// matching OpenSSL call.
template <typename T, void (*F)(T *)> struct Livre {
    void operator()(T *p) const { F(p); }
};
using Bio = std::unique_ptr<BIO, Livre<BIO, BIO_free_all>>;
using Req = std::unique_ptr<X509_REQ, Livre<X509_REQ, X509_REQ_free>>;
using Nome = std::unique_ptr<X509_NAME, Livre<X509_NAME, X509_NAME_free>>;
using Ctx = std::unique_ptr<EVP_MD_CTX, Livre<EVP_MD_CTX, EVP_MD_CTX_free>>;

std::string doBio(BIO *b) {
    char *p = nullptr;
    long n = BIO_get_mem_data(b, &p);
    return n > 0 ? std::string(p, static_cast<size_t>(n)) : std::string();
}

// The memory BIO reads the string's buffer in place, so s must outlive the returned BIO; each
// caller keeps its string alive while reading.
Bio bioDe(const std::string &s) {
    Bio b(BIO_new_mem_buf(s.data(), static_cast<int>(s.size())));
    if (!b)
        falha("memória");
    return b;
}

// Entries are appended in the order C, ST, O, OU, CN; the null pointer in the C pair selects the
// fixed "BR" below.
Nome nomeDe(const Titular &t) {
    Nome n(X509_NAME_new());
    const std::string cn = t.razaoSocial + ":" + t.cnpj;
    const std::string ou = "MF-e " + t.serie;
    for (const auto &[campo, valor] : {std::pair<const char *, const std::string *>{"C", nullptr},
                                       {"ST", &t.uf},
                                       {"O", &t.razaoSocial},
                                       {"OU", &ou},
                                       {"CN", &cn}}) {
        const std::string v = valor ? *valor : "BR";
        if (!X509_NAME_add_entry_by_txt(n.get(), campo, MBSTRING_UTF8,
                                        reinterpret_cast<const unsigned char *>(v.c_str()), -1, -1, 0))
            falha("nome do titular");
    }
    return n;
}

// A null or unconvertible time gives an empty string; otherwise the result is eight digits, year
// first.
std::string data(const ASN1_TIME *t) {
    std::tm tm{};
    if (!t || !ASN1_TIME_to_tm(t, &tm))
        return {};
    char b[16];
    std::strftime(b, sizeof b, "%Y%m%d", &tm);
    return b;
}

} // namespace

// Defined here so that the header needs only the forward-declared OpenSSL types, not OpenSSL's
// headers.
void Chave::Livra::operator()(EVP_PKEY *k) const {
    EVP_PKEY_free(k);
}
void Certificado::Livra::operator()(X509 *c) const {
    X509_free(c);
}

Chave Chave::nova() {
    Chave c;
    c.k_.reset(EVP_RSA_gen(2048));
    if (!c.k_)
        falha("geração da chave RSA");
    return c;
}

Chave Chave::dePem(const std::string &pem) {
    Bio b = bioDe(pem);
    Chave c;
    c.k_.reset(PEM_read_bio_PrivateKey(b.get(), nullptr, nullptr, nullptr));
    if (!c.k_)
        falha("leitura da chave do equipamento");
    return c;
}

std::string Chave::pem() const {
    Bio b(BIO_new(BIO_s_mem()));
    if (!b || !PEM_write_bio_PrivateKey(b.get(), k_.get(), nullptr, nullptr, 0, nullptr, nullptr))
        falha("gravação da chave");
    return doBio(b.get());
}

// Two calls: the first, with a null buffer, only reports an upper bound for the signature length
// in n; the second writes the signature and sets n to its real length, which the resize keeps.
std::string Chave::assina(const std::string &dados) const {
    Ctx ctx(EVP_MD_CTX_new());
    size_t n = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, k_.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char *>(dados.data()),
                       dados.size()) != 1)
        falha("assinatura");
    std::string s(n, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(s.data()), &n,
                       reinterpret_cast<const unsigned char *>(dados.data()), dados.size()) != 1)
        falha("assinatura");
    s.resize(n);
    return s;
}

// Version value 0 is PKCS#10 version 1; the request is signed with the same key whose public half
// it carries.
std::string Chave::requisicao(const Titular &t) const {
    Req r(X509_REQ_new());
    Nome n = nomeDe(t);
    if (!r || !X509_REQ_set_version(r.get(), 0) || !X509_REQ_set_subject_name(r.get(), n.get()) ||
        !X509_REQ_set_pubkey(r.get(), k_.get()) || !X509_REQ_sign(r.get(), k_.get(), EVP_sha256()))
        falha("requisição de certificado");
    Bio b(BIO_new(BIO_s_mem()));
    if (!b || !PEM_write_bio_X509_REQ(b.get(), r.get()))
        falha("requisição de certificado");
    return doBio(b.get());
}

// Subject and issuer are the same name, and the certificate is signed with its own key; version
// value 2 means X.509 v3. notAfter is inicio plus dias days, so dias 365 puts it 365 × 86400
// seconds after notBefore.
std::string Chave::autoassinado(const Titular &t, std::time_t inicio, int dias) const {
    std::unique_ptr<X509, Livre<X509, X509_free>> c(X509_new());
    Nome n = nomeDe(t);
    unsigned char serie[16];
    if (!c || RAND_bytes(serie, sizeof serie) != 1)
        falha("certificado");
    serie[0] &= 0x7F; // a positive serial number
    std::unique_ptr<BIGNUM, Livre<BIGNUM, BN_free>> bn(BN_bin2bn(serie, sizeof serie, nullptr));
    X509V3_CTX v3{};
    // The v3 context names this certificate as both issuer and subject, matching a self-issued
    // certificate when the extensions are built.
    X509V3_set_ctx(&v3, c.get(), c.get(), nullptr, nullptr, 0);
    bool ok =
        bn && X509_set_version(c.get(), 2) && BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(c.get())) &&
        X509_set_subject_name(c.get(), n.get()) && X509_set_issuer_name(c.get(), n.get()) &&
        X509_time_adj_ex(X509_getm_notBefore(c.get()), 0, 0, &inicio) &&
        X509_time_adj_ex(X509_getm_notAfter(c.get()), dias, 0, &inicio) && X509_set_pubkey(c.get(), k_.get());
    for (const auto &[nid, valor] : {std::pair{NID_basic_constraints, "critical,CA:FALSE"},
                                     {NID_key_usage, "critical,digitalSignature,nonRepudiation"}}) {
        // Once ok is false, no extension is built and ok stays false. X509_add_ext stores its own
        // copy, so each extension is freed here whether it was added or not.
        X509_EXTENSION *ext = ok ? X509V3_EXT_conf_nid(nullptr, &v3, nid, valor) : nullptr;
        ok = ext && X509_add_ext(c.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    if (!ok || !X509_sign(c.get(), k_.get(), EVP_sha256()))
        falha("certificado");
    Bio b(BIO_new(BIO_s_mem()));
    if (!b || !PEM_write_bio_X509(b.get(), c.get()))
        falha("certificado");
    return doBio(b.get());
}

// The "-----BEGIN" marker tells the inputs apart. PEM text is read directly. Anything else has its
// whitespace dropped and is Base64-decoded, then read as DER, unless the decoded bytes are
// themselves PEM, which falls through to the PEM reader.
Certificado Certificado::le(const std::string &texto) {
    Certificado c;
    std::string t = texto;
    if (t.find("-----BEGIN") == std::string::npos) {
        std::string b64, der;
        for (char ch : t)
            if (!std::isspace(static_cast<unsigned char>(ch)))
                b64 += ch;
        if (!deBase64(b64, der))
            throw ErroCripto("o certificado não é PEM nem DER em Base64");
        if (der.find("-----BEGIN") == std::string::npos) {
            // d2i_X509 moves the pointer past what it parsed, hence the local copy.
            const unsigned char *p = reinterpret_cast<const unsigned char *>(der.data());
            c.c_.reset(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
            if (!c.c_)
                falha("leitura do certificado");
            return c;
        }
        t = der;
    }
    Bio b = bioDe(t);
    c.c_.reset(PEM_read_bio_X509(b.get(), nullptr, nullptr, nullptr));
    if (!c.c_)
        falha("leitura do certificado");
    return c;
}

std::string Certificado::pem() const {
    Bio b(BIO_new(BIO_s_mem()));
    if (!b || !PEM_write_bio_X509(b.get(), c_.get()))
        falha("certificado");
    return doBio(b.get());
}

// Given a null pointer, i2d_X509 allocates the buffer itself; it is copied into the string and
// then released with OPENSSL_free.
std::string Certificado::der() const {
    unsigned char *p = nullptr;
    int n = i2d_X509(c_.get(), &p);
    if (n <= 0)
        falha("certificado");
    std::string r(reinterpret_cast<char *>(p), static_cast<size_t>(n));
    OPENSSL_free(p);
    return r;
}

// EVP_PKEY_eq reports a match only as 1; a mismatch and a comparison error both read as false.
bool Certificado::daChave(const Chave &k) const {
    return EVP_PKEY_eq(X509_get0_pubkey(c_.get()), k.pkey()) == 1;
}

// Compares both bounds with the given quando, not the clock, through X509_cmp_time.
bool Certificado::valido(std::time_t quando) const {
    return X509_cmp_time(X509_get0_notBefore(c_.get()), &quando) <= 0 &&
           X509_cmp_time(X509_get0_notAfter(c_.get()), &quando) >= 0;
}

std::string Certificado::emissao() const {
    return data(X509_get0_notBefore(c_.get()));
}

std::string Certificado::vencimento() const {
    return data(X509_get0_notAfter(c_.get()));
}

// Returns the raw digest bytes, 32 for SHA-256, not hex.
std::string sha256(const std::string &dados) {
    unsigned char h[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(dados.data(), dados.size(), h, &n, EVP_sha256(), nullptr) != 1)
        falha("resumo SHA-256");
    return std::string(reinterpret_cast<char *>(h), n);
}

} // namespace emulador
