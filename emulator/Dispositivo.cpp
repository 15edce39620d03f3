#include "Dispositivo.h"

#include "XmlDoc.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace emulador {

namespace {

const xmlChar *X(const char *s) {
    return reinterpret_cast<const xmlChar *>(s);
}

bool soDigitos(const std::string &s, size_t min, size_t max) {
    return s.size() >= min && s.size() <= max &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string seis(long long n) {
    char b[32];
    std::snprintf(b, sizeof b, "%06lld", n < 0 ? 0 : n % 1000000);
    return b;
}

// A decimal text with up to 'casas' decimals as an integer in units of 10^-casas.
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

// Deterministic pseudo-random bytes from a text (signatures of the emulated device).
std::string bytesDe(const std::string &semente, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : semente)
        h = (h ^ c) * 1099511628211ull;
    std::string r(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        h ^= h << 13;
        h ^= h >> 7;
        h ^= h << 17;
        r[i] = static_cast<char>(h & 0xFF);
    }
    return r;
}

struct Erro {
    std::string cccc, msg;
};

xmlNode *filho(xmlNode *pai, const char *nome) {
    if (!pai)
        return nullptr;
    for (xmlNode *c = pai->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, X(nome)))
            return c;
    return nullptr;
}

std::string textoDe(xmlNode *n) {
    if (!n)
        return {};
    xmlChar *t = xmlNodeGetContent(n);
    std::string r = t ? reinterpret_cast<const char *>(t) : "";
    xmlFree(t);
    return r;
}

std::string textoFilho(xmlNode *pai, const char *nome) {
    return textoDe(filho(pai, nome));
}

xmlNode *novoAntes(xmlNode *ref, const char *nome, const std::string &valor) {
    xmlNode *n = xmlNewDocNode(ref->doc, nullptr, X(nome), nullptr);
    xmlNodeAddContent(n, X(valor.c_str()));
    return xmlAddPrevSibling(ref, n);
}

xmlNode *novoDepois(xmlNode *ref, const char *nome, const std::string &valor) {
    xmlNode *n = xmlNewDocNode(ref->doc, nullptr, X(nome), nullptr);
    xmlNodeAddContent(n, X(valor.c_str()));
    return xmlAddNextSibling(ref, n);
}

xmlNode *novoFilho(xmlNode *pai, const char *nome, const std::string &valor = {}) {
    xmlNode *n = xmlNewChild(pai, nullptr, X(nome), nullptr);
    if (!valor.empty())
        xmlNodeAddContent(n, X(valor.c_str()));
    return n;
}

// A validation failure: the CCCC code and what is wrong.
void exige(bool cond, const std::string &msg) {
    if (!cond)
        throw Erro{"1999", msg};
}

std::string assinaturaDigital(const std::string &semente) {
    return base64(bytesDe(semente, 256));
}

// Access key: cUF, AAMM, emitter CNPJ, model 59, serial, nCFe, cNF and the check digit.
std::string montaChave(const std::string &uf, const std::string &dEmi, const std::string &cnpj,
                       const std::string &serie, const std::string &nCFe, const std::string &cNF) {
    std::string chave = uf + dEmi.substr(2, 4) + cnpj + "59" + serie + nCFe + cNF;
    return chave + char('0' + digitoChave(chave));
}

// The identification a device puts in ide, before the application's CNPJ.
void preencheIde(xmlNode *ide, const std::string &uf, const std::string &cNF, const std::string &serie,
                 const std::string &nCFe, const std::string &dEmi, const std::string &hEmi,
                 const std::string &chave) {
    xmlNode *cnpj = filho(ide, "CNPJ");
    novoAntes(cnpj, "cUF", uf);
    novoAntes(cnpj, "cNF", cNF);
    novoAntes(cnpj, "mod", "59");
    novoAntes(cnpj, "nserieSAT", serie);
    novoAntes(cnpj, "nCFe", nCFe);
    novoAntes(cnpj, "dEmi", dEmi);
    novoAntes(cnpj, "hEmi", hEmi);
    novoAntes(cnpj, "cDV", std::string(1, chave.back()));
}

