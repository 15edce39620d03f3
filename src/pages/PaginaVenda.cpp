#include "pages/PaginaVenda.h"

#include "logic/Analise.h"
#include "logic/Arquivos.h"
#include "logic/Cancelamento.h"
#include "logic/DocumentosRetornados.h"
#include "logic/Texto.h"
#include "logic/Venda.h"
#include "pages/Dialogos.h"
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
    codigo_ = criaEdicao(QStringLiteral("EdtCodAtiv_") + p, QStringLiteral("Código de Ativação:"), 32, 0);
    caminho_ = criaEdicao(c.nome, c.rotulo, 0, c.linha);
    rotuloCaminho_ = qobject_cast<QLabel *>(entradas()->itemAtPosition(c.linha, 0)->widget());
    caminho_->setValidator(new LimiteDigitado(caminho_, 32));
    btnEscolhe_ = botao(QStringLiteral("BtnEscolhe_") + p, QStringLiteral("..."), this);
    btnEscolhe_->setMaximumWidth(32);
    entradas()->addWidget(btnEscolhe_, c.linha, 2);
    auto *lado = new QHBoxLayout;
    btnBrowser_ = botao(c.nomeBrowser, QStringLiteral("Abrir no Browser"), this, false);
    btnValidar_ = botao(c.nomeValidar, QStringLiteral("Validar xml"), this, false);
    lado->addWidget(btnBrowser_);
    lado->addWidget(btnValidar_);
    lado->addStretch(1);
    entradas()->addLayout(lado, c.linha + 1, 1, 1, 2);
    btnNaveg_ = botao(QStringLiteral("BtnNaveg_") + p, QStringLiteral("Abrir no Browser"), this, false);
    botoesResposta()->addWidget(btnNaveg_);
    botoesResposta()->addStretch(1);
    connect(btnEscolhe_, &QPushButton::clicked, this, &PaginaDocumentoCFe::BtnEscolheClick);
    connect(caminho_, &QLineEdit::textChanged, this, &PaginaDocumentoCFe::EdtCaminhoChange);
    connect(btnValidar_, &QPushButton::clicked, this, &PaginaDocumentoCFe::BtnValidarClick);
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

QStringList PaginaDocumentoCFe::valoresComando() const {
    return {Texto::aparado(codigo_->text()), documentoExibido()};
}

QString PaginaDocumentoCFe::documentoExibido() const {
    // A file read line by line ends its lines with LF CR: one break on screen, not two.
    return Texto::aparado(Texto::paraExibicao(estado_.DadosCFe))
        .replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
}

QStringList PaginaDocumentoCFe::analisa() const {
    return Analise::soCodigo(codigo_->text());
}

std::vector<Argumento> PaginaDocumentoCFe::argumentosChamada() const {
    return {Argumento::Txt(Texto::paraBytes(Texto::aparado(codigo_->text()))),
            Argumento::Txt(estado_.DadosCFe)};
}

void PaginaDocumentoCFe::antesDaChamada() {
    btnNaveg_->setEnabled(false);
    nomeNaChamada_ = nomeEscolhido();
}

QString PaginaDocumentoCFe::nomeEscolhido() const {
    return Arquivos::nomeParte(Texto::aparado(caminho_->text()));
}

QString PaginaDocumentoCFe::documentoDaChamada() const {
    return DocumentosRetornados::daOperacao(QLatin1String(op_.nome))->nome(nomeNaChamada_);
}

bool PaginaDocumentoCFe::apresenta() {
    const DocumentosRetornados::Guarda &g = *DocumentosRetornados::daOperacao(QLatin1String(op_.nome));
    const Respostas::DocumentoRetornado r = g.decodifica(estado_.RetornoMFE);
    const QString nome = documentoDaChamada();
    if (!r.sucesso)
        return false;
    janela().CursorDefault();
    if (r.mensagem)
        Dialogos::atual().mensagem(this, *r.mensagem);
    for (const QString &l : r.linhas)
        adicionaResposta(l);
    const QString arquivo = Arquivos::caminhoSaida(janela().pastaDados(), g.saida, nome);
    if (!r.completo || !gravaOuAvisa(this, arquivo, r.documento))
        return false;
    registraArquivo(arquivo);
    nomeSalvo_ = nome;
    salvo_ = arquivo;
    Dialogos::atual().mensagem(this, g.salvo(nome));
    btnNaveg_->setEnabled(true);
    return true;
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
    connect(btnBrowser_, &QPushButton::clicked, this, &PaginaTesteFimAFim::BtnBrowserClick);
    connect(btnNaveg_, &QPushButton::clicked, this, &PaginaTesteFimAFim::BtnBrowserClick);
}

