// Reading a returned CF-e or CFeCanc into the values its receipt shows.
#include "logic/Extrato.h"

#include "xmlutil/XmlDoc.h"

#include <QFile>
#include <QHash>
#include <QTextStream>
#include <libxml/tree.h>

// Kept outside namespace Extrato because Q_INIT_RESOURCE has to be invoked from the global
// namespace; consultaQR calls it before it opens its table's resource.
static void carregaDadosExtrato() {
    Q_INIT_RESOURCE(extrato_dados);
}

namespace Extrato {

namespace {

// True only when the text has exactly 'tamanho' characters and each is an ASCII digit; any sign,
// blank or separator fails.
bool soDigitos(const QString &t, qsizetype tamanho) {
    if (t.size() != tamanho)
        return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The element children of one element, read by name; the paths of the missing required ones are
// collected for the message.
class Leitor {
public:
    // Holds references, so the document and the list must outlive it. Every exige appends to the
    // caller's list, and le checks that list only after every field has been read.
    Leitor(const xmlutil::Documento &doc, QStringList &faltam) : doc_(doc), faltam_(faltam) {}

    // The first element child with that name, in document order. A null parent gives null, so a
    // lookup through a missing group such as enderEmit also gives null instead of failing.
    xmlNode *filho(xmlNode *pai, const char *nome) const {
        if (pai)
            for (xmlNode *c = pai->children; c; c = c->next)
                if (c->type == XML_ELEMENT_NODE &&
                    xmlStrEqual(c->name, reinterpret_cast<const xmlChar *>(nome)))
                    return c;
        return nullptr;
    }
    // Used for the repeated groups det, MP and obsFisco; the result keeps document order.
    QList<xmlNode *> filhos(xmlNode *pai, const char *nome) const {
        QList<xmlNode *> r;
        for (xmlNode *c : xmlutil::filhosElementos(pai))
            if (xmlStrEqual(c->name, reinterpret_cast<const xmlChar *>(nome)))
                r << c;
        return r;
    }
    // Trimmed, so a value of only whitespace counts as empty, and exige treats it as missing.
    QString texto(xmlNode *no) const { return QString::fromStdString(doc_.texto(no)).trimmed(); }
    QString texto(xmlNode *pai, const char *nome) const { return texto(filho(pai, nome)); }
    // A required text: when it is missing or empty, "grupo/nome" joins the list of what is missing.
    QString exige(xmlNode *pai, const char *grupo, const char *nome) const {
        const QString t = texto(pai, nome);
        // Example: exige(ide, "ide", "nCFe") with nCFe absent or blank adds "ide/nCFe" and returns
        // an empty text.
        if (t.isEmpty())
            faltam_ << QString::fromUtf8(grupo) + QLatin1Char('/') + QString::fromUtf8(nome);
        return t;
    }
    // A missing attribute reads as an empty text rather than failing, so callers tell absence by
    // emptiness.
    QString atributo(xmlNode *no, const char *nome) const {
        return QString::fromStdString(doc_.atributo(no, nome).value_or(std::string())).trimmed();
    }

private:
    const xmlutil::Documento &doc_;
    QStringList &faltam_;
};

// The 44 digits of a key written "CFe" + 44 digits; empty when it has another form.
QString digitosChave(const QString &id) {
    // Example: "CFe" followed by 44 digits gives those 44 digits; 43 digits, a letter among them,
    // or the digits without the prefix give an empty text.
    const QString d = id.startsWith(QLatin1String("CFe")) ? id.mid(3) : QString();
    return soDigitos(d, 44) ? d : QString();
}

// Only the CNPJ is required; the names, the registrations and the enderEmit address stay empty
// when absent.
void leEmitente(const Leitor &l, xmlNode *grupo, Emitente &e) {
    e.cnpj = l.exige(grupo, "emit", "CNPJ");
    e.razaoSocial = l.texto(grupo, "xNome");
    e.fantasia = l.texto(grupo, "xFant");
    e.ie = l.texto(grupo, "IE");
    e.im = l.texto(grupo, "IM");
    xmlNode *end = l.filho(grupo, "enderEmit");
    e.logradouro = l.texto(end, "xLgr");
    e.numero = l.texto(end, "nro");
    e.complemento = l.texto(end, "xCpl");
    e.bairro = l.texto(end, "xBairro");
    e.municipio = l.texto(end, "xMun");
    e.cep = l.texto(end, "CEP");
}

// None of an item's values is required; an absent one stays empty.
Item leItem(const Leitor &l, xmlNode *det) {
    Item i;
    i.numero = l.atributo(det, "nItem");
    xmlNode *prod = l.filho(det, "prod");
    i.codigo = l.texto(prod, "cProd");
    i.descricao = l.texto(prod, "xProd");
    i.quantidade = l.texto(prod, "qCom");
    i.unidade = l.texto(prod, "uCom");
    i.valorUnitario = l.texto(prod, "vUnCom");
    i.valorBruto = l.texto(prod, "vProd");
    i.desconto = l.texto(prod, "vDesc");
    i.acrescimo = l.texto(prod, "vOutro");
    i.valorLiquido = l.texto(prod, "vItem");
    i.rateioDesconto = l.texto(prod, "vRatDesc");
    i.rateioAcrescimo = l.texto(prod, "vRatAcr");
    xmlNode *imposto = l.filho(det, "imposto");
    i.tributos = l.texto(imposto, "vItem12741");
    // The presence of the ISSQN group alone marks the item as a service, even when its values are
    // empty.
    if (xmlNode *iss = l.filho(imposto, "ISSQN")) {
        i.issqn = true;
        i.deducaoIssqn = l.texto(iss, "vDeducISSQN");
        i.baseIssqn = l.texto(iss, "vBC");
    }
    return i;
}

// le calls this only for a CFe root, so a CFeCanc's Cupom keeps its items, payments, subtotals and
// delivery empty.
void leVenda(const Leitor &l, xmlNode *inf, Cupom &c) {
    // The optional stays unset unless the entrega group exists; an empty group still yields an
    // Entrega of empty texts.
    if (xmlNode *e = l.filho(inf, "entrega"))
        c.entrega = Entrega{l.texto(e, "xLgr"),    l.texto(e, "nro"),  l.texto(e, "xCpl"),
                            l.texto(e, "xBairro"), l.texto(e, "xMun"), l.texto(e, "UF")};
    for (xmlNode *det : l.filhos(inf, "det"))
        c.itens << leItem(l, det);
    xmlNode *total = l.filho(inf, "total");
    xmlNode *icms = l.filho(total, "ICMSTot");
    c.totalBruto = l.texto(icms, "vProd");
    c.totalDescontos = l.texto(icms, "vDesc");
    c.totalAcrescimos = l.texto(icms, "vOutro");
    xmlNode *descAcr = l.filho(total, "DescAcrEntr");
    c.descontoSubtotal = l.texto(descAcr, "vDescSubtot");
    c.acrescimoSubtotal = l.texto(descAcr, "vAcresSubtot");
    c.tributos = l.texto(total, "vCFeLei12741");
    xmlNode *pgto = l.filho(inf, "pgto");
    for (xmlNode *mp : l.filhos(pgto, "MP"))
        c.pagamentos << Pagamento{l.texto(mp, "cMP"), l.texto(mp, "vMP")};
    c.troco = l.texto(pgto, "vTroco");
    xmlNode *adic = l.filho(inf, "infAdic");
    c.observacoesContribuinte = l.texto(adic, "infCpl");
}

} // namespace

// Parses, checks the root, then reads every field inside one try, so an xmlutil::ErroXml from any
// read becomes the message. Missing required values are collected instead of stopping at the
// first, so the user sees them all at once.
std::optional<Cupom> le(const QByteArray &documento, QString *erro) {
    // Sets the message only when the caller passed a place for it, and yields the empty result.
    auto falha = [&](const QString &m) {
        if (erro)
            *erro = m;
        return std::nullopt;
    };
    xmlutil::ResultadoParse r;
    const xmlutil::Documento doc =
        xmlutil::Documento::deTexto(std::string_view(documento.constData(), size_t(documento.size())), &r);
    if (!doc.valido())
        return falha(QStringLiteral("O arquivo não é um documento XML que se possa ler: ") +
                     QString::fromStdString(r.motivo) +
                     (r.linha > 0 ? QStringLiteral(" (linha %1).").arg(r.linha) : QStringLiteral(".")));
    const QString raiz = QString::fromStdString(xmlutil::nomeDe(doc.raiz()));
    if (raiz != QLatin1String("CFe") && raiz != QLatin1String("CFeCanc"))
        return falha(
            QStringLiteral("O documento não é um CF-e nem um CFeCanc: o elemento raiz é \"%1\".").arg(raiz));

    Cupom c;
    // The kind is decided by the root's name alone.
    c.cancelamento = raiz == QLatin1String("CFeCanc");
    QStringList faltam;
    try {
        const Leitor l(doc, faltam);
        xmlNode *inf = l.filho(doc.raiz(), "infCFe");
        // A missing infCFe is recorded but reading goes on, so the message can also list the other
        // values found missing.
        if (!inf)
            faltam << QStringLiteral("infCFe");
        const QString id = l.atributo(inf, "Id");
        c.chave = digitosChave(id);
        // An absent Id and an Id of the wrong form give different entries in the message.
        if (id.isEmpty())
            faltam << QStringLiteral("infCFe/@Id");
        else if (c.chave.isEmpty())
            faltam << QStringLiteral("infCFe/@Id com \"CFe\" e os 44 dígitos da chave");
        if (c.cancelamento) {
            const QString ch = l.atributo(inf, "chCanc");
            c.chaveCancelada = digitosChave(ch);
            if (c.chaveCancelada.isEmpty())
                faltam << QStringLiteral("infCFe/@chCanc com \"CFe\" e os 44 dígitos da chave cancelada");
            // For a CFeCanc, the dEmi and hEmi directly under infCFe are the cancelled sale's; the
            // ones under ide, read below, are the cancellation's own.
            c.dataVenda = l.texto(inf, "dEmi");
            c.horaVenda = l.texto(inf, "hEmi");
        }
        xmlNode *ide = l.filho(inf, "ide");
        c.serie = l.exige(ide, "ide", "nserieSAT");
        c.numero = l.exige(ide, "ide", "nCFe");
        c.data = l.exige(ide, "ide", "dEmi");
        c.hora = l.exige(ide, "ide", "hEmi");
        c.assinaturaQR = l.exige(ide, "ide", "assinaturaQRCODE");
        // Any other tpAmb, or none, leaves teste false.
        c.teste = l.texto(ide, "tpAmb") == QLatin1String("2");
        leEmitente(l, l.filho(inf, "emit"), c.emitente);
        xmlNode *dest = l.filho(inf, "dest");
        // A CNPJ takes precedence over a CPF; with neither the consumer stays empty.
        c.consumidor = l.texto(dest, "CNPJ");
        if (c.consumidor.isEmpty())
            c.consumidor = l.texto(dest, "CPF");
        c.nomeDestinatario = l.texto(dest, "xNome");
        xmlNode *total = l.filho(inf, "total");
        // vCFe is required for both kinds of document.
        c.total = l.exige(total, "total", "vCFe");
        if (!c.cancelamento) {
            leVenda(l, inf, c);
            // A sale whose det list is empty is refused.
            if (c.itens.isEmpty())
                faltam << QStringLiteral("det (os itens)");
        }
        // An obsFisco whose xTexto is empty is skipped.
        for (xmlNode *obs : l.filhos(l.filho(inf, "infAdic"), "obsFisco"))
            if (const QString t = l.texto(obs, "xTexto"); !t.isEmpty())
                c.observacoesFisco << t;
    } catch (const xmlutil::ErroXml &e) {
        return falha(QStringLiteral("O documento não pode ser lido: ") + QString::fromStdString(e.what()));
    }
    // Example: with only ide/nCFe missing the message ends "falta ide/nCFe."; with two it says
    // "faltam" and joins the paths with ", ".
    if (!faltam.isEmpty())
        return falha(QStringLiteral("O documento não é um %1 retornado pelo equipamento: %2 %3.")
                         .arg(c.cancelamento ? QStringLiteral("CFeCanc") : QStringLiteral("CF-e"),
                              faltam.size() == 1 ? QStringLiteral("falta") : QStringLiteral("faltam"),
                              faltam.join(QStringLiteral(", "))));
    // Reached only with a valid 44-digit key, so its first two characters are digits: a key
    // starting "35" gives 35.
    c.codigoUF = c.chave.left(2).toInt();
    return c;
}

QByteArray conteudoQR(const Cupom &c) {
    // data + hora joins AAAAMMDD and HHMMSS into the 14 digits; an empty consumer leaves an empty
    // field between two bars.
    return QStringList{c.chave, c.data + c.hora, c.total, c.consumidor, c.assinaturaQR}
        .join(QLatin1Char('|'))
        .toUtf8();
}

QString consultaQR(int codigoUF) {
    // The table is small and read once: "code<TAB>text" lines, "#" lines are comments.
    static const QHash<int, QString> tabela = [] {
        carregaDadosExtrato();
        QHash<int, QString> t;
        QFile f(QStringLiteral(":/extrato/ConsultaQRCode.txt"));
        // When the resource cannot be opened the table stays empty for the program's life, and
        // every code gives an empty text.
        if (!f.open(QIODevice::ReadOnly))
            return t;
        QTextStream s(&f);
        s.setEncoding(QStringConverter::Utf8);
        for (QString linha; s.readLineInto(&linha);) {
            const qsizetype tab = linha.indexOf(QLatin1Char('\t'));
            if (linha.startsWith(QLatin1Char('#')) || tab < 0)
                continue;
            // A code that does not parse as a number is stored under 0 by toInt; a repeated code
            // keeps its last line, since insert replaces.
            t.insert(linha.left(tab).toInt(), linha.mid(tab + 1).trimmed());
        }
        return t;
    }();
    // An unknown code gives a default, empty QString.
    return tabela.value(codigoUF);
}

} // namespace Extrato
