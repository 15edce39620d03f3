// Laying out a cupom into the receipt's blocks, in the columns of the paper width.
#include "logic/Extrato.h"

#include "logic/FormatoBR.h"

#include <iterator>

namespace Extrato {

namespace Grade {

int larguraPapel(Largura l) {
    // Any width other than Mm58 takes the larger value, here and in the two functions below.
    return l == Largura::Mm58 ? 463 : 640;
}

int larguraUtil(Largura l) {
    return l == Largura::Mm58 ? 384 : 576;
}

int colunas(Largura l) {
    // Diagrama wraps and pads every text line to this count: 38 columns on 58 mm, 56 otherwise.
    return l == Largura::Mm58 ? 38 : 56;
}

} // namespace Grade

namespace {

// Captions of the lines under an item and of the totals. The 2013 receipt layout used the first column;
// its later versions tell a discount or surcharge on the item from a share of one on the subtotal (the
// second), which is what a returned document carries apart: we print those.
enum Rotulo {
    // Each value is a row index into Rotulos, so the enum and the table must keep the same order.
    DescontoItem,
    AcrescimoItem,
    RateioDesconto,
    RateioAcrescimo,
    ValorLiquido,
    DeducaoIssqn,
    BaseIssqn,
    TotalBruto,
    TotalDescontosItem,
    TotalAcrescimosItem,
    DescontoSubtotal,
    AcrescimoSubtotal,
};
const char16_t *const Rotulos[][2] = {
    {u"desconto", u"desconto sobre item"},
    {u"acréscimo", u"acréscimo sobre item"},
    {u"desconto", u"rateio de desconto sobre subtotal"},
    {u"acréscimo", u"rateio de acréscimo sobre subtotal"},
    {u"valor líquido", u"valor líquido"},
    {u"dedução para ISSQN", u"dedução para ISSQN"},
    {u"base de cálculo ISSQN", u"base de cálculo ISSQN"},
    {u"Subtotal", u"Total bruto de itens"},
    {u"Descontos", u"Total de descontos sobre item"},
    {u"Acréscimos", u"Total de acréscimos sobre item"},
    {u"Descontos", u"Desconto sobre subtotal"},
    {u"Acréscimos", u"Acréscimo sobre subtotal"},
};
// Selects the second column of Rotulos for every caption printed.
constexpr int ColunaRotulos = 1;

QString rotulo(Rotulo r) {
    return QString::fromUtf16(Rotulos[r][ColunaRotulos]);
}

// Payment captions by cMP.
struct MeioPagamento {
    const char *codigo;
    const char16_t *texto;
};
const MeioPagamento MeiosPagamento[] = {
    {"01", u"Dinheiro"},      {"02", u"Cheque"},        {"03", u"Cartão Crédito"},
    {"04", u"Cartão Débito"}, {"05", u"Crédito Loja"},  {"10", u"Vale Alimentação"},
    {"11", u"Vale Refeição"}, {"12", u"Vale Presente"}, {"13", u"Vale Combustível"},
    {"99", u"Outros"},
};

QString meioPagamento(const QString &codigo) {
    for (const MeioPagamento &m : MeiosPagamento)
        if (codigo == QLatin1String(m.codigo))
            return QString::fromUtf16(m.texto);
    // An unknown code keeps its number in the caption, for example "Meio de pagamento 07".
    return QStringLiteral("Meio de pagamento %1").arg(codigo);
}

// A value the document writes that is there and is not zero.
bool temValor(const QString &v) {
    // Any digit from 1 to 9 counts as a value. "0.00" and an empty text both give false, while
    // "0.50" gives true.
    for (QChar c : v)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return true;
    return false;
}

// A text cut into lines of at most 'largura' characters, at blanks where it can, inside a word that is
// longer than a line; line breaks in the text are kept.
QStringList quebra(const QString &texto, int largura) {
    QStringList linhas;
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &paragrafo : t.split(QLatin1Char('\n'))) {
        if (paragrafo.size() <= largura) { // as it is: blanks that align something stay
            linhas << paragrafo;
            continue;
        }
        QString linha;
        // SkipEmptyParts means runs of blanks in a long paragraph collapse to single blanks. With
        // width 10, "abc defghijklmno" gives "abc", "defghijklm", "no".
        for (QString palavra : paragrafo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!linha.isEmpty() && linha.size() + 1 + palavra.size() <= largura) {
                linha += QLatin1Char(' ') + palavra;
                continue;
            }
            if (!linha.isEmpty())
                linhas << linha;
            // A word longer than a line is cut into full-width pieces, and its remainder starts
            // the next line.
            while (palavra.size() > largura) {
                linhas << palavra.left(largura);
                palavra.remove(0, largura);
            }
            linha = palavra;
        }
        // The last line is pushed even when empty, so a paragraph of blanks only yields one empty
        // line.
        linhas << linha;
    }
    return linhas;
}

