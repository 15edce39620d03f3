// The extrato: the receipt of a CF-e (sale) or of a CFeCanc (its cancellation), as the customer gets it.
// Two steps, both widget-free: the returned document is read into a Cupom (its values as the document
// writes them), and a Cupom is laid out into the receipt's blocks, in print order, for a paper width.
// The lines come already laid out in the width's columns; the renderer (src/extrato) only draws them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Extrato {

// ---- The document's values ------------------------------------------------------------------------

struct Item {
    QString numero;                    // nItem
    QString codigo, descricao;         // cProd, xProd
    QString quantidade, unidade;       // qCom, uCom
    QString valorUnitario, valorBruto; // vUnCom, vProd
    QString desconto, acrescimo;       // vDesc, vOutro (empty when absent)
    QString rateioDesconto,
        rateioAcrescimo;             // vRatDesc, vRatAcr: shares of the subtotal's discount or surcharge
    QString valorLiquido;            // vItem
    QString tributos;                // imposto/vItem12741
    bool issqn = false;              // a service: imposto/ISSQN
    QString deducaoIssqn, baseIssqn; // ISSQN/vDeducISSQN, ISSQN/vBC
};

struct Pagamento {
    QString codigo, valor; // cMP, vMP
};

struct Emitente {
    QString cnpj, ie, im, razaoSocial, fantasia;
    QString logradouro, numero, complemento, bairro, municipio, cep;
};

struct Entrega {
    QString logradouro, numero, complemento, bairro, municipio, uf;
};

struct Cupom {
    bool cancelamento = false;    // a CFeCanc
    QString chave;                // the 44 digits of infCFe/@Id
    QString chaveCancelada;       // CFeCanc: the 44 digits of infCFe/@chCanc
    QString numero, serie;        // ide/nCFe, ide/nserieSAT
    QString data, hora;           // ide/dEmi, ide/hEmi: the emission (of the cancellation, for a CFeCanc)
    QString dataVenda, horaVenda; // CFeCanc: infCFe/dEmi, infCFe/hEmi, the cancelled sale's
    int codigoUF = 0;             // the key's first two digits
    bool teste = false;           // ide/tpAmb 2: emitted by a device in test condition
    QString assinaturaQR;         // ide/assinaturaQRCODE
    Emitente emitente;
    QString consumidor;       // dest/CNPJ or dest/CPF, digits
    QString nomeDestinatario; // dest/xNome
    std::optional<Entrega> entrega;
    QList<Item> itens;
    QString totalBruto, totalDescontos, totalAcrescimos; // ICMSTot/vProd, vDesc, vOutro
    QString descontoSubtotal, acrescimoSubtotal;         // DescAcrEntr/vDescSubtot, vAcresSubtot
    QString total;                                       // total/vCFe
    QString tributos;                                    // total/vCFeLei12741
    QList<Pagamento> pagamentos;
    QString troco;                   // pgto/vTroco
    QStringList observacoesFisco;    // infAdic/obsFisco/xTexto
    QString observacoesContribuinte; // infAdic/infCpl
};

// Reads a returned CF-e or CFeCanc. A document that is not well-formed, that the XML layer refuses, or
// that is not a CF-e or CFeCanc returned by a device gives nothing, and in 'erro' a sentence for the user
// naming what is missing.
std::optional<Cupom> le(const QByteArray &documento, QString *erro = nullptr);

// What the document's QR code holds: key|AAAAMMDDHHMMSS|vCFe|CPF or CNPJ|assinaturaQRCODE. A CFeCanc's
// carries its own key, date, time and signature with the cancelled sale's total and buyer.
QByteArray conteudoQR(const Cupom &c);

// The line under the QR code that tells where to read it, for the state with this IBGE code (from the
// table in data/extrato); empty for a state without one.
QString consultaQR(int codigoUF);

// ---- The receipt -----------------------------------------------------------------------------------

enum class Largura { Mm80, Mm58 };

// The receipt is laid out on the dot grid of a 203 dpi thermal printer, in a monospaced font of 10 x 24
// dots: 20.3 characters and 8.5 lines per inch, inside the 22 and 9 that the receipt's rules allow.
namespace Grade {
constexpr int Dpi = 203;
constexpr int PontosPorColuna = 10;
constexpr int PontosPorLinha = 24;
constexpr int ModuloCodigoBarras = 2; // a Code 128 module, in dots (0.25 mm)
int larguraPapel(Largura l);          // in dots: 640 (80 mm) or 463 (58 mm)
int larguraUtil(Largura l);           // where the printer prints: 576 (72 mm) or 384 (48 mm)
int colunas(Largura l);               // 56 or 38
} // namespace Grade

struct Opcoes {
    Largura largura = Largura::Mm80;
    bool resumido = false; // without the item list and the payments
};

enum class Elemento { Texto, CodigoBarras, QRCode };

struct Linha {
    Elemento tipo = Elemento::Texto;
    QString texto;                           // Texto: the line laid out in the width's columns
    qsizetype negritoDe = 0, negritoAte = 0; // the characters [negritoDe, negritoAte) are bold
    bool italico = false;
    QByteArray dados; // CodigoBarras: the digits (Code 128 set C); QRCode: the content
};

enum class Parte {
    Cabecalho,
    Titulo,
    Teste,
    Consumidor,
    Legenda,
    Itens,
    Totais,
    Pagamento,
    ObservacoesFisco,
    Entrega,
    Contribuinte,
    Cancelado, // a cancellation's block of the cancelled sale
    Rodape,    // SAT No., date, key, barcode, QR code (of the cancellation itself, on a cancellation)
};

struct Bloco {
    Parte parte;
    QList<Linha> linhas;
};

struct Modelo {
    Opcoes opcoes;
    QList<Bloco> blocos;

    const Bloco *bloco(Parte p) const; // null when the receipt has no such block
    // Every line as text, codes as "[Code 128 <digits>]" and "[QR Code <content>]".
    QStringList texto() const;
};

// The receipt of a cupom. For a CFeCanc, 'cancelado' is the cancelled CF-e when at hand (its QR code is
// drawn only then); it must be the sale that the CFeCanc cancels.
Modelo monta(const Cupom &cupom, const Opcoes &opcoes, const Cupom *cancelado = nullptr);

// Both steps from bytes: the document, and for a CFeCanc optionally the cancelled CF-e. Nothing, and in
// 'erro' why, when either cannot be read or the CF-e is not the one cancelled.
std::optional<Modelo> extrato(const QByteArray &documento, const Opcoes &opcoes,
                              const QByteArray &cfeCancelado = {}, QString *erro = nullptr);

} // namespace Extrato
