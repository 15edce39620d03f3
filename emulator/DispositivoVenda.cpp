// The sale (EnviarDadosVenda) and the end-to-end test (TesteFimAFim): the CF-e the application sends is
// read and checked, then completed with what the device adds (values, taxes, totals, identification,
// issuer), signed and returned.
#include "emulator/Dispositivo.h"
#include "emulator/Emissao.h"
#include "xmlutil/XmlDoc.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

namespace emulador {

namespace {

// A 128-bit integer, a GCC extension, used so that products of cents and scaled rates cannot
// overflow.
__extension__ typedef __int128 i128;

// a x b / divisor, rounded half up; all values non-negative.
long long arredonda(i128 a, i128 b, i128 divisor) {
    // For example, 18% of 10.50 is arredonda(1050, 1800, 10000) = (1890000 + 5000) / 10000 = 189
    // cents.
    return static_cast<long long>((a * b + divisor / 2) / divisor);
}

// Reads the child's text through decimal as an integer scaled by casas places. A bad or missing
// value fails exige with a message naming the path.
long long valor(xmlNode *pai, const char *nome, int casas, const std::string &onde) {
    long long v = 0;
    exige(decimal(textoFilho(pai, nome), casas, v), onde + "/" + nome + " inválido");
    return v;
}

// det and prod point into the parsed document. The values are in cents; base is the item's value
// before the subtotal shares.
struct Item {
    xmlNode *det, *prod;
    long long vProd = 0, vDesc = 0, vOutro = 0; // cents
    // vRatDesc and vRatAcr are the item's shares of the subtotal discount and surcharge; vItem =
    // base - vRatDesc + vRatAcr.
    long long vRatDesc = 0, vRatAcr = 0, vItem = 0;
    long long base() const { return vProd - vDesc + vOutro; }
};

// What the device takes from the application's CF-e.
struct VendaLida {
    std::string versao, cnpjSw, signAC, caixa, cnpjEmit, ie, im, cpfCnpjDest;
    // These node pointers live in the parsed document, so a VendaLida must not be used after that
    // document is gone.
    xmlNode *inf, *ide, *emit, *total, *pgto;
    std::vector<Item> itens;
    long long descSub = 0, acresSub = 0, vCFe = 0, pago = 0; // cents
};

// vProd = qCom x vUnCom, rounded or truncated as indRegra says.
Item leItem(xmlNode *det, int nItem) {
    const std::string item = "det " + std::to_string(nItem);
    // Items must be numbered 1, 2, 3 in document order.
    exige(atributoDe(det, "nItem") == std::to_string(nItem),
          item + ": nItem deve ser " + std::to_string(nItem));
    Item i{det, filho(det, "prod")};
    exige(i.prod, item + ": falta prod");
    exige(filho(det, "imposto"), item + ": falta imposto");
    for (const char *obr : {"cProd", "xProd", "CFOP", "uCom"})
        exige(!textoFilho(i.prod, obr).empty(), item + ": falta prod/" + obr);
    const long long q = valor(i.prod, "qCom", 4, item + ": prod"),
                    vu = valor(i.prod, "vUnCom", 3, item + ": prod");
    const std::string regra = textoFilho(i.prod, "indRegra");
    exige(regra == "A" || regra == "T", item + ": prod/indRegra deve ser A ou T");
    if (filho(i.prod, "vDesc"))
        i.vDesc = valor(i.prod, "vDesc", 2, item + ": prod");
    if (filho(i.prod, "vOutro"))
        i.vOutro = valor(i.prod, "vOutro", 2, item + ": prod");
    // q (10^-4) x vu (10^-3) is in 10^-7; cents are 10^-2.
    const i128 bruto = static_cast<i128>(q) * vu;
    // For example, qCom 2.5000 (25000) times vUnCom 1.999 (1999) gives 49975000. That is 499 cents
    // with a remainder of 75000, so "A" gives 500 cents and "T" gives 499.
    i.vProd = static_cast<long long>(bruto / 100000) + (regra == "A" && bruto % 100000 >= 50000 ? 1 : 0);
    exige(i.base() >= 0, item + ": valor do item negativo");
    return i;
}

// A subtotal discount or surcharge shared out over the items in proportion to their values, each share
// rounded down and the cents left over given to the largest remainders, so the shares add up exactly.
void rateia(std::vector<Item> &itens, long long total, long long Item::*parte) {
    // The sum is kept in 128 bits because the products below multiply the total by each base.
    i128 soma = 0;
    for (const Item &i : itens)
        soma += i.base();
    // A zero total, or items whose bases are all zero, leave every share at zero.
    if (total == 0 || soma == 0)
        return;
    std::vector<std::pair<i128, size_t>> restos;
    long long dado = 0;
    for (size_t k = 0; k < itens.size(); ++k) {
        // For example, 100 cents over bases 100 and 200 gives 33 remainder 100 and 66 remainder
        // 200. The one cent left over goes to the second item: 33 and 67.
        const i128 exato = static_cast<i128>(total) * itens[k].base();
        itens[k].*parte = static_cast<long long>(exato / soma);
        dado += itens[k].*parte;
        restos.emplace_back(exato % soma, k);
    }
    // stable_sort keeps document order among equal remainders, so earlier items win ties.
    std::stable_sort(restos.begin(), restos.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    for (size_t k = 0; dado < total; ++k, ++dado)
        ++(itens[restos[k % restos.size()].second].*parte);
}

// Reads and checks the sale; raises Erro. 'associado' is the device's state for a sale, null for a test
// (which accepts any software house and signature).
VendaLida leVenda(xmlNode *raiz, const Estado *associado, bool producao) {
    // The reply codes thrown here go back to emite as the CCCC of the error.
    VendaLida v{};
    exige(nomeE(raiz, "CFe"), "o elemento raiz deve ser CFe");
    v.inf = filho(raiz, "infCFe");
    exige(v.inf, "falta o grupo infCFe");
    v.versao = atributoDe(v.inf, "versaoDadosEnt");
    exige(v.versao == "0.06" || v.versao == "0.07", "infCFe/@versaoDadosEnt deve ser 0.06 ou 0.07");
    // An Id means the document already went through a device.
    exige(!xmlHasProp(v.inf, X("Id")), "infCFe já tem Id: o documento já foi emitido");
    v.ide = filho(v.inf, "ide");
    v.emit = filho(v.inf, "emit");
    v.total = filho(v.inf, "total");
    v.pgto = filho(v.inf, "pgto");
    xmlNode *dest = filho(v.inf, "dest");
    exige(v.ide, "falta o grupo ide");
    exige(v.emit, "falta o grupo emit");
    exige(dest, "falta o grupo dest");
    exige(v.total, "falta o grupo total");
    exige(v.pgto, "falta o grupo pgto");
    v.cnpjSw = textoFilho(v.ide, "CNPJ");
    v.signAC = textoFilho(v.ide, "signAC");
    v.caixa = textoFilho(v.ide, "numeroCaixa");
    exige(soDigitos(v.cnpjSw, 14, 14), "ide/CNPJ deve ter 14 dígitos");
    exige(!v.signAC.empty(), "ide/signAC vazio");
    exige(soDigitos(v.caixa, 3, 3), "ide/numeroCaixa deve ter 3 dígitos");
    v.cnpjEmit = textoFilho(v.emit, "CNPJ");
    v.ie = textoFilho(v.emit, "IE");
    v.im = textoFilho(v.emit, "IM");
    exige(soDigitos(v.cnpjEmit, 14, 14), "emit/CNPJ deve ter 14 dígitos");
    exige(soDigitos(v.ie, 2, 14), "emit/IE deve ter de 2 a 14 dígitos");
    // For a test there is no device state to compare, so these binding checks are skipped.
    if (associado) {
        if (v.cnpjSw != associado->cnpjSw)
            throw Erro{"1454", "ide/CNPJ difere do CNPJ da software house vinculado"};
        if (v.signAC != associado->assinaturaAC)
            throw Erro{"1455", "ide/signAC difere da assinatura vinculada"};
        // producao is true only when the configured ambiente is 1.
        if (producao && v.signAC == AssinaturaDesenvolvimento)
            throw Erro{"1455", "a assinatura de desenvolvimento não vale em equipamento de produção"};
        exige(v.cnpjEmit == associado->cnpjContribuinte, "emit/CNPJ difere do CNPJ do contribuinte ativado");
    }
    v.cpfCnpjDest = documentoDestinatario(dest);

    for (xmlNode *det = v.inf->children; det; det = det->next) {
        if (!nomeE(det, "det"))
            continue;
        // Only det elements count. The limit is checked before each push, so the 501st item fails.
        exige(v.itens.size() < 500, "mais de 500 itens");
        v.itens.push_back(leItem(det, static_cast<int>(v.itens.size()) + 1));
    }
    exige(!v.itens.empty(), "o CF-e deve ter ao menos um item (det)");

    long long soma = 0;
    for (const Item &i : v.itens)
        soma += i.base();
    if (xmlNode *da = filho(v.total, "DescAcrEntr")) {
        if (filho(da, "vDescSubtot"))
            v.descSub = valor(da, "vDescSubtot", 2, "total/DescAcrEntr");
        if (filho(da, "vAcresSubtot"))
            v.acresSub = valor(da, "vAcresSubtot", 2, "total/DescAcrEntr");
    }
    // vCFe = sum of item bases - subtotal discount + subtotal surcharge. A negative result is
    // refused with 1998.
    v.vCFe = soma - v.descSub + v.acresSub;
    if (v.vCFe < 0)
        throw Erro{"1998", "os dados resultam em valores negativos"};
    // The shares are computed after vCFe, so their sums equal descSub and acresSub exactly and the
    // item values add up to vCFe.
    rateia(v.itens, v.descSub, &Item::vRatDesc);
    rateia(v.itens, v.acresSub, &Item::vRatAcr);
    for (Item &i : v.itens)
        i.vItem = i.base() - i.vRatDesc + i.vRatAcr;

    int mps = 0;
    for (xmlNode *mp = v.pgto->children; mp; mp = mp->next) {
        if (!nomeE(mp, "MP"))
            continue;
        ++mps;
        exige(soDigitos(textoFilho(mp, "cMP"), 2, 2), "pgto/MP/cMP deve ter 2 dígitos");
        v.pago += valor(mp, "vMP", 2, "pgto/MP");
    }
    // From one to ten payment methods are accepted. Their sum must cover vCFe, and any excess
    // becomes the change in completaTotais.
    exige(mps >= 1 && mps <= 10, "pgto deve ter de 1 a 10 meios de pagamento (MP)");
    exige(v.pago >= v.vCFe,
          "os pagamentos (" + dinheiro(v.pago) + ") não cobrem o total do CF-e (" + dinheiro(v.vCFe) + ")");
    return v;
}

// Tax values of the whole sale, in cents.
struct Tributos {
    // Items with ISSQN add their PIS and COFINS to the s* totals instead of these.
    long long vICMS = 0, vPIS = 0, vCOFINS = 0, vPISST = 0, vCOFINSST = 0;         // goods
    long long vBC = 0, vISS = 0, sPIS = 0, sCOFINS = 0, sPISST = 0, sCOFINSST = 0; // services
    bool servicos = false;
};

// The value of a PIS or COFINS group (a rate on a base, or an amount per quantity), written after its data.
long long contribuicao(xmlNode *g, const char *aliquota, const char *nomeValor, const std::string &onde) {
    long long v = 0;
    xmlNode *apos = filho(g, aliquota);
    if (apos)
        v = arredonda(valor(g, "vBC", 2, onde), valor(g, aliquota, 4, onde), 10000);
    else if ((apos = filho(g, "vAliqProd")))
        v = arredonda(valor(g, "qBCProd", 4, onde), valor(g, "vAliqProd", 4, onde), 1000000);
    if (apos)
        novoDepois(apos, nomeValor, dinheiro(v));
    return v;
}

// Each item's taxes, as a device computes and writes them.
Tributos calculaTributos(const std::vector<Item> &itens) {
    Tributos t;
    int n = 0;
    for (const Item &i : itens) {
        const std::string onde = "det " + std::to_string(++n) + ": imposto";
        xmlNode *imp = filho(i.det, "imposto");
        // An item with an ISSQN group is a service, and its PIS and COFINS go to the service
        // totals.
        const bool servico = filho(imp, "ISSQN") != nullptr;
        if (xmlNode *icms = filho(imp, "ICMS"))
            for (const char *g : {"ICMS00", "ICMSSN900"})
                if (xmlNode *grupo = filho(icms, g)) {
                    // ICMS is taken on vItem, so subtotal shares count. For example, vItem 1000
                    // cents at pICMS 18.00 (1800) gives 180 cents.
                    const long long v =
                        arredonda(i.vItem, valor(grupo, "pICMS", 2, onde + "/ICMS/" + g), 10000);
                    novoDepois(filho(grupo, "pICMS"), "vICMS", dinheiro(v));
                    t.vICMS += v;
                }
        for (const auto &[nome, tipo, aliquota, total, totalServ] :
             {std::tuple{"PIS", "vPIS", "pPIS", &Tributos::vPIS, &Tributos::sPIS},
              {"COFINS", "vCOFINS", "pCOFINS", &Tributos::vCOFINS, &Tributos::sCOFINS}}) {
            // Every element child of a PIS or COFINS group is treated as a group that may carry a
            // value.
            if (xmlNode *g = filho(imp, nome))
                for (xmlNode *c = g->children; c; c = c->next)
                    if (c->type == XML_ELEMENT_NODE)
                        (servico ? t.*totalServ : t.*total) +=
                            contribuicao(c, aliquota, tipo, onde + "/" + nome + "/" + xmlutil::nomeDe(c));
        }
        if (xmlNode *st = filho(imp, "PISST"))
            (servico ? t.sPISST : t.vPISST) += contribuicao(st, "pPIS", "vPIS", onde + "/PISST");
        if (xmlNode *st = filho(imp, "COFINSST"))
            (servico ? t.sCOFINSST : t.vCOFINSST) +=
                contribuicao(st, "pCOFINS", "vCOFINS", onde + "/COFINSST");
        if (xmlNode *iss = filho(imp, "ISSQN")) {
            const std::string o = onde + "/ISSQN";
            // The ISS base is vItem minus the deduction and must not be negative.
            const long long bc = i.vItem - valor(iss, "vDeducISSQN", 2, o);
            exige(bc >= 0, o + "/vDeducISSQN maior que o valor do item");
            const long long v = arredonda(bc, valor(iss, "vAliq", 2, o), 10000);
            novoDepois(filho(iss, "vDeducISSQN"), "vBC", dinheiro(bc));
            novoDepois(filho(iss, "vAliq"), "vISSQN", dinheiro(v));
            t.vBC += bc;
            t.vISS += v;
            t.servicos = true;
        }
    }
    return t;
}

// The item values after the application's own: vProd after vUnCom, vItem and the shares after vOutro.
void completaItens(const VendaLida &v) {
    for (const Item &i : v.itens) {
        novoDepois(filho(i.prod, "vUnCom"), "vProd", dinheiro(i.vProd));
        // vItem goes after vOutro, else vDesc, else indRegra. The shares follow it only when the
        // corresponding subtotal is positive.
        xmlNode *apos = filho(i.prod, "vOutro")  ? filho(i.prod, "vOutro")
                        : filho(i.prod, "vDesc") ? filho(i.prod, "vDesc")
                                                 : filho(i.prod, "indRegra");
        apos = novoDepois(apos, "vItem", dinheiro(i.vItem));
        if (v.descSub > 0)
            apos = novoDepois(apos, "vRatDesc", dinheiro(i.vRatDesc));
        if (v.acresSub > 0)
            novoDepois(apos, "vRatAcr", dinheiro(i.vRatAcr));
    }
}

// The totals, before the application's own DescAcrEntr and vCFeLei12741, and the change.
void completaTotais(const VendaLida &v, const Tributos &t) {
    long long vProd = 0, vDesc = 0, vOutro = 0;
    for (const Item &i : v.itens)
        vProd += i.vProd, vDesc += i.vDesc, vOutro += i.vOutro;
    // ICMSTot is put first in total, ahead of the application's own children.
    xmlNode *icmsTot = xmlNewDocNode(v.total->doc, nullptr, X("ICMSTot"), nullptr);
    if (v.total->children)
        xmlAddPrevSibling(v.total->children, icmsTot);
    else
        xmlAddChild(v.total, icmsTot);
    for (const auto &[nome, valor] : {std::pair{"vICMS", t.vICMS},
                                      {"vProd", vProd},
                                      {"vDesc", vDesc},
                                      {"vPIS", t.vPIS},
                                      {"vCOFINS", t.vCOFINS},
                                      {"vPISST", t.vPISST},
                                      {"vCOFINSST", t.vCOFINSST},
                                      {"vOutro", vOutro}})
        novoFilho(icmsTot, nome, dinheiro(valor));
    // vCFe follows ICMSTot, and ISSQNtot follows vCFe only when some item had ISSQN.
    xmlNode *n = novoDepois(icmsTot, "vCFe", dinheiro(v.vCFe));
    if (t.servicos) {
        xmlNode *iss = novoDepois(n, "ISSQNtot", "");
        for (const auto &[nome, valor] : {std::pair{"vBC", t.vBC},
                                          {"vISS", t.vISS},
                                          {"vPIS", t.sPIS},
                                          {"vCOFINS", t.sCOFINS},
                                          {"vPISST", t.sPISST},
                                          {"vCOFINSST", t.sCOFINSST}})
            novoFilho(iss, nome, dinheiro(valor));
    }
    // The change is pago - vCFe, which leVenda already kept from being negative.
    novoFilho(v.pgto, "vTroco", dinheiro(v.pago - v.vCFe));
}

} // namespace

// A test answers in the 09 family with plain replies and leaves the sale state alone. A sale
// answers in the 06 family with a CCCC code and records itself as the last sale for cancela.
std::string Dispositivo::emite(bool teste, const std::string &xml) {
    const std::string fam = teste ? "09" : "06";
    auto falha = [&](const std::string &cccc, const std::string &msg) {
        registra("SAT", "erro", (teste ? "teste fim a fim recusado: " : "venda recusada: ") + msg);
        return teste ? padrao("09099", "Erro de validação do conteúdo: " + msg)
                     : comCCCC("06010", cccc, "Erro de validação do conteúdo: " + msg);
    };
    if (e_.bloqueado)
        return teste ? padrao("09099", "SAT bloqueado pelo contribuinte")
                     : comCCCC("06006", "0000", "SAT bloqueado pelo contribuinte");
    if (xml.size() > TamanhoMaximoDocumento)
        return teste ? padrao("09099", "Tamanho do CF-e-SAT superior a 1.500KB")
                     : comCCCC("06005", "0000", "Tamanho do CF-e-SAT superior a 1.500KB");
    // A sale needs associarAssinatura to have stored a signature first.
    if (!teste && e_.assinaturaAC.empty())
        return comCCCC("06003", "0000", "SAT não vinculado ao AC");
    xmlutil::ResultadoParse r;
    auto doc = xmlutil::Documento::deTexto(xml, &r);
    if (!doc.valido())
        return falha("1999", "XML mal formado: " + r.motivo + " (linha " + std::to_string(r.linha) + ")");
    VendaLida v;
    Tributos t;
    try {
        v = leVenda(doc.raiz(), teste ? nullptr : &e_, cfg_.ambiente == 1);
        // calculaTributos already writes tax values into the document, which is why it runs inside
        // this try.
        t = calculaTributos(v.itens);
    } catch (const Erro &er) {
        return falha(er.cccc, er.msg);
    }

    // A test uses no number of the CF-e sequence.
    const std::string nCFe = teste ? "000000" : seis(e_.numeroCFe + 1);
    const std::string dEmi = dataHora(agora_).substr(0, 8), hEmi = dataHora(agora_).substr(8);
    const std::string cNF =
        seis(static_cast<long long>(std::hash<std::string>{}(xml + dEmi + hEmi) % 1000000));
    const std::string chave = montaChave(uf(), dEmi, v.cnpjEmit, e_.serie, nCFe, cNF);
    const std::string id = "CFe" + chave, vCFe = dinheiro(v.vCFe);
    std::string emitido, qr;
    try {
        const Credenciais c = credenciais();
        // Removing versaoDadosEnt and setting it again leaves the attributes in the order Id,
        // versao, versaoDadosEnt, versaoSB.
        xmlUnsetProp(v.inf, X("versaoDadosEnt"));
        xmlSetProp(v.inf, X("Id"), X(id.c_str()));
        xmlSetProp(v.inf, X("versao"), X(v.versao.c_str()));
        xmlSetProp(v.inf, X("versaoDadosEnt"), X(v.versao.c_str()));
        std::string sb = e_.versaoSB;
        // The dots are stripped from the stored version: "01.02.03" becomes "010203".
        sb.erase(std::remove(sb.begin(), sb.end(), '.'), sb.end());
        xmlSetProp(v.inf, X("versaoSB"), X(sb.c_str()));
        preencheIde(v.ide, {uf(), cNF, e_.serie, nCFe, dEmi, hEmi, chave, std::to_string(cfg_.ambiente)});
        qr = assinaturaQRCode(c.chave, chave, dEmi + hEmi, vCFe, v.cpfCnpjDest);
        novoDepois(filho(v.ide, "signAC"), "assinaturaQRCODE", qr);
        completaEmitente(v.emit, e_.uf);
        // cRegTrib goes after IM when there is one, otherwise after IE.
        novoDepois(filho(v.emit, "IM") ? filho(v.emit, "IM") : filho(v.emit, "IE"), "cRegTrib", "3");
        completaItens(v);
        completaTotais(v, t);
        adicionaObsFisco(v.inf,
                         teste ? "CF-e de teste emitido pelo emulador" : "Emitido pelo emulador de MF-e");
        assinaDocumento(v.inf, c);
        emitido = serializaEmitido(doc.doc());
    } catch (const std::exception &er) {
        registra("SAT", "erro", std::string("falha na emissão: ") + er.what());
        return teste ? padrao("09099", std::string("Erro desconhecido na emissão: ") + er.what())
                     : comCCCC("06099", "0000", std::string("Erro desconhecido na emissão: ") + er.what());
    }

    const std::string b64 = base64(emitido);
    // Memory and transmission time are updated for tests as well as sales.
    e_.memoriaUsadaKB += static_cast<long long>(emitido.size() / 1024 + 1);
    e_.ultimaComunicacao = e_.ultimaTransmissao = agora_;
    if (teste) {
        registra("SAT", "info", "teste fim a fim emitido, chave " + chave);
        return padrao("09000", "Emitido com sucesso") + "|" + b64 + "|" + dEmi + hEmi + "|" + nCFe + "|" + id;
    }
    ++e_.numeroCFe;
    e_.ultimoCFe = chave;
    // This record is what cancela later checks a cancellation against, starting as not cancelled.
    e_.ultimaVenda = {chave,    static_cast<long long>(agora_),
                      dEmi,     hEmi,
                      v.cnpjSw, v.signAC,
                      v.caixa,  v.cpfCnpjDest,
                      vCFe,     v.ie,
                      v.im,     false};
    registra("SAT", "info", "CF-e emitido, chave " + chave + ", total " + vCFe);
    return sessao_ + "|06000|0000|Emitido com sucesso + conteúdo notas|||" + b64 + "|" + dEmi + hEmi + "|" +
           id + "|" + vCFe + "|" + v.cpfCnpjDest + "|" + qr;
}

} // namespace emulador
