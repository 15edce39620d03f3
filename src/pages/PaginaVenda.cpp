/*
 * Implements the pages that send a CF-e: the shared frame PaginaDocumentoCFe, the end-to-end test
 * page (4) and the sale page (8). The frame builds the activation code field, the path edit with
 * its buttons and the reply's buttons. The path buttons are enabled only while the path names an
 * existing file. Before each call antesDaChamada disables the reply buttons and records the chosen
 * name. Once the returned document is stored, documentoGuardado records its path and enables the
 * reply buttons again, so they always act on the last stored document. Subclasses fill
 * estado_.DadosCFe in antesDeMostrar.
 */
#include "pages/PaginaVenda.h"

#include "logic/Analise.h"
#include "logic/Arquivos.h"
#include "logic/Cancelamento.h"
#include "logic/Texto.h"
#include "logic/Venda.h"
#include "pages/Dialogos.h"
#include "pages/FormExtrato.h"
#include "pages/UtilArquivos.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QPushButton *botao(const QString &nome, const QString &texto, QWidget *pai, bool habilitado = true) {
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setEnabled(habilitado);
    return b;
}
} // namespace

PaginaDocumentoCFe::PaginaDocumentoCFe(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai,
                                       const Caminho &c)
    : PaginaOperacao(op, estado, pai) {
    const QString p = QString::number(op.pagina);
    // The code sits in row 0, so the subclasses put the path in row 1. Each object name ends with
    // the page number; on page 8, for example, this field is "EdtCodAtiv_8".
    codigo_ = criaEdicao(QStringLiteral("EdtCodAtiv_") + p, QStringLiteral("Código de Ativação:"), 32, 0);
    caminho_ = criaEdicao(c.nome, c.rotulo, 0, c.linha);
    rotuloCaminho_ = qobject_cast<QLabel *>(entradas()->itemAtPosition(c.linha, 0)->widget());
    // The path edit gets no fixed length; this validator limits only typed text to 32 characters,
    // so a longer path chosen in the dialog still fits.
    caminho_->setValidator(new LimiteDigitado(caminho_, 32));
    btnEscolhe_ = botao(QStringLiteral("BtnEscolhe_") + p, QStringLiteral("..."), this);
    btnEscolhe_->setMaximumWidth(32);
    entradas()->addWidget(btnEscolhe_, c.linha, 2);
    auto *lado = new QHBoxLayout;
    // Both start disabled; EdtCaminhoChange enables them once the path names an existing file.
    btnBrowser_ = botao(c.nomeBrowser, QStringLiteral("Abrir no Browser"), this, false);
    btnValidar_ = botao(c.nomeValidar, QStringLiteral("Validar xml"), this, false);
    lado->addWidget(btnBrowser_);
    lado->addWidget(btnValidar_);
    lado->addStretch(1);
    // The button row goes under the path and spans the edit's column and the "..." column.
    entradas()->addLayout(lado, c.linha + 1, 1, 1, 2);
    // The reply buttons stay disabled until documentoGuardado reports a stored document.
    btnNaveg_ = botao(QStringLiteral("BtnNaveg_") + p, QStringLiteral("Abrir no Browser"), this, false);
    botoesResposta()->addWidget(btnNaveg_);
    btnExtrato_ = botao(QStringLiteral("BtnExtrato_") + p, QStringLiteral("Extrato"), this, false);
    botoesResposta()->addWidget(btnExtrato_);
    botoesResposta()->addStretch(1);
    connect(btnEscolhe_, &QPushButton::clicked, this, &PaginaDocumentoCFe::BtnEscolheClick);
    // textChanged also fires on setText, so a path picked through "..." updates the buttons too.
    connect(caminho_, &QLineEdit::textChanged, this, &PaginaDocumentoCFe::EdtCaminhoChange);
    connect(btnValidar_, &QPushButton::clicked, this, &PaginaDocumentoCFe::BtnValidarClick);
    connect(btnExtrato_, &QPushButton::clicked, this, &PaginaDocumentoCFe::BtnExtratoClick);
}