void adicionaAssinatura(xmlNode *raiz, const std::string &id, const std::string &semente) {
    xmlNs *ns = nullptr;
    xmlNode *sig = xmlNewChild(raiz, nullptr, X("Signature"), nullptr);
    ns = xmlNewNs(sig, X("http://www.w3.org/2000/09/xmldsig#"), nullptr);
    xmlSetNs(sig, ns);
    xmlNode *si = novoFilho(sig, "SignedInfo");
    xmlSetProp(novoFilho(si, "CanonicalizationMethod"), X("Algorithm"),
               X("http://www.w3.org/TR/2001/REC-xml-c14n-20010315"));
    xmlSetProp(novoFilho(si, "SignatureMethod"), X("Algorithm"),
               X("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"));
    xmlNode *ref = novoFilho(si, "Reference");
    xmlSetProp(ref, X("URI"), X(("#" + id).c_str()));
    xmlNode *tr = novoFilho(ref, "Transforms");
    xmlSetProp(novoFilho(tr, "Transform"), X("Algorithm"),
               X("http://www.w3.org/2000/09/xmldsig#enveloped-signature"));
    xmlSetProp(novoFilho(tr, "Transform"), X("Algorithm"),
               X("http://www.w3.org/TR/2001/REC-xml-c14n-20010315"));
    xmlSetProp(novoFilho(ref, "DigestMethod"), X("Algorithm"), X("http://www.w3.org/2001/04/xmlenc#sha256"));
    novoFilho(ref, "DigestValue", base64(bytesDe(semente + "d", 32)));
    novoFilho(sig, "SignatureValue", assinaturaDigital(semente + "s"));
    novoFilho(novoFilho(novoFilho(sig, "KeyInfo"), "X509Data"), "X509Certificate",
              base64(bytesDe("certificado", 600)));
}

} // namespace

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

Dispositivo::Dispositivo(Estado &estado, const Configuracao &cfg, std::time_t agora)
    : e_(estado), cfg_(cfg), agora_(agora) {
    if (!cfg.serie.empty())
        e_.serie = cfg.serie;
}

std::string Dispositivo::dataHora(std::time_t t) const {
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[32];
    std::strftime(b, sizeof b, "%Y%m%d%H%M%S", &tm);
    return b;
}

void Dispositivo::registra(const std::string &origem, const std::string &nivel, const std::string &texto) {
    e_.log.push_back(dataHora(agora_) + "|" + origem + "|" + nivel + "|" + texto);
    while (e_.log.size() > 2000)
        e_.log.pop_front();
}

std::string Dispositivo::padrao(const std::string &codigo, const std::string &msg) const {
    return sessao_ + "|" + codigo + "|" + msg + "||";
}

std::string Dispositivo::comCCCC(const std::string &codigo, const std::string &cccc,
                                 const std::string &msg) const {
    return sessao_ + "|" + codigo + "|" + cccc + "|" + msg + "||";
}