enum class Estilo { Normal, Negrito, Italico };

// Lines of one block, in the columns of the width.
class Diagrama {
public:
    // Each Diagrama appends exactly one block when it is built, so the order in which Diagramas
    // are made is the order of the receipt's blocks.
    Diagrama(Modelo &m, Parte parte)
        : modelo_(m), bloco_(m.blocos.size()), colunas_(Grade::colunas(m.opcoes.largura)) {
        m.blocos.append(Bloco{parte, {}});
    }

    int colunas() const { return colunas_; }

    // 'esquerda' from the left margin, wrapped; 'direita' against the right one, on the last line of the
    // left text when both fit there, otherwise on a line of its own.
    void texto(const QString &esquerda, const QString &direita = {}, Estilo e = Estilo::Normal) {
        QStringList l = esquerda.isEmpty() ? QStringList() : quebra(esquerda, colunas_);
        if (!direita.isEmpty()) {
            // With 38 columns, "TOTAL R$" (8) and "12,00" (5) fit: 8 + 1 + 5 ≤ 38. The left text
            // is padded to 33 characters and the value ends at column 38. With no left text, the
            // value gets its own right-aligned line.
            if (!l.isEmpty() && l.last().size() + 1 + direita.size() <= colunas_)
                l.last() = l.last().leftJustified(colunas_ - direita.size()) + direita;
            else
                l << direita.rightJustified(colunas_);
        }
        for (const QString &t : l)
            adiciona(t, e);
    }

    void centro(const QString &texto, Estilo e = Estilo::Normal) {
        for (const QString &t : quebra(texto, colunas_))
            adiciona(centrado(t), e);
    }

    // Pieces kept whole where they fit, 'separador' between them, as many to a line as fit; centred or
    // from the left margin.
    void grupos(const QStringList &partes, const QString &separador, bool centrado) {
        QString linha;
        // Each line is flushed through centro or texto, so a single piece wider than the line is
        // still wrapped rather than overflowing.
        auto fecha = [&] {
            if (centrado)
                centro(linha);
            else
                texto(linha);
            linha.clear();
        };
        for (const QString &p : partes) {
            if (p.isEmpty())
                continue;
            // A piece goes to a new line only when the current one already holds something, so the
            // first piece is always placed.
            if (!linha.isEmpty() && linha.size() + separador.size() + p.size() > colunas_)
                fecha();
            linha += (linha.isEmpty() ? QString() : separador) + p;
        }
        if (!linha.isEmpty())
            fecha();
    }

    // A centred line whose text after 'rotulo' is bold.
    void rotuloNegrito(const QString &rotulo, const QString &valor) {
        const QString t = centrado(rotulo + valor);
        // Linha's third and fourth values give the bold range, as adiciona shows: the whole line,
        // or 0 to 0 for none. Here the range runs from where the value starts to the end of the
        // line.
        const qsizetype inicio = t.size() - valor.size();
        linhas().append(Linha{Elemento::Texto, t, inicio, t.size(), false, {}});
    }

    void separador() { adiciona(QString(colunas_, QLatin1Char('-')), Estilo::Normal); }
    void cheia(QChar c) { adiciona(QString(colunas_, c), Estilo::Normal); }
    void branco() { adiciona(QString(), Estilo::Normal); }
    void codigo(Elemento tipo, const QByteArray &dados) {
        linhas().append(Linha{tipo, {}, 0, 0, false, dados});
    }

private:
    QString centrado(const QString &t) const {
        // The line is padded on the left only, by half the spare columns rounded down. For
        // example, 10 characters in 38 columns get 14 blanks.
        return QString((colunas_ - t.size()) / 2, QLatin1Char(' ')) + t;
    }
    void adiciona(const QString &t, Estilo e) {
        const bool negrito = e == Estilo::Negrito;
        // Italic is kept as a flag of its own, while bold is a range over the text.
        linhas().append(Linha{Elemento::Texto, t, 0, negrito ? t.size() : 0, e == Estilo::Italico, {}});
    }

    // By index: a block made later may move the blocks in memory.
    QList<Linha> &linhas() { return modelo_.blocos[bloco_].linhas; }

