// The device's cryptography checked with OpenSSL and with a standard XML-DSig verifier (xmlsec1), as a
// point-of-sale program or an auditor would check it.
#include "emulador/ApoioEmulador.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Turns an OpenSSL free function into a unique_ptr deleter, so requests, certificates and keys are
// freed when they leave scope.
template <typename T, void (*F)(T *)> struct Livre {
    void operator()(T *p) const { F(p); }
};
using Req = std::unique_ptr<X509_REQ, Livre<X509_REQ, X509_REQ_free>>;
using Cert = std::unique_ptr<X509, Livre<X509, X509_free>>;
using Pkey = std::unique_ptr<EVP_PKEY, Livre<EVP_PKEY, EVP_PKEY_free>>;

// Decodes Base64, marking the test failed (without stopping it) when the text is not Base64.
std::string b64(const std::string &texto) {
    std::string r;
    EXPECT_TRUE(emulador::deBase64(texto, r));
    return r;
}

// The field is Base64 of PEM text. The result is empty when no PKCS#10 request is read from it.
Req csrDe(const std::string &campo) {
    const std::string pem = b64(campo);
    BIO *b = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    Req r(PEM_read_bio_X509_REQ(b, nullptr, nullptr, nullptr));
    BIO_free(b);
    return r;
}

// The subject's common name; the buffer starts empty, so a name without CN gives "".
std::string nomeComum(X509_NAME *n) {
    char cn[256] = "";
    X509_NAME_get_text_by_NID(n, NID_commonName, cn, sizeof cn);
    return cn;
}

// The certificate in an emitted document's KeyInfo (in the signature's namespace, which the document's
// paths do not reach).
Cert certificadoDe(const xmlutil::Documento &doc) {
    // Descends one level per name, matching only direct element children by local name and keeping
    // the last match. Returns null as soon as a level is missing. The certificate element holds
    // Base64 DER, parsed by d2i_X509.
    xmlNode *n = doc.raiz();
    for (const char *nome : {"Signature", "KeyInfo", "X509Data", "X509Certificate"}) {
        xmlNode *achado = nullptr;
        for (xmlNode *c : xmlutil::filhosElementos(n))
            if (xmlutil::nomeDe(c) == nome)
                achado = c;
        if (!(n = achado))
            return nullptr;
    }
    const std::string der = b64(doc.texto(n));
    const unsigned char *p = reinterpret_cast<const unsigned char *>(der.data());
    return Cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

// True only when both the init and the verification return 1: the signature must be RSA over the
// SHA-256 digest of dados under key k.
bool verificaRsaSha256(EVP_PKEY *k, const std::string &dados, const std::string &assinatura) {
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    const bool ok =
        EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, k) == 1 &&
        EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(assinatura.data()), assinatura.size(),
                         reinterpret_cast<const unsigned char *>(dados.data()), dados.size()) == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}

// Writes the certificate as PEM into a memory BIO and copies its bytes out before the BIO is
// freed.
std::string pem(X509 *c) {
    BIO *b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, c);
    char *p = nullptr;
    const long n = BIO_get_mem_data(b, &p);
    std::string r(p, static_cast<size_t>(n));
    BIO_free(b);
    return r;
}