std::string Dispositivo::chama(const std::string &op, int sessao, const std::vector<std::string> &t,
                               const std::vector<int> &n) {
    sessao_ = seis(sessao);
    static const std::map<std::string, std::string> familias = {{"ConsultarSAT", "08"},
                                                                {"AtivarSAT", "04"},
                                                                {"ComunicarCertificadoICPBRASIL", "05"},
                                                                {"AssociarAssinatura", "13"},
                                                                {"TesteFimAFim", "09"},
                                                                {"EnviarDadosVenda", "06"},
                                                                {"CancelarUltimaVenda", "07"},
                                                                {"ConsultarStatusOperacional", "10"},
                                                                {"ConsultarStatusOperacionalMFE", "10"},
                                                                {"ConsultarNumeroSessao", "11"},
                                                                {"ConfigurarInterfaceDeRede", "12"},
                                                                {"ConfigurarInterfaceDeRedeMFE", "12"},
                                                                {"BloquearSAT", "16"},
                                                                {"DesbloquearSAT", "17"},
                                                                {"AtualizarSoftwareSAT", "14"},
                                                                {"ExtrairLogs", "15"},
                                                                {"TrocarCodigoDeAtivacao", "18"}};
    auto f = familias.find(op);
    if (f == familias.end())
        return sessao_ + "|99999|Função desconhecida||";
    const std::string &fam = f->second;
    auto txt = [&](size_t i) { return i < t.size() ? t[i] : std::string(); };
    auto num = [&](size_t i) { return i < n.size() ? n[i] : 0; };
    const bool venda = fam == "06" || fam == "07";

    registra("AC-SAT", "info", op + " sessão " + sessao_);
    if (std::find(e_.sessoes.begin(), e_.sessoes.end(), sessao) != e_.sessoes.end()) {
        registra("SAT-AC", "erro", "número de sessão repetido " + sessao_);
        return venda ? comCCCC(fam + "099", "0000", "Erro desconhecido: número de sessão já utilizado")
                     : padrao(fam + "099", "Erro desconhecido: número de sessão já utilizado");
    }
    e_.sessoes.push_back(sessao);
    while (e_.sessoes.size() > 100)
        e_.sessoes.pop_front();

    // Activation code and activation state, for every operation that takes a code.
    if (op != "ConsultarSAT" && op != "AtivarSAT") {
        const std::string cod = txt(0);
        bool emergencia = op == "TrocarCodigoDeAtivacao" && num(0) == 2;
        if (!e_.ativado && !(op == "ComunicarCertificadoICPBRASIL" && e_.aguardandoCertificado)) {
            std::string codigo = fam == "06" || fam == "09" || fam == "11" ? fam + "002" : fam + "099";
            return venda ? comCCCC(codigo, "0000", "SAT ainda não ativado")
                         : padrao(codigo, "SAT ainda não ativado");
        }
        if (!emergencia && cod != e_.codigoAtivacao) {
            registra("SAT-AC", "erro", "código de ativação inválido");
            return venda ? comCCCC(fam + "001", "0000", "Código de ativação inválido")
                         : padrao(fam + "001", "Código de ativação inválido");
        }
    }

    if (op == "ConsultarSAT")
        return consultarSAT();
    if (op == "AtivarSAT")
        return ativarSAT(num(0), txt(0), txt(1), num(1));
    if (op == "ComunicarCertificadoICPBRASIL")
        return comunicarCertificado(txt(0), txt(1));
    if (op == "AssociarAssinatura")
        return associarAssinatura(txt(0), txt(1), txt(2));
    if (op == "TesteFimAFim")
        return emite(true, txt(0), txt(1));
    if (op == "EnviarDadosVenda")
        return emite(false, txt(0), txt(1));
    if (op == "CancelarUltimaVenda")
        return cancela(txt(0), txt(1), txt(2));
    if (op == "ConsultarStatusOperacional")
        return status(false, txt(0));
    if (op == "ConsultarStatusOperacionalMFE")
        return status(true, txt(0));
    if (op == "ConsultarNumeroSessao")
        return numeroSessao(txt(0), num(0));
    if (op == "ConfigurarInterfaceDeRede")
        return configuraRede(false, txt(0), txt(1));
    if (op == "ConfigurarInterfaceDeRedeMFE")
        return configuraRede(true, txt(0), txt(1));
    if (op == "BloquearSAT")
        return bloqueia(txt(0));
    if (op == "DesbloquearSAT")
        return desbloqueia(txt(0));
    if (op == "AtualizarSoftwareSAT")
        return atualiza(txt(0));
    if (op == "ExtrairLogs")
        return extraiLogs(txt(0));
    return trocaCodigo(txt(0), num(0), txt(1), txt(2));
}

std::string Dispositivo::consultarSAT() {
    return padrao("08000", "SAT em operação");
}