    Modelo &modelo_;
    qsizetype bloco_;
    int colunas_;
};

QString juntaNaoVazios(const QStringList &partes, const QString &separador) {
    QStringList l;
    for (const QString &p : partes)
        if (!p.isEmpty())
            l << p;
    return l.join(separador);
}

void cabecalho(Modelo &m, const Cupom &c) {
    // The trade name is printed bold and the legal name plain. The address pieces are joined with
    // " - " and centred, as many to a line as fit.
    Diagrama d(m, Parte::Cabecalho);
    const Emitente &e = c.emitente;
    if (!e.fantasia.isEmpty())
        d.centro(e.fantasia, Estilo::Negrito);
    if (!e.razaoSocial.isEmpty())
        d.centro(e.razaoSocial);
    d.grupos({juntaNaoVazios({e.logradouro, e.numero, e.complemento}, QStringLiteral(", ")), e.bairro,
              e.municipio, e.cep.isEmpty() ? QString() : QStringLiteral("CEP ") + FormatoBR::cep(e.cep)},
             QStringLiteral(" - "), true);
    // The CNPJ piece is always printed, while IE and IM appear only when the emitter has them.
    d.grupos({QStringLiteral("CNPJ ") + FormatoBR::cnpj(e.cnpj),
              e.ie.isEmpty() ? QString() : QStringLiteral("IE ") + FormatoBR::ie(e.ie, c.codigoUF),
              e.im.isEmpty() ? QString() : QStringLiteral("IM ") + e.im},
             QStringLiteral("  "), true);
}

void titulo(Modelo &m, const Cupom &c) {
    {
        // The inner scope ends this block before the optional test block is made, so the two stay
        // separate blocks in this order.
        Diagrama d(m, Parte::Titulo);
        d.separador();
        // A device in test condition prints no number of its sequence.
        d.centro(QStringLiteral("Extrato No. ") + (c.teste ? QStringLiteral("000000") : c.numero),
                 Estilo::Negrito);
        d.centro(QStringLiteral("CUPOM FISCAL ELETRÔNICO - SAT"), Estilo::Negrito);
        if (c.cancelamento)
            d.centro(QStringLiteral("CANCELAMENTO"), Estilo::Negrito);
    }
    if (c.teste) {
        Diagrama d(m, Parte::Teste);
        d.branco();
        d.centro(QStringLiteral("= T E S T E ="), Estilo::Italico);
        d.branco();
        // Three full lines of '>' close the test banner.
        for (int i = 0; i < 3; ++i)
            d.cheia(QLatin1Char('>'));
    }
}

void consumidor(Diagrama &d, const Cupom &c) {
    if (!c.consumidor.isEmpty())
        d.texto(QStringLiteral("CPF/CNPJ do Consumidor: ") + FormatoBR::cpfOuCnpj(c.consumidor));
}

bool algumTributoPorItem(const Cupom &c) {
    for (const Item &i : c.itens)
        if (!i.tributos.isEmpty())
            return true;
    return false;
}