// xmlsec1 verifies the enveloped signature of the document, 'confiavel' the trusted certificate. It is a
// program of the build machine, which a Windows test cannot start: there OpenSSL alone checks the signatures.
#ifdef _WIN32
constexpr bool comXmlsec = false;
#else
constexpr bool comXmlsec = true;
#endif
// Both files are written in the test's folder even without xmlsec1. The command runs through the
// shell with single-quoted paths and its output dropped. --id-attr:Id infCFe lets the signature's
// reference find infCFe by its Id attribute. Exit status 0 means the signature verified against
// 'confiavel'. Without xmlsec1 it returns false, so callers test comXmlsec first.
bool verificaXmlDsig(const fs::path &pasta, const std::string &xml, X509 *confiavel) {
    std::ofstream(pasta / "doc.xml", std::ios::binary) << xml;
    std::ofstream(pasta / "cert.pem") << pem(confiavel);
    if (!comXmlsec)
        return false;
    const std::string cmd = "xmlsec1 --verify --id-attr:Id infCFe --trusted-pem '" +
                            (pasta / "cert.pem").string() + "' '" + (pasta / "doc.xml").string() +
                            "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// A certificate authority of the test, issuing certificates for requests.
struct AcTeste {
    // Each instance has a fresh 2048-bit key and a self-signed certificate named "AC TESTE",
    // marked CA:TRUE as a critical basic constraint.
    Pkey chave{EVP_RSA_gen(2048)};
    Cert cert{X509_new()};
    AcTeste() {
        X509_NAME *nome = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char *>("AC TESTE"), -1, -1, 0);
        X509_EXTENSION *ca = X509V3_EXT_conf_nid(nullptr, nullptr, NID_basic_constraints, "critical,CA:TRUE");
        X509_add_ext(cert.get(), ca, -1);
        X509_EXTENSION_free(ca);
        assina(cert.get(), 0, chave.get());
    }
    // Version value 2 is an X.509 v3 certificate, and every certificate gets serial 77. Validity
    // starts diasInicio days from now and lasts 365 days, so diasInicio 30 gives a certificate not
    // yet valid. The CA's key signs it with SHA-256.
    void assina(X509 *c, long diasInicio, EVP_PKEY *chaveDoTitular) const {
        X509_set_version(c, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(c), 77);
        X509_set_issuer_name(c, X509_get_subject_name(cert.get()));
        X509_gmtime_adj(X509_getm_notBefore(c), diasInicio * 86400);
        X509_gmtime_adj(X509_getm_notAfter(c), (diasInicio + 365) * 86400);
        X509_set_pubkey(c, chaveDoTitular);
        X509_sign(c, chave.get(), EVP_sha256());
    }
    // Takes subject and public key from the request, so the certificate is for whoever holds the
    // request's private key. Returns PEM text, as the device is sent it.
    std::string emite(X509_REQ *req, long diasInicio = 0) const {
        Cert c(X509_new());
        X509_set_subject_name(c.get(), X509_REQ_get_subject_name(req));
        assina(c.get(), diasInicio, X509_REQ_get0_pubkey(req));
        return pem(c.get());
    }
};

struct Emitido {
    std::vector<std::string> resposta;
    std::string xml;
    xmlutil::Documento doc;
};

// A sale's or cancellation's reply carries the document at field 6, a test's at field 5.
Emitido emitido(const std::string &resposta, size_t campo = 6) {
    // Decodes the Base64 document at field 'campo' and parses it; a reply with too few fields
    // makes at throw.
    Emitido e{campos(resposta), {}, {}};
    e.xml = b64(e.resposta.at(campo));
    e.doc = xmlutil::Documento::deTextoOuErro(e.xml);
    return e;
}

// A cancellation naming the sale's Id in chCanc. It carries the sale's CPF, which the test later
// finds in the emitted dest.
std::string cancelamento(const std::string &id, const std::string &sign) {
    return "<CFeCanc><infCFe chCanc=\"" + id + "\"><ide><CNPJ>" + CNPJ_SW + "</CNPJ><signAC>" + sign +
           "</signAC><numeroCaixa>001</numeroCaixa></ide><emit/><dest><CPF>11144477735</CPF></dest><total/>"
           "<infAdic/></infCFe></CFeCanc>";
}

} // namespace