std::string Dispositivo::ativarSAT(int sub, const std::string &cod, const std::string &cnpj, int uf) {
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

std::string Dispositivo::comunicarCertificado(const std::string &, const std::string &cert) {
    if (cert.empty())
        return padrao("05003", "Certificado Inválido");
    e_.ativado = true;
    e_.aguardandoCertificado = false;
    registra("SAT", "info", "certificado ICP-BRASIL instalado");
    return padrao("05000", "Certificado transmitido com Sucesso");
}

std::string Dispositivo::associarAssinatura(const std::string &, const std::string &cnpjs,
                                            const std::string &sig) {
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

std::string Dispositivo::emite(bool teste, const std::string &, const std::string &xml) {
    const std::string fam = teste ? "09" : "06";
    auto falha = [&](const std::string &cccc, const std::string &msg) {
        registra("SAT", "erro", (teste ? "teste fim a fim recusado: " : "venda recusada: ") + msg);
        return teste ? padrao("09099", "Erro de validação do conteúdo: " + msg)
                     : comCCCC("06010", cccc, "Erro de validação do conteúdo: " + msg);
    };
    if (e_.bloqueado)
        return teste ? padrao("09099", "SAT bloqueado pelo contribuinte")
                     : comCCCC("06006", "0000", "SAT bloqueado pelo contribuinte");
    if (xml.size() > 1500u * 1024u)
        return teste ? padrao("09099", "Tamanho do CF-e-SAT superior a 1.500KB")
                     : comCCCC("06005", "0000", "Tamanho do CF-e-SAT superior a 1.500KB");
    if (!teste && e_.assinaturaAC.empty())
        return comCCCC("06003", "0000", "SAT não vinculado ao AC");
    xmlutil::ResultadoParse r;
    auto doc = xmlutil::Documento::deTexto(xml, &r);
    if (!doc.valido())
        return falha("1999", "XML mal formado: " + r.motivo + " (linha " + std::to_string(r.linha) + ")");
    try {
        xmlNode *raiz = doc.raiz();
        exige(xmlStrEqual(raiz->name, X("CFe")), "o elemento raiz deve ser CFe");
        xmlNode *inf = filho(raiz, "infCFe");
        exige(inf, "falta o grupo infCFe");
        xmlChar *ver = xmlGetProp(inf, X("versaoDadosEnt"));
        std::string versao = ver ? reinterpret_cast<char *>(ver) : "";
        xmlFree(ver);
        exige(versao == "0.06" || versao == "0.07", "infCFe/@versaoDadosEnt deve ser 0.06 ou 0.07");
        exige(!xmlHasProp(inf, X("Id")), "infCFe já tem Id: o documento já foi emitido");
        xmlNode *ide = filho(inf, "ide");
        xmlNode *emit = filho(inf, "emit");
        xmlNode *dest = filho(inf, "dest");
        xmlNode *total = filho(inf, "total");
        xmlNode *pgto = filho(inf, "pgto");
        exige(ide, "falta o grupo ide");
        exige(emit, "falta o grupo emit");
        exige(dest, "falta o grupo dest");
        exige(total, "falta o grupo total");
        exige(pgto, "falta o grupo pgto");
        const std::string cnpjSw = textoFilho(ide, "CNPJ"), signAC = textoFilho(ide, "signAC"),
                          caixa = textoFilho(ide, "numeroCaixa");
        exige(soDigitos(cnpjSw, 14, 14), "ide/CNPJ deve ter 14 dígitos");
        exige(!signAC.empty(), "ide/signAC vazio");
        exige(soDigitos(caixa, 3, 3), "ide/numeroCaixa deve ter 3 dígitos");
        const std::string cnpjEmit = textoFilho(emit, "CNPJ");
        exige(soDigitos(cnpjEmit, 14, 14), "emit/CNPJ deve ter 14 dígitos");
        exige(soDigitos(textoFilho(emit, "IE"), 2, 14), "emit/IE deve ter de 2 a 14 dígitos");
        if (!teste) {
            if (cnpjSw != e_.cnpjSw)
                return comCCCC("06010", "1454",
                               "Erro de validação do conteúdo: ide/CNPJ difere do CNPJ da software "
                               "house vinculado");
            if (signAC != e_.assinaturaAC)
                return comCCCC("06010", "1455",
                               "Erro de validação do conteúdo: ide/signAC difere da assinatura "
                               "vinculada");
            exige(cnpjEmit == e_.cnpjContribuinte, "emit/CNPJ difere do CNPJ do contribuinte ativado");
        }
        const std::string cpfCnpjDest =
            textoFilho(dest, "CNPJ").empty() ? textoFilho(dest, "CPF") : textoFilho(dest, "CNPJ");
        // Items
        long long soma = 0;
        int nItem = 0;
        for (xmlNode *det = inf->children; det; det = det->next) {
            if (det->type != XML_ELEMENT_NODE || !xmlStrEqual(det->name, X("det")))
                continue;
            ++nItem;
            const std::string item = "det " + std::to_string(nItem);
            exige(nItem <= 500, "mais de 500 itens");
            xmlChar *ni = xmlGetProp(det, X("nItem"));
            std::string nis = ni ? reinterpret_cast<char *>(ni) : "";
            xmlFree(ni);
            exige(nis == std::to_string(nItem), item + ": nItem deve ser " + std::to_string(nItem));
            xmlNode *prod = filho(det, "prod");
            exige(prod, item + ": falta prod");
            exige(filho(det, "imposto"), item + ": falta imposto");
            for (const char *obr : {"cProd", "xProd", "CFOP", "uCom"})
                exige(!textoFilho(prod, obr).empty(), item + ": falta prod/" + obr);
            long long q = 0, vu = 0, desc = 0, outro = 0;
            exige(decimal(textoFilho(prod, "qCom"), 4, q), item + ": prod/qCom inválido");
            exige(decimal(textoFilho(prod, "vUnCom"), 3, vu), item + ": prod/vUnCom inválido");
            const std::string regra = textoFilho(prod, "indRegra");
            exige(regra == "A" || regra == "T", item + ": prod/indRegra deve ser A ou T");
            if (filho(prod, "vDesc"))
                exige(decimal(textoFilho(prod, "vDesc"), 2, desc), item + ": prod/vDesc inválido");
            if (filho(prod, "vOutro"))
                exige(decimal(textoFilho(prod, "vOutro"), 2, outro), item + ": prod/vOutro inválido");
            // q (10^-4) * vu (10^-3) = 10^-7; to cents: / 10^5
            __extension__ typedef __int128 i128;
            i128 bruto = static_cast<i128>(q) * vu;
            long long vProd = static_cast<long long>(bruto / 100000);
            if (regra == "A" && bruto % 100000 >= 50000)
                ++vProd;
            long long vItem = vProd - desc + outro;
            exige(vItem >= 0, item + ": valor do item negativo");
            soma += vItem;
            xmlNode *vUn = filho(prod, "vUnCom");
            novoDepois(vUn, "vProd", dinheiro(vProd));
            xmlNode *apos = filho(prod, "vOutro")  ? filho(prod, "vOutro")
                            : filho(prod, "vDesc") ? filho(prod, "vDesc")
                                                   : filho(prod, "indRegra");
            novoDepois(apos, "vItem", dinheiro(vItem));
        }
        exige(nItem >= 1, "o CF-e deve ter ao menos um item (det)");
        long long descSub = 0, acresSub = 0;
        if (xmlNode *da = filho(total, "DescAcrEntr")) {
            if (filho(da, "vDescSubtot"))
                exige(decimal(textoFilho(da, "vDescSubtot"), 2, descSub),
                      "total/DescAcrEntr/vDescSubtot inválido");
            if (filho(da, "vAcresSubtot"))
                exige(decimal(textoFilho(da, "vAcresSubtot"), 2, acresSub),
                      "total/DescAcrEntr/vAcresSubtot inválido");
        }
        long long vCFe = soma - descSub + acresSub;
        if (vCFe < 0)
            throw Erro{"1998", "os dados resultam em valores negativos"};
        long long pago = 0;
        int mps = 0;
        for (xmlNode *mp = pgto->children; mp; mp = mp->next) {
            if (mp->type != XML_ELEMENT_NODE || !xmlStrEqual(mp->name, X("MP")))
                continue;
            ++mps;
            long long v = 0;
            exige(soDigitos(textoFilho(mp, "cMP"), 2, 2), "pgto/MP/cMP deve ter 2 dígitos");
            exige(decimal(textoFilho(mp, "vMP"), 2, v), "pgto/MP/vMP inválido");
            pago += v;
        }
        exige(mps >= 1 && mps <= 10, "pgto deve ter de 1 a 10 meios de pagamento (MP)");
        exige(pago >= vCFe,
              "os pagamentos (" + dinheiro(pago) + ") não cobrem o total do CF-e (" + dinheiro(vCFe) + ")");

        // Emission: number, key, identification.
        ++e_.numeroCFe;
        const std::string dEmi = dataHora(agora_).substr(0, 8), hEmi = dataHora(agora_).substr(8);
        const std::string cNF =
            seis(static_cast<long long>(std::hash<std::string>{}(xml + dEmi + hEmi) % 1000000));
        const std::string nCFe = seis(e_.numeroCFe);
        char uf[16];
        std::snprintf(uf, sizeof uf, "%02d", e_.uf);
        const std::string chave = montaChave(uf, dEmi, cnpjEmit, e_.serie, nCFe, cNF);
        const std::string id = "CFe" + chave;
        xmlSetProp(inf, X("Id"), X(id.c_str()));
        xmlSetProp(inf, X("versao"), X(versao.c_str()));
        xmlSetProp(inf, X("versaoSB"), X("010100"));
        preencheIde(ide, uf, cNF, e_.serie, nCFe, dEmi, hEmi, chave);
        novoAntes(filho(ide, "CNPJ"), "tpAmb", "2"); // the emulator is a test-environment device
        const std::string qr = assinaturaDigital(chave + dEmi + hEmi + dinheiro(vCFe) + cpfCnpjDest);
        novoDepois(filho(ide, "signAC"), "assinaturaQRCODE", qr);
        xmlNode *cnpjE = filho(emit, "CNPJ");
        xmlNode *n = novoDepois(cnpjE, "xNome", "CONTRIBUINTE EMULADO LTDA");
        n = novoDepois(n, "xFant", "LOJA EMULADA");
        xmlNode *end = xmlNewDocNode(doc.doc(), nullptr, X("enderEmit"), nullptr);
        xmlAddNextSibling(n, end);
        novoFilho(end, "xLgr", "RUA DO MODULO FISCAL");
        novoFilho(end, "nro", "100");
        novoFilho(end, "xBairro", "CENTRO");
        novoFilho(end, "xMun", "FORTALEZA");
        novoFilho(end, "CEP", "60000000");
        if (xmlNode *ie = filho(emit, "IE"))
            novoDepois(filho(emit, "IM") ? filho(emit, "IM") : ie, "cRegTrib", "3");
        // Totals before the application's own DescAcrEntr / vCFeLei12741.
        xmlNode *icmsTot = xmlNewDocNode(doc.doc(), nullptr, X("ICMSTot"), nullptr);
        if (total->children)
            xmlAddPrevSibling(total->children, icmsTot);
        else
            xmlAddChild(total, icmsTot);
        for (const char *c : {"vICMS", "vProd", "vDesc", "vPIS", "vCOFINS", "vPISST", "vCOFINSST", "vOutro"})
            novoFilho(icmsTot, c, c == std::string("vProd") ? dinheiro(soma) : "0.00");
        novoDepois(icmsTot, "vCFe", dinheiro(vCFe));
        novoFilho(pgto, "vTroco", dinheiro(pago - vCFe));
        xmlNode *adic = filho(inf, "infAdic");
        if (!adic)
            adic = novoFilho(inf, "infAdic");
        xmlNode *obs = novoFilho(adic, "obsFisco");
        xmlSetProp(obs, X("xCampo"), X("xCampo1"));
        novoFilho(obs, "xTexto",
                  teste ? "CF-e de teste emitido pelo emulador" : "Emitido pelo emulador de MF-e");
        adicionaAssinatura(raiz, id, chave);

        const std::string emitido = doc.serializa();
        const std::string b64 = base64(emitido);
        e_.memoriaUsadaKB += static_cast<long long>(emitido.size() / 1024 + 1);
        e_.ultimaComunicacao = agora_;
        if (teste) {
            registra("SAT", "info", "teste fim a fim emitido, chave " + chave);
            return padrao("09000", "Emitido com sucesso") + "|" + b64 + "|" + dEmi + hEmi + "|" + nCFe + "|" +
                   id;
        }
        e_.ultimoCFe = chave;
        e_.ultimaVenda = {chave,          static_cast<long long>(agora_),
                          dEmi,           hEmi,
                          cnpjSw,         signAC,
                          caixa,          cpfCnpjDest,
                          dinheiro(vCFe), false};
        registra("SAT", "info", "CF-e emitido, chave " + chave + ", total " + dinheiro(vCFe));
        return sessao_ + "|06000|0000|Emitido com sucesso + conteúdo notas|||" + b64 + "|" + dEmi + hEmi +
               "|" + id + "|" + dinheiro(vCFe) + "|" + cpfCnpjDest + "|" + qr;
    } catch (const Erro &er) {
        return falha(er.cccc, er.msg);
    } catch (const xmlutil::ErroXml &er) {
        return falha("1999", er.what());
    }
}

std::string Dispositivo::cancela(const std::string &, const std::string &chave, const std::string &xml) {
    auto falha = [&](const std::string &cccc, const std::string &msg) {
        registra("SAT", "erro", "cancelamento recusado: " + msg);
        return comCCCC("07007", cccc, "Erro de validação do conteúdo: " + msg);
    };
    if (e_.bloqueado)
        return comCCCC("07003", "0000", "SAT bloqueado pelo contribuinte");
    Venda &v = e_.ultimaVenda;
    if (chave.size() != 47 || chave.substr(0, 3) != "CFe" || !soDigitos(chave.substr(3), 44, 44))
        return falha("1270", "chave do CF-e a cancelar inválida");
    if (v.chave.empty() || chave.substr(3) != v.chave)
        return falha("1412", "o cancelamento não corresponde ao último CF-e emitido");
    if (v.cancelada)
        return falha("1218", "CF-e-SAT já consta como cancelado");
    if (agora_ - v.instante > 30 * 60)
        return falha("1210", "intervalo entre a venda e o cancelamento superior a 30 minutos");
    xmlutil::ResultadoParse r;
    auto doc = xmlutil::Documento::deTexto(xml, &r);
    if (!doc.valido())
        return falha("1999", "XML mal formado: " + r.motivo + " (linha " + std::to_string(r.linha) + ")");
    xmlNode *raiz = doc.raiz();
    if (!xmlStrEqual(raiz->name, X("CFeCanc")))
        return falha("1999", "o elemento raiz deve ser CFeCanc");
    xmlNode *inf = filho(raiz, "infCFe");
    if (!inf)
        return falha("1999", "falta o grupo infCFe");
    xmlChar *ch = xmlGetProp(inf, X("chCanc"));
    std::string chCanc = ch ? reinterpret_cast<char *>(ch) : "";
    xmlFree(ch);
    if (chCanc != chave)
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
    xmlNode *dest = filho(inf, "dest");
    std::string destDoc =
        dest ? (textoFilho(dest, "CNPJ").empty() ? textoFilho(dest, "CPF") : textoFilho(dest, "CNPJ")) : "";
    if (!destDoc.empty() && destDoc != v.cpfCnpjDest)
        return falha(destDoc.size() == 14 ? "1232" : "1233", "dest difere do destinatário do CF-e cancelado");
    if (!filho(inf, "emit") || !filho(inf, "total"))
        return falha("1999", "faltam os grupos emit e total");

    ++e_.numeroCFe;
    const std::string dEmi = dataHora(agora_).substr(0, 8), hEmi = dataHora(agora_).substr(8);
    const std::string cNF = seis(static_cast<long long>(std::hash<std::string>{}(xml + hEmi) % 1000000));
    const std::string nCFe = seis(e_.numeroCFe);
    const std::string nova = montaChave(v.chave.substr(0, 2), dEmi, e_.cnpjContribuinte, e_.serie, nCFe, cNF);
    const std::string id = "CFe" + nova;
    xmlSetProp(inf, X("Id"), X(id.c_str()));
    xmlSetProp(inf, X("versao"), X("0.07"));
    novoAntes(ide, "dEmi", v.dEmi);
    novoAntes(ide, "hEmi", v.hEmi);
    char uf[16];
    std::snprintf(uf, sizeof uf, "%02d", e_.uf);
    preencheIde(ide, uf, cNF, e_.serie, nCFe, dEmi, hEmi, nova);
    const std::string qr = assinaturaDigital(nova + dEmi + hEmi + v.vCFe + v.cpfCnpjDest);
    novoDepois(filho(ide, "signAC"), "assinaturaQRCODE", qr);
    xmlNode *emit = filho(inf, "emit");
    novoFilho(emit, "CNPJ", e_.cnpjContribuinte);
    novoFilho(emit, "xNome", "CONTRIBUINTE EMULADO LTDA");
    novoFilho(filho(inf, "total"), "vCFe", v.vCFe);
    adicionaAssinatura(raiz, id, nova);
    v.cancelada = true;
    const std::string b64 = base64(doc.serializa());
    registra("SAT", "info", "CF-e " + v.chave + " cancelado pelo CF-e " + nova);
    return sessao_ + "|07000|0000|Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado|||" + b64 + "|" +
           dEmi + hEmi + "|" + id + "|" + v.vCFe + "|" + v.cpfCnpjDest + "|" + qr;
}

std::string Dispositivo::status(bool mfe, const std::string &) {
    const std::string agora = dataHora(agora_);
    const std::string ultima = e_.ultimaComunicacao ? dataHora(e_.ultimaComunicacao) : agora;
    std::vector<std::string> f = {e_.serie,
                                  e_.tipoLan,
                                  "010.000.000.108",
                                  e_.mac,
                                  "255.255.255.000",
                                  "010.000.000.001",
                                  "008.008.008.008",
                                  "008.008.004.004",
                                  "CONECTADO",
                                  "ALTO",
                                  "4 GB",
                                  std::to_string(e_.memoriaUsadaKB) + " KB",
                                  agora,
                                  e_.versaoSB,
                                  e_.versaoLayout,
                                  e_.ultimoCFe,
                                  e_.ultimoCFe.empty() ? std::string(44, '0') : e_.ultimoCFe,
                                  e_.ultimoCFe.empty() ? std::string(44, '0') : e_.ultimoCFe,
                                  e_.ultimoCFe.empty() ? "" : ultima,
                                  ultima,
                                  "20250101",
                                  "20300101",
                                  e_.bloqueado ? "2" : "0"};
    std::string r = padrao("10000", "Resposta com Sucesso");
    for (const auto &x : f)
        r += "|" + x;
    if (!mfe)
        return r;
    auto escapa = [](const std::string &s) {
        if (s == "NA")
            return s;
        std::string o;
        for (char c : s) {
            if (c == '"' || c == '\\')
                o += '\\';
            o += c;
        }
        return o;
    };
    char uf[16];
    std::snprintf(uf, sizeof uf, "%02d", e_.uf);
    std::vector<std::string> x = {"2",
                                  uf,
                                  "3",
                                  "1",
                                  "ETHE",
                                  escapa(e_.redes[0]),
                                  escapa(e_.redes[1]),
                                  escapa(e_.redes[2]),
                                  escapa(e_.redes[3]),
                                  "VIVO",
                                  "4G",
                                  "89551012345678901234",
                                  "5585999990000",
                                  "",
                                  "",
                                  "00000000000000",
                                  "00000000000000",
                                  e_.mac,
                                  e_.macWifi,
                                  e_.imei,
                                  "-3.731862,-38.526670",
                                  agora,
                                  "5",
                                  "-3.7320,-38.5270",
                                  agora,
                                  "500",
                                  "7",
                                  "18",
                                  "0",
                                  "0"};
    for (const auto &v : x)
        r += "|" + v;
    return r + "|";
}

std::string Dispositivo::numeroSessao(const std::string &, int n) {
    std::string r;
    if (n != std::stoi(sessao_) && respostaAnterior && respostaAnterior(n, r))
        return r;
    return padrao("11003", "Sessão não existe");
}

std::string Dispositivo::configuraRede(bool mfe, const std::string &, const std::string &dados) {
    std::vector<std::string> slots;
    if (mfe) {
        size_t p = 0;
        for (int i = 0; i < 4; ++i) {
            size_t f = dados.find('|', p);
            slots.push_back(dados.substr(p, f == std::string::npos ? std::string::npos : f - p));
            if (f == std::string::npos) {
                p = dados.size() + 1;
                for (++i; i < 4; ++i)
                    slots.emplace_back();
                break;
            }
            p = f + 1;
        }
        if (p <= dados.size() && dados.find('|', p) != std::string::npos)
            return padrao("12002", "Dados fora do padrão a ser informado: mais de quatro configurações");
        if (slots[0].empty())
            return padrao("12002",
                          "Dados fora do padrão a ser informado: a primeira configuração está vazia");
    } else {
        slots.push_back(dados);
    }
    std::string tipoLan;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].empty())
            continue;
        xmlutil::ResultadoParse r;
        auto doc = xmlutil::Documento::deTexto(slots[i], &r);
        const std::string qual = "configuração " + std::to_string(i + 1);
        if (!doc.valido())
            return padrao("12002", "Dados fora do padrão a ser informado: " + qual + ": " + r.motivo);
        if (xmlutil::nomeDe(doc.raiz()) != "config")
            return padrao("12002", "Dados fora do padrão a ser informado: " + qual +
                                       ": o elemento raiz deve ser config");
        try {
            std::string inter = doc.textoPorCaminho({"config", "tipoInter"});
            std::string lan = doc.textoPorCaminho({"config", "tipoLan"});
            static const char *inters[] = {"ETHE", "WIFI", "GPR1", "GPR2"};
            static const char *lans[] = {"DHCP", "PPPOE", "IPFIX"};
            if (std::find(std::begin(inters), std::end(inters), inter) == std::end(inters))
                return padrao("12002", "Dados fora do padrão a ser informado: " + qual + ": tipoInter \"" +
                                           inter + "\" inválido");
            if (std::find(std::begin(lans), std::end(lans), lan) == std::end(lans))
                return padrao("12002", "Dados fora do padrão a ser informado: " + qual + ": tipoLan \"" +
                                           lan + "\" inválido");
            if (lan == "IPFIX" && doc.textoPorCaminho({"config", "lanIP"}).empty())
                return padrao("12002", "Dados fora do padrão a ser informado: " + qual + ": IPFIX sem lanIP");
            if (i == 0)
                tipoLan = lan;
        } catch (const xmlutil::ErroXml &er) {
            return padrao("12002", std::string("Dados fora do padrão a ser informado: ") + er.what());
        }
    }
    for (size_t i = 0; i < 4; ++i)
        e_.redes[i] = i < slots.size() && !slots[i].empty() ? slots[i] : "NA";
    if (!tipoLan.empty())
        e_.tipoLan = tipoLan;
    registra("SAT", "info", "interface de rede configurada");
    return padrao("12000", "Rede Configurada com Sucesso");
}