void itens(Modelo &m, const Cupom &c, bool estreito) {
    // The tax column heading and the footnote in contribuinte appear only when at least one item
    // carries its own tax value.
    const bool tributos = algumTributoPorItem(c);
    {
        Diagrama d(m, Parte::Legenda);
        d.separador();
        // On the narrow paper the headings take two lines: the numbers, then the description with
        // the item value at the right.
        if (estreito) {
            d.grupos({QStringLiteral("#"), QStringLiteral("COD"), QStringLiteral("QTD"), QStringLiteral("UN"),
                      QStringLiteral("VL UN R$"), tributos ? QStringLiteral("(VL TR R$)*") : QString()},
                     QStringLiteral(" | "), false);
            d.texto(QStringLiteral("DESC"), QStringLiteral("VL ITEM R$"));
        } else {
            d.texto(QStringLiteral("# | COD | DESC | QTD | UN | VL UN R$") +
                        (tributos ? QStringLiteral(" | (VL TR R$)*") : QString()),
                    QStringLiteral("VL ITEM R$"));
        }
        d.separador();
    }
    Diagrama d(m, Parte::Itens);
    for (const Item &i : c.itens) {
        // Item numbers are zero-padded to three digits, for example "7" becomes "007".
        const QString numero = i.numero.rightJustified(3, QLatin1Char('0'));
        const QString qtd = FormatoBR::decimal(i.quantidade, 0) + QLatin1Char(' ') + i.unidade +
                            QStringLiteral(" X ") + FormatoBR::decimal(i.valorUnitario) +
                            (i.tributos.isEmpty()
                                 ? QString()
                                 : QStringLiteral(" (") + FormatoBR::dinheiro(i.tributos) + QLatin1Char(')'));
        const QString valor = FormatoBR::dinheiro(i.valorBruto);
        if (estreito) {
            d.texto(numero + QLatin1Char(' ') + i.codigo + QLatin1Char(' ') + qtd);
            d.texto(i.descricao, valor);
        } else {
            d.texto(numero + QLatin1Char(' ') + i.codigo + QLatin1Char(' ') + i.descricao + QLatin1Char(' ') +
                        qtd,
                    valor);
        }
        // The net-value line is printed only when at least one discount, surcharge or share was
        // printed for the item.
        bool liquido = false;
        auto ajuste = [&](Rotulo r, const QString &v, QChar sinal) {
            if (!temValor(v))
                return;
            d.texto(rotulo(r), sinal + FormatoBR::dinheiro(v));
            liquido = true;
        };
        ajuste(DescontoItem, i.desconto, QLatin1Char('-'));
        ajuste(AcrescimoItem, i.acrescimo, QLatin1Char('+'));
        ajuste(RateioDesconto, i.rateioDesconto, QLatin1Char('-'));
        ajuste(RateioAcrescimo, i.rateioAcrescimo, QLatin1Char('+'));
        if (liquido)
            d.texto(rotulo(ValorLiquido), FormatoBR::dinheiro(i.valorLiquido));
        // For an ISSQN item the base is always printed; the deduction is printed only when it is
        // not zero.
        if (i.issqn) {
            if (temValor(i.deducaoIssqn))
                d.texto(rotulo(DeducaoIssqn), QLatin1Char('-') + FormatoBR::dinheiro(i.deducaoIssqn));
            d.texto(rotulo(BaseIssqn), FormatoBR::dinheiro(i.baseIssqn));
        }
    }
}

void totais(Modelo &m, const Cupom &c) {
    Diagrama d(m, Parte::Totais);
    // The short receipt replaces the breakdown with a separator. Otherwise the breakdown appears
    // only when some discount or surcharge is not zero.
    if (m.opcoes.resumido) {
        d.separador();
    } else if (temValor(c.totalDescontos) || temValor(c.totalAcrescimos) || temValor(c.descontoSubtotal) ||
               temValor(c.acrescimoSubtotal)) {
        d.texto(rotulo(TotalBruto), FormatoBR::dinheiro(c.totalBruto));
        const std::pair<Rotulo, const QString *> linhas[] = {{TotalDescontosItem, &c.totalDescontos},
                                                             {TotalAcrescimosItem, &c.totalAcrescimos},
                                                             {DescontoSubtotal, &c.descontoSubtotal},
                                                             {AcrescimoSubtotal, &c.acrescimoSubtotal}};
        for (const auto &[r, v] : linhas)
            if (temValor(*v))
                d.texto(rotulo(r), (r == TotalDescontosItem || r == DescontoSubtotal ? QLatin1Char('-')
                                                                                     : QLatin1Char('+')) +
                                       FormatoBR::dinheiro(*v));
    }
    d.texto(QStringLiteral("TOTAL R$"), FormatoBR::dinheiro(c.total), Estilo::Negrito);
}

void pagamento(Modelo &m, const Cupom &c) {
    Diagrama d(m, Parte::Pagamento);
    for (const Pagamento &p : c.pagamentos)
        d.texto(meioPagamento(p.codigo), FormatoBR::dinheiro(p.valor));
    // Change is printed only when it is not zero.
    if (temValor(c.troco))
        d.texto(QStringLiteral("Troco R$"), FormatoBR::dinheiro(c.troco));
}

void observacoesFisco(Modelo &m, const Cupom &c) {
    // Printing what the tax authority observes is mandatory, on the short receipt too.
    if (c.observacoesFisco.isEmpty())
        return;
    Diagrama d(m, Parte::ObservacoesFisco);
    d.branco();
    for (const QString &o : c.observacoesFisco)
        d.texto(o);
}