TEST_F(Emulador, ChavesCertificadoEAssinaturasVerificamComOpenSSL) {
    // Option 1 with UF 35; field 5 of the reply carries the device's certificate request.
    auto ativacao = campos(chama("AtivarSAT", {CODIGO, CNPJ_CONTRIB}, {1, 35}));
    ASSERT_EQ(ativacao.at(1), "04000");
    Req csr = csrDe(ativacao.at(5));
    ASSERT_TRUE(csr) << "a PKCS#10 request in PEM, in Base64";
    EVP_PKEY *chaveCsr = X509_REQ_get0_pubkey(csr.get());
    // The request must verify under its own public key, be RSA of 2048 bits, and name the
    // taxpayer's CNPJ in its CN.
    EXPECT_EQ(X509_REQ_verify(csr.get(), chaveCsr), 1);
    EXPECT_EQ(EVP_PKEY_get_base_id(chaveCsr), EVP_PKEY_RSA);
    EXPECT_EQ(EVP_PKEY_get_bits(chaveCsr), 2048);
    EXPECT_NE(nomeComum(X509_REQ_get_subject_name(csr.get())).find(CNPJ_CONTRIB), std::string::npos);
#ifndef _WIN32 // no owner-only mode there: the folder is the user's own
    // The mask 0777 keeps only the permission bits, so 0600 means read and write for the owner
    // alone.
    struct stat st {};
    ASSERT_EQ(::stat((pasta / "mfe-emulador.chave.pem").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the device key is for its owner only";
    ASSERT_EQ(::stat((pasta / "mfe-emulador.estado").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the state holds the activation code and network passwords";
#endif

    ASSERT_EQ(codigo(chama("AssociarAssinatura",
                           {CODIGO, CNPJ_SW + CNPJ_CONTRIB, emulador::AssinaturaDesenvolvimento})),
              "13000");
    const Emitido venda = emitido(
        chama("EnviarDadosVenda", {CODIGO, cfe(CNPJ_SW, emulador::AssinaturaDesenvolvimento, CNPJ_CONTRIB)}));
    ASSERT_EQ(venda.resposta.at(1), "06000");
    Cert cert = certificadoDe(venda.doc);
    ASSERT_TRUE(cert);
    // Without a communicated certificate, the document's certificate holds the request's key and
    // verifies under that same key.
    EXPECT_EQ(EVP_PKEY_eq(X509_get0_pubkey(cert.get()), chaveCsr), 1)
        << "the certificate is of the device key";
    EXPECT_EQ(X509_verify(cert.get(), X509_get0_pubkey(cert.get())), 1) << "self-issued";
    if (comXmlsec) {
        EXPECT_TRUE(verificaXmlDsig(pasta, venda.xml, cert.get()));
    }
    // The issuer's address is in the state of the key.
    EXPECT_EQ(venda.resposta.at(8).substr(3, 2), "35");
    EXPECT_EQ(venda.doc.texto(venda.doc.primeiro("//CFe/infCFe/emit/enderEmit/xMun")), "SAO PAULO");

    // assinaturaQRCODE: the key, dEmi+hEmi, vCFe and the buyer's document, joined by "|".
    const std::string qr = venda.resposta.at(11);
    // 256 signature bytes of a 2048-bit key give ceil(256 / 3) x 4 = 344 Base64 characters.
    EXPECT_EQ(qr.size(), 344u);
    EXPECT_EQ(venda.doc.texto(venda.doc.primeiro("//CFe/infCFe/ide/assinaturaQRCODE")), qr);
    // The key without "CFe", the 14-character timestamp of field 7, the total and the CPF.
    // Appending "0" must make the same signature fail.
    const std::string conteudo =
        venda.resposta.at(8).substr(3) + "|" + venda.resposta.at(7) + "|5.02|11144477735";
    EXPECT_TRUE(verificaRsaSha256(X509_get0_pubkey(cert.get()), conteudo, b64(qr)));
    EXPECT_FALSE(verificaRsaSha256(X509_get0_pubkey(cert.get()), conteudo + "0", b64(qr)));

    // Any change to the signed document is caught.
    std::string adulterado = venda.xml;
    // 17 is the length of "<vCFe>5.02</vCFe>" (6 + 4 + 7). The total changes while the signature
    // stays.
    adulterado.replace(adulterado.find("<vCFe>5.02</vCFe>"), 17, "<vCFe>0.02</vCFe>");
    if (comXmlsec) {
        EXPECT_FALSE(verificaXmlDsig(pasta, adulterado, cert.get()));
    }

    // The cancellation refers to the sale's Id. Its own reply's fields 7, 8 and 11 are signed the
    // same way, over the sale's total and CPF.
    const Emitido canc = emitido(chama(
        "CancelarUltimaVenda", {CODIGO, venda.resposta.at(8),
                                cancelamento(venda.resposta.at(8), emulador::AssinaturaDesenvolvimento)}));
    ASSERT_EQ(canc.resposta.at(1), "07000");
    if (comXmlsec) {
        EXPECT_TRUE(verificaXmlDsig(pasta, canc.xml, cert.get()));
    }
    EXPECT_TRUE(
        verificaRsaSha256(X509_get0_pubkey(cert.get()),
                          canc.resposta.at(8).substr(3) + "|" + canc.resposta.at(7) + "|5.02|11144477735",
                          b64(canc.resposta.at(11))));
    // What a device adds to the cancellation.
    for (const char *caminho : {"//CFeCanc/infCFe/dEmi", "//CFeCanc/infCFe/ide/tpAmb",
                                "//CFeCanc/infCFe/emit/xNome", "//CFeCanc/infCFe/emit/enderEmit/CEP",
                                "//CFeCanc/infCFe/emit/IE", "//CFeCanc/infCFe/infAdic/obsFisco/xTexto"})
        EXPECT_FALSE(canc.doc.texto(canc.doc.primeiro(caminho)).empty()) << caminho;
    EXPECT_EQ(canc.doc.texto(canc.doc.primeiro("//CFeCanc/infCFe/total/vCFe")), "5.02");
    EXPECT_EQ(canc.doc.texto(canc.doc.primeiro("//CFeCanc/infCFe/dest/CPF")), "11144477735");
}

TEST_F(Emulador, AssinaturaDeDesenvolvimentoSoEmEquipamentoDeTestes) {
    // A device in its default environment accepts the development signature and marks documents
    // and status with 2. After ambiente=1, the sale is refused (06010, 1455) and associating that
    // signature gives 13003, while ASSINATURA is accepted and yields 1.
    const std::string literal = emulador::AssinaturaDesenvolvimento;
    ASSERT_EQ(codigo(chama("AtivarSAT", {CODIGO, CNPJ_CONTRIB}, {1, 23})), "04000");
    ASSERT_EQ(codigo(chama("AssociarAssinatura", {CODIGO, CNPJ_SW + CNPJ_CONTRIB, literal})), "13000");
    const Emitido teste = emitido(chama("EnviarDadosVenda", {CODIGO, cfe(CNPJ_SW, literal, CNPJ_CONTRIB)}));
    ASSERT_EQ(teste.resposta.at(1), "06000");
    EXPECT_EQ(teste.doc.texto(teste.doc.primeiro("//CFe/infCFe/ide/tpAmb")), "2");
    EXPECT_EQ(campos(chama("ConsultarStatusOperacionalMFE", {CODIGO})).at(28), "2");

    // The same device set as a production one.
    ajustes("[emulador]\nambiente=1\n");
    auto venda = campos(chama("EnviarDadosVenda", {CODIGO, cfe(CNPJ_SW, literal, CNPJ_CONTRIB)}));
    EXPECT_EQ(venda.at(1), "06010");
    EXPECT_EQ(venda.at(2), "1455");
    EXPECT_EQ(codigo(chama("AssociarAssinatura", {CODIGO, CNPJ_SW + CNPJ_CONTRIB, literal})), "13003");
    ASSERT_EQ(codigo(chama("AssociarAssinatura", {CODIGO, CNPJ_SW + CNPJ_CONTRIB, ASSINATURA})), "13000");
    const Emitido producao =
        emitido(chama("EnviarDadosVenda", {CODIGO, cfe(CNPJ_SW, ASSINATURA, CNPJ_CONTRIB)}));
    ASSERT_EQ(producao.resposta.at(1), "06000");
    EXPECT_EQ(producao.doc.texto(producao.doc.primeiro("//CFe/infCFe/ide/tpAmb")), "1");
    EXPECT_EQ(campos(chama("ConsultarStatusOperacionalMFE", {CODIGO})).at(28), "1");
}

TEST_F(Emulador, CertificadoIcpBrasilSoComAChaveDoSAT) {
    const AcTeste ac;
    // Before activation the certificate entry answers 05099.
    EXPECT_EQ(codigo(chama("ComunicarCertificadoICPBRASIL", {CODIGO, "qualquer coisa"})), "05099");
    // Option 2 returns 04006 with a request, and the device stays inactive (10099) until a
    // certificate for that request arrives.
    auto pedido = campos(chama("AtivarSAT", {CODIGO, CNPJ_CONTRIB}, {2, 23}));
    ASSERT_EQ(pedido.at(1), "04006");
    Req csr = csrDe(pedido.at(5));
    ASSERT_TRUE(csr);
    EXPECT_EQ(codigo(chama("ConsultarStatusOperacional", {CODIGO})), "10099")
        << "not active before the certificate";

    // A certificate of another key, one not yet valid, and text that is no certificate are refused.
    Pkey outra(EVP_RSA_gen(2048));
    // A request holding only another key; emite takes its key and empty subject, so the
    // certificate does not match the device's key.
    Req outroPedido(X509_REQ_new());
    X509_REQ_set_pubkey(outroPedido.get(), outra.get());
    const struct {
        std::string codigoAtivacao, certificado, esperado;
    } casos[] = {
        {CODIGO, "não é um certificado", "05003"},
        {CODIGO, ac.emite(outroPedido.get()), "05003"},
        {CODIGO, ac.emite(csr.get(), 30), "05003"},
        {"errado123", ac.emite(csr.get()), "05001"},
    };
    // Each of these refusals is made while a certificate is awaited, so the right certificate
    // afterwards is still taken.
    for (const auto &c : casos)
        EXPECT_EQ(codigo(chama("ComunicarCertificadoICPBRASIL", {c.codigoAtivacao, c.certificado})),
                  c.esperado);
    const std::string certificado = ac.emite(csr.get());
    EXPECT_EQ(codigo(chama("ComunicarCertificadoICPBRASIL", {CODIGO, certificado})), "05000");
    // A second delivery of the same certificate is refused: once installed, no request waits.
    EXPECT_EQ(codigo(chama("ComunicarCertificadoICPBRASIL", {CODIGO, certificado})), "05003")
        << "none awaited";

    // The device signs with it.
    ASSERT_EQ(codigo(chama("AssociarAssinatura", {CODIGO, CNPJ_SW + CNPJ_CONTRIB, ASSINATURA})), "13000");
    const Emitido venda =
        emitido(chama("EnviarDadosVenda", {CODIGO, cfe(CNPJ_SW, ASSINATURA, CNPJ_CONTRIB)}));
    ASSERT_EQ(venda.resposta.at(1), "06000");
    Cert instalado = certificadoDe(venda.doc);
    EXPECT_EQ(pem(instalado.get()), certificado);
    if (comXmlsec) {
        // The device's document now verifies against the test CA's certificate, not a self-signed
        // one.
        EXPECT_TRUE(verificaXmlDsig(pasta, venda.xml, ac.cert.get()));
    }

    // Renewal: a new key waits for its certificate while the device keeps signing with the installed one.
    auto renovacao = campos(chama("AtivarSAT", {CODIGO, CNPJ_CONTRIB}, {3, 23}));
    ASSERT_EQ(renovacao.at(1), "04006");
    Req novo = csrDe(renovacao.at(5));
    EXPECT_NE(EVP_PKEY_eq(X509_REQ_get0_pubkey(novo.get()), X509_REQ_get0_pubkey(csr.get())), 1);
    EXPECT_EQ(codigo(chama("ComunicarCertificadoICPBRASIL", {CODIGO, certificado})), "05003")
        << "the old key's";
    const Emitido durante =
        emitido(chama("TesteFimAFim", {CODIGO, cfe(CNPJ_SW, ASSINATURA, CNPJ_CONTRIB)}), 5);
    EXPECT_EQ(pem(certificadoDe(durante.doc).get()), certificado);
    // The certificate as DER in Base64, as some programs send it.
    Cert renovado;
    {
        const std::string p = ac.emite(novo.get());
        BIO *b = BIO_new_mem_buf(p.data(), static_cast<int>(p.size()));
        renovado.reset(PEM_read_bio_X509(b, nullptr, nullptr, nullptr));
        BIO_free(b);
    }
    unsigned char *der = nullptr;
    // With a null output pointer, i2d_X509 allocates the DER buffer and returns its length. The
    // bytes are copied into a string before OPENSSL_free.
    const int n = i2d_X509(renovado.get(), &der);
    const std::string derB64 =
        emulador::base64(std::string(reinterpret_cast<char *>(der), static_cast<size_t>(n)));
    OPENSSL_free(der);
    EXPECT_EQ(codigo(chama("ComunicarCertificadoICPBRASIL", {CODIGO, derB64})), "05000");
}