void PaginaTesteFimAFim::preparaAbertura() {
    estado_.DadosCFe = Venda::cfeTestePadrao();
    PaginaDocumentoCFe::preparaAbertura();
}

bool PaginaTesteFimAFim::antesDeMostrar() {
    if (Arquivos::existe(caminho_->text())) {
        estado_.DadosCFe = LeArquivo(this, caminho_->text());
    } else {
        Dialogos::atual().mensagem(this, QStringLiteral("Usando XML FimAFim Padrão"));
        estado_.DadosCFe = Venda::cfeTestePadrao();
    }
    return true;
}

void PaginaTesteFimAFim::decodificaResposta() {
    apresenta();
}

void PaginaTesteFimAFim::BtnBrowserClick() {
    // The returned test CF-e (always kept under one name), not the chosen input file.
    abreSeExiste(Arquivos::caminhoSaida(janela().pastaDados(), Arquivos::Saida::Retorno, documentoDaChamada()));
}

// Page 8

PaginaEnviarDadosVenda::PaginaEnviarDadosVenda(const Catalogo::Operacao &op, EstadoConsole &estado,
                                               QWidget *pai)
    : PaginaDocumentoCFe(op, estado, pai,
                         {QStringLiteral("EdtCFe"), QStringLiteral("CFe a Transmitir:"), 1,
                          QStringLiteral("BtnBrowser_8"), QStringLiteral("BtnValida_8")}) {
    btnGeraXmlCanc_ =
        botao(QStringLiteral("BtnGeraXmlCanc_8"), QStringLiteral("Gerar XML para Cancelamento"), this, false);
    botoesResposta()->insertWidget(1, btnGeraXmlCanc_);
    connect(btnBrowser_, &QPushButton::clicked, this, &PaginaEnviarDadosVenda::BtnBrowser_8Click);
    connect(btnNaveg_, &QPushButton::clicked, this, &PaginaEnviarDadosVenda::BtnNaveg_8Click);
    connect(btnGeraXmlCanc_, &QPushButton::clicked, this, &PaginaEnviarDadosVenda::BtnGeraXmlCanc_8Click);
}

QStringList PaginaEnviarDadosVenda::analisa() const {
    return Analise::enviarDadosVenda(codigo_->text(), caminho_->text());
}

bool PaginaEnviarDadosVenda::antesDeMostrar() {
    estado_.DadosCFe = Arquivos::existe(caminho_->text()) ? LeArquivo(this, caminho_->text()) : QByteArray();
    return true;
}

void PaginaEnviarDadosVenda::antesDaChamada() {
    PaginaDocumentoCFe::antesDaChamada();
    btnGeraXmlCanc_->setEnabled(false);
}

void PaginaEnviarDadosVenda::decodificaResposta() {
    if (apresenta())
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
    const auto valores = Cancelamento::leCFeEmitido(arquivoSalvo(), erro);
    if (!valores) {
        Dialogos::atual().mensagem(this, erro);
        return;
    }
    const QByteArray doc = Cancelamento::MontaCFeCanc(*valores, janela().layoutCFe() == LayoutCFe::V006);
    const auto saida = Arquivos::Saida::ParaCancelar;
    if (!gravaOuAvisa(this, Arquivos::caminhoSaida(janela().pastaDados(), saida, nomeSalvo_), doc + "\r\n"))
        return;
    Dialogos::atual().mensagem(
        this, QStringLiteral("XML para cancelamento gerado na pasta Para_Cancelar com nome: ") +
                  Arquivos::nomeSaida(saida, nomeSalvo_));
}