void PaginaDocumentoCFe::BtnValidarClick() {
    validaXml(caminho_->text(), validaComoCFe());
}

void PaginaDocumentoCFe::BtnEscolheClick() {
    escolheXml(janela().OpenDialog1(), caminho_);
}

void PaginaDocumentoCFe::EdtCaminhoChange() {
    const bool existe = Arquivos::existe(caminho_->text());
    btnBrowser_->setEnabled(existe);
    btnValidar_->setEnabled(existe);
}

Entradas::Comando PaginaDocumentoCFe::comando() const {
    return Entradas::documento(codigo_->text(), estado_.DadosCFe);
}

QStringList PaginaDocumentoCFe::analisa() const {
    return Analise::soCodigo(codigo_->text());
}

void PaginaDocumentoCFe::antesDaChamada() {
    // The reply's buttons act on the kept document: both wait for the next one.
    btnNaveg_->setEnabled(false);
    btnExtrato_->setEnabled(false);
    // The name is taken now, so editing the path while the call runs does not change the name
    // under which the result is stored.
    nomeNaChamada_ = nomeEscolhido();
}

QString PaginaDocumentoCFe::ondeFicou(Arquivos::Saida s, const QString &nome) const {
    return Arquivos::ondeFicou(s, nome, janela().pastaDados(), janela().pastaPrograma());
}

QString PaginaDocumentoCFe::nomeEscolhido() const {
    return Arquivos::nomeParte(Texto::aparado(caminho_->text()));
}

void PaginaDocumentoCFe::documentoGuardado(const Decodificacao::Documento &d, const QString &arquivo) {
    nomeSalvo_ = d.nome;
    salvo_ = arquivo;
    btnNaveg_->setEnabled(true);
    btnExtrato_->setEnabled(true);
}

void PaginaDocumentoCFe::BtnExtratoClick() {
    FormExtrato *f = FormExtrato::daJanela(this);
    // When the preview cannot open the stored file, the window stays hidden.
    if (!f->abre(arquivoSalvo(), cfeCancelado()))
        return;
    f->show();
    f->raise();
    f->activateWindow();
}

void PaginaDocumentoCFe::abreEscolhido() {
    if (Arquivos::existe(Texto::aparado(caminho_->text())))
        OpenURL(caminho_->text());
}

// Page 4

PaginaTesteFimAFim::PaginaTesteFimAFim(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai)
    : PaginaDocumentoCFe(op, estado, pai,
                         {QStringLiteral("EdtCFeTeste"), QStringLiteral("CFe a Transmitir:"), 1,
                          QStringLiteral("BtnBrowser"), QStringLiteral("BtnValidar")}) {
    // On page 4 both browser buttons open the stored returned test file, not the chosen input.
    connect(btnBrowser_, &QPushButton::clicked, this, &PaginaTesteFimAFim::BtnBrowserClick);
    connect(btnNaveg_, &QPushButton::clicked, this, &PaginaTesteFimAFim::BtnBrowserClick);
}

void PaginaTesteFimAFim::preparaAbertura() {
    // The default test CF-e is in place as soon as the page opens, before the base class prepares
    // it.
    estado_.DadosCFe = Venda::cfeTestePadrao();
    PaginaDocumentoCFe::preparaAbertura();
}

bool PaginaTesteFimAFim::antesDeMostrar() {
    // When no file exists at the path, a message says the default is used and DadosCFe is reset to
    // it; the call always goes on (true).
    if (Arquivos::existe(caminho_->text())) {
        estado_.DadosCFe = LeArquivo(this, caminho_->text());
    } else {
        Dialogos::atual().mensagem(this, QStringLiteral("Usando XML FimAFim Padrão"));
        estado_.DadosCFe = Venda::cfeTestePadrao();
    }
    return true;
}