void entrega(Modelo &m, const Cupom &c) {
    if (!c.entrega)
        return;
    const Entrega &e = *c.entrega;
    Diagrama d(m, Parte::Entrega);
    d.separador();
    d.centro(QStringLiteral("DADOS PARA ENTREGA"));
    // Empty address parts are skipped. The state follows after " - ", for example "Rua X, 10,
    // Centro, Cidade - SP".
    QString endereco =
        juntaNaoVazios({e.logradouro, e.numero, e.complemento, e.bairro, e.municipio}, QStringLiteral(", "));
    if (!e.uf.isEmpty())
        endereco += QStringLiteral(" - ") + e.uf;
    d.texto(QStringLiteral("Endereço: ") + endereco);
    if (!c.nomeDestinatario.isEmpty())
        d.texto(QStringLiteral("Destinatário: ") + c.nomeDestinatario);
}

void contribuinte(Modelo &m, const Cupom &c, bool estreito) {
    // The block is left out entirely when there are neither observations nor a tax total.
    if (c.observacoesContribuinte.isEmpty() && c.tributos.isEmpty())
        return;
    Diagrama d(m, Parte::Contribuinte);
    d.separador();
    d.texto(QStringLiteral("OBSERVAÇÕES DO CONTRIBUINTE"));
    if (!c.observacoesContribuinte.isEmpty())
        d.texto(c.observacoesContribuinte);
    if (c.tributos.isEmpty())
        return;
    const QString valor = FormatoBR::dinheiro(c.tributos);
    // The narrow layout moves the tax value to the line of the law reference, prefixed "R$ ". The
    // wide layout keeps it on the first line.
    if (estreito) {
        d.texto(QStringLiteral("Valor aproximado dos tributos deste cupom"));
        d.texto(QStringLiteral("(conforme Lei Fed.12.741/2012)"), QStringLiteral("R$ ") + valor);
    } else {
        d.texto(QStringLiteral("Valor aproximado dos tributos deste cupom R$"), valor);
        d.texto(QStringLiteral("(conforme Lei Fed.12.741/2012)"));
    }
    // The footnote explains the "(VL TR R$)*" heading, which appears only when items are printed
    // and at least one item has a tax value.
    if (!m.opcoes.resumido && algumTributoPorItem(c)) {
        d.branco();
        d.texto(QStringLiteral("*Valor aproximado dos tributos do item"));
    }
}

// Modules of a Code 128 set C symbol of n digits: start, n/2 codes and the check code of 11 modules each,
// and the stop of 13.
int modulosCode128C(qsizetype digitos) {
    // A 44-digit key gives 11 × (22 + 2) + 13 = 277 modules.
    return int(11 * (digitos / 2 + 2) + 13);
}

// Serial, date and time, key, barcode and QR code of one document (no QR code when 'qr' is empty).
void identificacao(Diagrama &d, Largura largura, const QString &serie, const QString &data,
                   const QString &hora, const QString &chave, const QByteArray &qr) {
    d.rotuloNegrito(QStringLiteral("SAT No. "), FormatoBR::serie(serie));
    if (!data.isEmpty())
        d.centro(FormatoBR::dataHora(data, hora));
    // The key's 11 groups (64 characters) take more than one line at the density allowed on either
    // width; it wraps 6 + 5.
    const int grupos = d.colunas() >= 64 ? 11 : 6;
    for (const QString &l : FormatoBR::chaveEmGrupos(chave, grupos))
        d.centro(l, Estilo::Negrito);
    const QByteArray digitos = chave.toLatin1();
    // When the whole symbol is wider than the usable width, the key is printed as two barcodes:
    // its first 22 digits, then the rest.
    if (modulosCode128C(digitos.size()) * Grade::ModuloCodigoBarras <= Grade::larguraUtil(largura)) {
        d.codigo(Elemento::CodigoBarras, digitos);
    } else {
        d.codigo(Elemento::CodigoBarras, digitos.left(22));
        d.codigo(Elemento::CodigoBarras, digitos.mid(22));
    }
    // A cancelled sale printed without its CF-e passes an empty QR content, so it gets no QR code.
    if (!qr.isEmpty())
        d.codigo(Elemento::QRCode, qr);
}

void consulta(Diagrama &d, const Cupom &c) {
    // The line is printed only when consultaQR gives a text for the state code.
    if (const QString t = consultaQR(c.codigoUF); !t.isEmpty())
        d.centro(t);
}

void venda(Modelo &m, const Cupom &c) {
    // Block order: consumer, items and legend, totals, payment, tax authority observations,
    // delivery, contributor, footer. The short receipt skips items and payment.
    const bool estreito = m.opcoes.largura == Largura::Mm58;
    if (!c.consumidor.isEmpty()) {
        Diagrama d(m, Parte::Consumidor);
        d.separador();
        consumidor(d, c);
    }
    if (!m.opcoes.resumido)
        itens(m, c, estreito);
    totais(m, c);
    if (!m.opcoes.resumido)
        pagamento(m, c);
    observacoesFisco(m, c);
    entrega(m, c);
    contribuinte(m, c, estreito);
    Diagrama d(m, Parte::Rodape);
    d.separador();
    identificacao(d, m.opcoes.largura, c.serie, c.data, c.hora, c.chave, conteudoQR(c));
    consulta(d, c);
}

