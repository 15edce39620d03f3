// The sale (EnviarDadosVenda) and the end-to-end test (TesteFimAFim): the CF-e the application sends is
// read and checked, then completed with what the device adds, signed and returned.
#include "Dispositivo.h"
#include "Emissao.h"
#include "XmlDoc.h"

#include <functional>
#include <vector>

namespace emulador {

namespace {

// One det of the sale. prod points into the parsed document so that emite can later insert vProd
// and vItem beside it; vProd and vItem are in cents.
struct Item {
    xmlNode *prod;
    long long vProd, vItem; // cents
};

// What the device takes from the application's CF-e.
struct VendaLida {
    // The node pointers point into the document that emite parsed and are valid only while that
    // document lives. soma is the sum of every vItem, vCFe is soma minus vDescSubtot plus
    // vAcresSubtot, and pago is the sum of every vMP, all in cents.
    std::string versao, cnpjSw, signAC, caixa, cnpjEmit, cpfCnpjDest;
    xmlNode *inf, *ide, *emit, *total, *pgto;
    std::vector<Item> itens;
    long long soma = 0, vCFe = 0, pago = 0; // cents
};

// vProd = qCom x vUnCom, rounded or truncated as indRegra says; vItem = vProd - vDesc + vOutro.
Item leItem(xmlNode *det, int nItem) {
    // The prefix of every message about this item, such as "det 3".
    const std::string item = "det " + std::to_string(nItem);
    // nItem must equal the item's position, so the first det is 1 and the second is 2; a det with
    // a repeated or skipped number fails here.
    exige(atributoDe(det, "nItem") == std::to_string(nItem),
          item + ": nItem deve ser " + std::to_string(nItem));
    xmlNode *prod = filho(det, "prod");
    exige(prod, item + ": falta prod");
    exige(filho(det, "imposto"), item + ": falta imposto");
    for (const char *obr : {"cProd", "xProd", "CFOP", "uCom"})
        exige(!textoFilho(prod, obr).empty(), item + ": falta prod/" + obr);
    // decimal scales qCom to four decimals, vUnCom to three, and vDesc and vOutro to two (cents).
    // An absent vDesc or vOutro stays 0.
    long long q = 0, vu = 0, desc = 0, outro = 0;
    exige(decimal(textoFilho(prod, "qCom"), 4, q), item + ": prod/qCom inválido");
    exige(decimal(textoFilho(prod, "vUnCom"), 3, vu), item + ": prod/vUnCom inválido");
    const std::string regra = textoFilho(prod, "indRegra");
    exige(regra == "A" || regra == "T", item + ": prod/indRegra deve ser A ou T");
    if (filho(prod, "vDesc"))
        exige(decimal(textoFilho(prod, "vDesc"), 2, desc), item + ": prod/vDesc inválido");
    if (filho(prod, "vOutro"))
        exige(decimal(textoFilho(prod, "vOutro"), 2, outro), item + ": prod/vOutro inválido");
    // q (10^-4) x vu (10^-3) is in 10^-7; cents are 10^-2.
    __extension__ typedef __int128 i128;
    // The product is taken in 128 bits since q times vu may not fit in 64. For qCom 1.5000 and
    // vUnCom 3.333, q is 15000, vu is 3333 and bruto is 49995000 (in 10^-7). Integer division
    // gives 499 cents with a remainder of 95000, so A rounds up to 500 and T keeps 499.
    const i128 bruto = static_cast<i128>(q) * vu;
    long long vProd = static_cast<long long>(bruto / 100000);
    if (regra == "A" && bruto % 100000 >= 50000)
        ++vProd;
    // A vDesc larger than vProd plus vOutro makes this negative, and the item is refused.
    const long long vItem = vProd - desc + outro;
    exige(vItem >= 0, item + ": valor do item negativo");
    return {prod, vProd, vItem};
}

// Reads and checks the sale; raises Erro. 'associado' is the device's state for a sale, null for a test
// (which accepts any software house and signature).
VendaLida leVenda(xmlNode *raiz, const Estado *associado) {
    // Value-initialised, so the three totals and all pointers start at zero.
    VendaLida v{};
    exige(nomeE(raiz, "CFe"), "o elemento raiz deve ser CFe");
    v.inf = filho(raiz, "infCFe");
    exige(v.inf, "falta o grupo infCFe");
    v.versao = atributoDe(v.inf, "versaoDadosEnt");
    exige(v.versao == "0.06" || v.versao == "0.07", "infCFe/@versaoDadosEnt deve ser 0.06 ou 0.07");
    // An Id is what emite adds, so its presence means an already issued CF-e was sent again.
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
    // Here signAC is only required to be non-empty; it is compared with the stored one only for a
    // sale.
    v.cnpjSw = textoFilho(v.ide, "CNPJ");
    v.signAC = textoFilho(v.ide, "signAC");
    v.caixa = textoFilho(v.ide, "numeroCaixa");
    exige(soDigitos(v.cnpjSw, 14, 14), "ide/CNPJ deve ter 14 dígitos");
    exige(!v.signAC.empty(), "ide/signAC vazio");
    exige(soDigitos(v.caixa, 3, 3), "ide/numeroCaixa deve ter 3 dígitos");
    v.cnpjEmit = textoFilho(v.emit, "CNPJ");
    exige(soDigitos(v.cnpjEmit, 14, 14), "emit/CNPJ deve ter 14 dígitos");
    exige(soDigitos(textoFilho(v.emit, "IE"), 2, 14), "emit/IE deve ter de 2 a 14 dígitos");
    // A sale compares the software house's CNPJ and signature with the device's state and refuses
    // each with its own code, 1454 or 1455. The issuer's CNPJ is checked through exige like the
    // other rules.
    if (associado) {
        if (v.cnpjSw != associado->cnpjSw)
            throw Erro{"1454", "ide/CNPJ difere do CNPJ da software house vinculado"};
        if (v.signAC != associado->assinaturaAC)
            throw Erro{"1455", "ide/signAC difere da assinatura vinculada"};
        exige(v.cnpjEmit == associado->cnpjContribuinte, "emit/CNPJ difere do CNPJ do contribuinte ativado");
    }
    // A CNPJ takes precedence over a CPF. When both are absent the value is empty, and it is still
    // used in the QR signature and in the reply.
    v.cpfCnpjDest = textoFilho(dest, "CNPJ").empty() ? textoFilho(dest, "CPF") : textoFilho(dest, "CNPJ");

    // Only direct det children of infCFe count, in document order; any other element is skipped.
    for (xmlNode *det = v.inf->children; det; det = det->next) {
        if (!nomeE(det, "det"))
            continue;
        // The count is checked before each push, so 500 items pass and the 501st is refused.
        exige(v.itens.size() < 500, "mais de 500 itens");
        v.itens.push_back(leItem(det, static_cast<int>(v.itens.size()) + 1));
        v.soma += v.itens.back().vItem;
    }
    exige(!v.itens.empty(), "o CF-e deve ter ao menos um item (det)");

    // Without DescAcrEntr, or without either child, the adjustment stays 0.
    long long descSub = 0, acresSub = 0;
    if (xmlNode *da = filho(v.total, "DescAcrEntr")) {
        if (filho(da, "vDescSubtot"))
            exige(decimal(textoFilho(da, "vDescSubtot"), 2, descSub),
                  "total/DescAcrEntr/vDescSubtot inválido");
        if (filho(da, "vAcresSubtot"))
            exige(decimal(textoFilho(da, "vAcresSubtot"), 2, acresSub),
                  "total/DescAcrEntr/vAcresSubtot inválido");
    }
    // For example, with soma at 1000 cents, vDescSubtot 1.50 and no surcharge, vCFe is 850.
    v.vCFe = v.soma - descSub + acresSub;
    if (v.vCFe < 0)
        throw Erro{"1998", "os dados resultam em valores negativos"};

    // Counts the MP elements; each must carry a two-digit cMP and a valid vMP.
    int mps = 0;
    for (xmlNode *mp = v.pgto->children; mp; mp = mp->next) {
        if (!nomeE(mp, "MP"))
            continue;
        ++mps;
        long long valor = 0;
        exige(soDigitos(textoFilho(mp, "cMP"), 2, 2), "pgto/MP/cMP deve ter 2 dígitos");
        exige(decimal(textoFilho(mp, "vMP"), 2, valor), "pgto/MP/vMP inválido");
        v.pago += valor;
    }
    exige(mps >= 1 && mps <= 10, "pgto deve ter de 1 a 10 meios de pagamento (MP)");
    // Paying more than the total is allowed: the difference becomes vTroco in completaTotais. With
    // vCFe at 850 and pago at 1000, vTroco is 1.50.
    exige(v.pago >= v.vCFe,
          "os pagamentos (" + dinheiro(v.pago) + ") não cobrem o total do CF-e (" + dinheiro(v.vCFe) + ")");
    return v;
}

// The issuer's name and address, and its tax regime after IE (or IM).
void completaEmitente(xmlNode *emit) {
    // Each novoDepois returns the new node, so the chain inserts xNome, xFant and enderEmit in
    // that order right after CNPJ, with fixed values.
    xmlNode *n = novoDepois(filho(emit, "CNPJ"), "xNome", "CONTRIBUINTE EMULADO LTDA");
    n = novoDepois(n, "xFant", "LOJA EMULADA");
    xmlNode *end = novoDepois(n, "enderEmit", "");
    novoFilho(end, "xLgr", "RUA DO MODULO FISCAL");
    novoFilho(end, "nro", "100");
    novoFilho(end, "xBairro", "CENTRO");
    novoFilho(end, "xMun", "FORTALEZA");
    novoFilho(end, "CEP", "60000000");
    // cRegTrib goes after IM when there is one, else after IE; without an IE element it is not
    // added.
    if (xmlNode *ie = filho(emit, "IE"))
        novoDepois(filho(emit, "IM") ? filho(emit, "IM") : ie, "cRegTrib", "3");
}

// The totals, before the application's own DescAcrEntr and vCFeLei12741, and the change.
void completaTotais(const VendaLida &v) {
    // ICMSTot becomes the first child of total, so whatever the application already put there
    // stays after it.
    xmlNode *icmsTot = xmlNewDocNode(v.total->doc, nullptr, X("ICMSTot"), nullptr);
    if (v.total->children)
        xmlAddPrevSibling(v.total->children, icmsTot);
    else
        xmlAddChild(v.total, icmsTot);
    // Only vProd gets a value, v.soma; every other field is written as 0.00.
    for (const char *c : {"vICMS", "vProd", "vDesc", "vPIS", "vCOFINS", "vPISST", "vCOFINSST", "vOutro"})
        novoFilho(icmsTot, c, c == std::string("vProd") ? dinheiro(v.soma) : "0.00");
    // vCFe follows ICMSTot directly, ahead of the application's own groups.
    novoDepois(icmsTot, "vCFe", dinheiro(v.vCFe));
    // Appended after the MP entries; it is never negative, since leVenda required pago to be at
    // least vCFe.
    novoFilho(v.pgto, "vTroco", dinheiro(v.pago - v.vCFe));
}

} // namespace

// The checks run in order: blocked, size, linked (sale only), well formed, then the content checks
// in leVenda. A test answers with 09xxx codes through padrao, a sale with 06xxx codes and a CCCC
// through comCCCC.
std::string Dispositivo::emite(bool teste, const std::string &xml) {
    // Logs the refusal and builds the reply; a test reply carries no CCCC, so the code is dropped
    // there.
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
    // Only a sale needs the device linked to an application; the test runs without it.
    if (!teste && e_.assinaturaAC.empty())
        return comCCCC("06003", "0000", "SAT não vinculado ao AC");
    xmlutil::ResultadoParse r;
    auto doc = xmlutil::Documento::deTexto(xml, &r);
    if (!doc.valido())
        return falha("1999", "XML mal formado: " + r.motivo + " (linha " + std::to_string(r.linha) + ")");
    VendaLida v;
    try {
        // A test passes null, so the software house's CNPJ, its signature and the issuer are not
        // compared.
        v = leVenda(doc.raiz(), teste ? nullptr : &e_);
    } catch (const Erro &er) {
        return falha(er.cccc, er.msg);
    }

    // vProd goes after vUnCom, and vItem goes after the last of vOutro, vDesc or indRegra that is
    // present.
    for (const Item &i : v.itens) {
        novoDepois(filho(i.prod, "vUnCom"), "vProd", dinheiro(i.vProd));
        xmlNode *apos = filho(i.prod, "vOutro")  ? filho(i.prod, "vOutro")
                        : filho(i.prod, "vDesc") ? filho(i.prod, "vDesc")
                                                 : filho(i.prod, "indRegra");
        novoDepois(apos, "vItem", dinheiro(i.vItem));
    }
    // The number advances before the key is built, for a test as well, so tests use up CF-e
    // numbers.
    ++e_.numeroCFe;
    // The first eight characters of dataHora become dEmi and the rest become hEmi.
    const std::string dEmi = dataHora(agora_).substr(0, 8), hEmi = dataHora(agora_).substr(8);
    // cNF is a six-digit value derived from a hash of the input and the time. std::hash is
    // implementation-defined, so the same input may give other digits on another build.
    const std::string cNF =
        seis(static_cast<long long>(std::hash<std::string>{}(xml + dEmi + hEmi) % 1000000));
    const std::string nCFe = seis(e_.numeroCFe);
    const std::string chave = montaChave(uf(), dEmi, v.cnpjEmit, e_.serie, nCFe, cNF);
    const std::string id = "CFe" + chave;
    xmlSetProp(v.inf, X("Id"), X(id.c_str()));
    xmlSetProp(v.inf, X("versao"), X(v.versao.c_str()));
    xmlSetProp(v.inf, X("versaoSB"), X("010100"));
    preencheIde(v.ide, uf(), cNF, e_.serie, nCFe, dEmi, hEmi, chave);
    // tpAmb is inserted before ide/CNPJ.
    novoAntes(filho(v.ide, "CNPJ"), "tpAmb", "2"); // the emulator is a test-environment device
    // The QR signature covers the key, date, time, total and buyer, in that order.
    const std::string qr = assinaturaDigital(chave + dEmi + hEmi + dinheiro(v.vCFe) + v.cpfCnpjDest);
    novoDepois(filho(v.ide, "signAC"), "assinaturaQRCODE", qr);
    completaEmitente(v.emit);
    completaTotais(v);
    // The application's infAdic is reused when present; otherwise a new one is appended to infCFe.
    xmlNode *adic = filho(v.inf, "infAdic");
    if (!adic)
        adic = novoFilho(v.inf, "infAdic");
    xmlNode *obs = novoFilho(adic, "obsFisco");
    xmlSetProp(obs, X("xCampo"), X("xCampo1"));
    novoFilho(obs, "xTexto", teste ? "CF-e de teste emitido pelo emulador" : "Emitido pelo emulador de MF-e");
    // Signed last, after every insertion, so the signature covers the completed document.
    adicionaAssinatura(doc.raiz(), id, chave);

    const std::string emitido = serializaEmitido(doc.doc());
    const std::string b64 = base64(emitido);
    // Rounded up and then plus one even at exact multiples: 2048 bytes count as 3 KB.
    e_.memoriaUsadaKB += static_cast<long long>(emitido.size() / 1024 + 1);
    e_.ultimaComunicacao = agora_;
    // A test leaves ultimoCFe and ultimaVenda untouched, though the CF-e number and the memory
    // used have already advanced.
    if (teste) {
        registra("SAT", "info", "teste fim a fim emitido, chave " + chave);
        return padrao("09000", "Emitido com sucesso") + "|" + b64 + "|" + dEmi + hEmi + "|" + nCFe + "|" + id;
    }
    e_.ultimoCFe = chave;
    // Records the sale's key, its time and the data that identify it, including the total as text.
    e_.ultimaVenda = {chave,
                      static_cast<long long>(agora_),
                      dEmi,
                      hEmi,
                      v.cnpjSw,
                      v.signAC,
                      v.caixa,
                      v.cpfCnpjDest,
                      dinheiro(v.vCFe),
                      false};
    registra("SAT", "info", "CF-e emitido, chave " + chave + ", total " + dinheiro(v.vCFe));
    // The fields, split by '|': session, 06000, 0000, message, two empty fields, the CF-e in
    // base64, date and time, Id, total, buyer and QR signature.
    return sessao_ + "|06000|0000|Emitido com sucesso + conteúdo notas|||" + b64 + "|" + dEmi + hEmi + "|" +
           id + "|" + dinheiro(v.vCFe) + "|" + v.cpfCnpjDest + "|" + qr;
}

} // namespace emulador