void PaginaTesteFimAFim::BtnBrowserClick() {
    // The returned test CF-e, not the chosen input file.
    abreSeExiste(Arquivos::caminhoSaida(janela().pastaDados(), Arquivos::Saida::Retorno,
                                        QLatin1String(Decodificacao::NomeFimAFim)));
}

// Page 8

PaginaEnviarDadosVenda::PaginaEnviarDadosVenda(const Catalogo::Operacao &op, EstadoConsole &estado,
                                               QWidget *pai)
    : PaginaDocumentoCFe(op, estado, pai,
                         {QStringLiteral("EdtCFe"), QStringLiteral("CFe a Transmitir:"), 1,
                          QStringLiteral("BtnBrowser_8"), QStringLiteral("BtnValida_8")}) {
    btnGeraXmlCanc_ =
        botao(QStringLiteral("BtnGeraXmlCanc_8"), QStringLiteral("Gerar XML para Cancelamento"), this, false);
    // Index 1 puts it between the reply's "Abrir no Browser" and "Extrato".
    botoesResposta()->insertWidget(1, btnGeraXmlCanc_);
    connect(btnBrowser_, &QPushButton::clicked, this, &PaginaEnviarDadosVenda::BtnBrowser_8Click);
    connect(btnNaveg_, &QPushButton::clicked, this, &PaginaEnviarDadosVenda::BtnNaveg_8Click);
    connect(btnGeraXmlCanc_, &QPushButton::clicked, this, &PaginaEnviarDadosVenda::BtnGeraXmlCanc_8Click);
}

QStringList PaginaEnviarDadosVenda::analisa() const {
    return Analise::enviarDadosVenda(codigo_->text(), caminho_->text());
}

bool PaginaEnviarDadosVenda::antesDeMostrar() {
    // A path naming no file leaves DadosCFe empty, and the call still goes on (true).
    estado_.DadosCFe = Arquivos::existe(caminho_->text()) ? LeArquivo(this, caminho_->text()) : QByteArray();
    return true;
}

void PaginaEnviarDadosVenda::antesDaChamada() {
    // The base disables the shared reply buttons; the cancellation button waits for the next
    // stored sale as well.
    PaginaDocumentoCFe::antesDaChamada();
    btnGeraXmlCanc_->setEnabled(false);
}

void PaginaEnviarDadosVenda::documentoGuardado(const Decodificacao::Documento &d, const QString &arquivo) {
    PaginaDocumentoCFe::documentoGuardado(d, arquivo);
    btnGeraXmlCanc_->setEnabled(true);
}

void PaginaEnviarDadosVenda::BtnBrowser_8Click() {
    abreEscolhido();
}

void PaginaEnviarDadosVenda::BtnNaveg_8Click() {
    abreSeExiste(arquivoSalvo());
}

void PaginaEnviarDadosVenda::BtnGeraXmlCanc_8Click() {
    // The CF-e kept by the last successful sale, whatever the path edit holds now; the customer group only
    // at layout "0.06".
    QString erro;
    // When reading fails, erro holds the message that is shown and nothing is written.
    const auto valores = Cancelamento::leCFeEmitido(arquivoSalvo(), erro);
    if (!valores) {
        Dialogos::atual().mensagem(this, erro);
        return;
    }
    // The second argument is true only at layout V006.
    const QByteArray doc = Cancelamento::MontaCFeCanc(*valores, janela().layoutCFe() == LayoutCFe::V006);
    const auto saida = Arquivos::Saida::ParaCancelar;
    // The file is stored under ParaCancelar, named after the stored sale. When writing fails,
    // gravaOuAvisa has already shown the error.
    if (!gravaOuAvisa(this, Arquivos::caminhoSaida(janela().pastaDados(), saida, nomeSalvo_),
                      Cancelamento::arquivoCFeCanc(doc)))
        return;
    Dialogos::atual().mensagem(this,
                               QStringLiteral("XML para cancelamento gerado") + ondeFicou(saida, nomeSalvo_));
}