void cancelamento(Modelo &m, const Cupom &c, const Cupom *venda) {
    {
        Diagrama d(m, Parte::Cancelado);
        d.separador();
        d.centro(QStringLiteral("DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO"));
        consumidor(d, c);
        d.texto(QStringLiteral("TOTAL R$"), FormatoBR::dinheiro(c.total), Estilo::Negrito);
        // The sale's serial is in its key; its date and time are in the CFeCanc, else in the sale.
        const QString serie = venda ? venda->serie : c.chaveCancelada.mid(22, 9);
        // The CFeCanc's date is used when it has one, or when there is no sale. An empty date then
        // makes identificacao skip the date line.
        const bool dataNoCancelamento = !c.dataVenda.isEmpty() || !venda;
        identificacao(d, m.opcoes.largura, serie, dataNoCancelamento ? c.dataVenda : venda->data,
                      dataNoCancelamento ? c.horaVenda : venda->hora, c.chaveCancelada,
                      venda ? conteudoQR(*venda) : QByteArray());
    }
    observacoesFisco(m, c);
    Diagrama d(m, Parte::Rodape);
    d.separador();
    d.centro(QStringLiteral("DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO"));
    identificacao(d, m.opcoes.largura, c.serie, c.data, c.hora, c.chave, conteudoQR(c));
    consulta(d, c);
}

} // namespace

// Returns the first block of the part, or nullptr when the receipt has none, for example no Teste
// block outside test condition.
const Bloco *Modelo::bloco(Parte p) const {
    for (const Bloco &b : blocos)
        if (b.parte == p)
            return &b;
    return nullptr;
}

// Plain-text rendering: text lines as they are, and each barcode or QR code as a bracketed line
// with its content.
QStringList Modelo::texto() const {
    QStringList r;
    for (const Bloco &b : blocos)
        for (const Linha &l : b.linhas)
            switch (l.tipo) {
            case Elemento::Texto:
                r << l.texto;
                break;
            case Elemento::CodigoBarras:
                r << QStringLiteral("[Code 128 ") + QString::fromLatin1(l.dados) + QLatin1Char(']');
                break;
            case Elemento::QRCode:
                r << QStringLiteral("[QR Code ") + QString::fromUtf8(l.dados) + QLatin1Char(']');
                break;
            }
    return r;
}

// The header and title come first for both kinds of document. 'cancelado' may be null, which
// cancelamento handles.
Modelo monta(const Cupom &cupom, const Opcoes &opcoes, const Cupom *cancelado) {
    Modelo m;
    m.opcoes = opcoes;
    cabecalho(m, cupom);
    titulo(m, cupom);
    if (cupom.cancelamento)
        cancelamento(m, cupom, cancelado);
    else
        venda(m, cupom);
    return m;
}

std::optional<Modelo> extrato(const QByteArray &documento, const Opcoes &opcoes,
                              const QByteArray &cfeCancelado, QString *erro) {
    const std::optional<Cupom> c = le(documento, erro);
    if (!c)
        return std::nullopt;
    // Without a cancelled CF-e, the document is laid out alone, whether it is a sale or a CFeCanc.
    if (cfeCancelado.isEmpty())
        return monta(*c, opcoes);
    auto falha = [&](const QString &m) {
        if (erro)
            *erro = m;
        return std::nullopt;
    };
    if (!c->cancelamento)
        return falha(QStringLiteral("O CF-e cancelado só acompanha o extrato de um CFeCanc."));
    QString motivo;
    const std::optional<Cupom> v = le(cfeCancelado, &motivo);
    if (!v)
        return falha(QStringLiteral("CF-e cancelado: ") + motivo);
    // The second document must be a sale whose key is exactly the one the CFeCanc cancels.
    if (v->cancelamento || v->chave != c->chaveCancelada)
        return falha(QStringLiteral("O CF-e informado não é o que o CFeCanc cancela (chave %1).")
                         .arg(c->chaveCancelada));
    // The pointer to v is used only while monta runs; the Modelo built holds no reference to it.
    return monta(*c, opcoes, &*v);
}

} // namespace Extrato