std::string Dispositivo::bloqueia(const std::string &) {
    if (e_.bloqueado)
        return padrao("16002", "Equipamento SAT já está bloqueado");
    e_.bloqueado = true;
    registra("SAT", "info", "equipamento bloqueado pelo contribuinte");
    return padrao("16000", "Equipamento SAT bloqueado com sucesso.");
}

std::string Dispositivo::desbloqueia(const std::string &) {
    if (!e_.bloqueado)
        return padrao("17099", "Erro desconhecido: o equipamento não está bloqueado");
    e_.bloqueado = false;
    registra("SAT", "info", "equipamento desbloqueado");
    return padrao("17000", "Equipamento SAT desbloqueado com sucesso.");
}

std::string Dispositivo::atualiza(const std::string &) {
    int a = 1, b = 0, c = 0;
    std::sscanf(e_.versaoSB.c_str(), "%d.%d.%d", &a, &b, &c);
    if (++c > 99) {
        c = 0;
        ++b;
    }
    char v[40];
    std::snprintf(v, sizeof v, "%02d.%02d.%02d", std::abs(a % 100), std::abs(b % 100), std::abs(c % 100));
    e_.versaoSB = v;
    registra("SAT", "info", "software básico atualizado para " + e_.versaoSB);
    return padrao("14000", "Software Atualizado com Sucesso");
}

std::string Dispositivo::extraiLogs(const std::string &) {
    registra("SAT", "info", "extração do log");
    std::string t;
    for (const auto &l : e_.log)
        t += l + "\r\n";
    return padrao("15000", "Transferência completa") + "|" + base64(t);
}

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
