/*
 * Drives the cancel-last-sale page in two modes chosen by CheckCFe. With the box off, the path
 * names a ready CFeCanc, which is sent as it is. With it on, the path names the emitted CF-e;
 * BtnGeraCanc_9 builds a CFeCanc file from it, and that file is then sent. Both modes leave their
 * results in the shared EstadoConsole: ChaveCanc holds the key and DadosCFe the bytes comando
 * sends. After the call, the emitted CF-e is kept with the returned document.
 */
#include "pages/PaginaCancelamento.h"

#include "logic/Analise.h"
#include "logic/Arquivos.h"
#include "logic/Cancelamento.h"
#include "logic/Texto.h"
#include "pages/Dialogos.h"
#include "pages/UtilArquivos.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

PaginaCancelarUltimaVenda::PaginaCancelarUltimaVenda(const Catalogo::Operacao &op, EstadoConsole &estado,
                                                     QWidget *pai)
    : PaginaDocumentoCFe(op, estado, pai,
                         {QStringLiteral("EdtXml_9"), QStringLiteral("XML do CFeCanc.:"), 2,
                          QStringLiteral("BtnBrowser_9"), QStringLiteral("BtnValida_9")}) {
    checkCFe_ = new QCheckBox(QStringLiteral("Cancelamento usando XML do CFe emitido"), this);
    checkCFe_->setObjectName(QStringLiteral("CheckCFe"));
    entradas()->addWidget(checkCFe_, 1, 1, 1, 2);
    auto *gera = new QHBoxLayout;
    btnGeraCanc_ = new QPushButton(QStringLiteral("Gerar CFeCanc."), this);
    btnGeraCanc_->setObjectName(QStringLiteral("BtnGeraCanc_9"));
    // Generation and its browser button stay off until EdtCaminhoChange finds an existing file in
    // the emitted-CF-e mode.
    btnGeraCanc_->setEnabled(false);
    lblchCanc_ = new QLabel(this);
    lblchCanc_->setObjectName(QStringLiteral("LblchCanc"));
    lblchCanc_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The key label is shown only after a generation that yields a non-empty key.
    lblchCanc_->hide();
    btnBrowserCanc_ = new QPushButton(QStringLiteral("Abrir CFeCanc. no Browser"), this);
    btnBrowserCanc_->setObjectName(QStringLiteral("BtnBrowserCanc_9"));
    btnBrowserCanc_->setEnabled(false);
    gera->addWidget(btnGeraCanc_);
    gera->addWidget(btnBrowserCanc_);
    gera->addStretch(1);
    // Row 4 holds the generate and open buttons and row 5 the key label, both across columns 1 and
    // 2.
    entradas()->addLayout(gera, 4, 1, 1, 2);
    entradas()->addWidget(lblchCanc_, 5, 1, 1, 2);
    connect(checkCFe_, &QCheckBox::toggled, this, &PaginaCancelarUltimaVenda::CheckCFeClick);
    connect(btnGeraCanc_, &QPushButton::clicked, this, &PaginaCancelarUltimaVenda::BtnGeraCanc_9Click);
    connect(btnBrowser_, &QPushButton::clicked, this, &PaginaCancelarUltimaVenda::BtnBrowser_9Click);
    connect(btnBrowserCanc_, &QPushButton::clicked, this, &PaginaCancelarUltimaVenda::BtnBrowserCanc_9Click);
    connect(btnNaveg_, &QPushButton::clicked, this, &PaginaCancelarUltimaVenda::BtnNaveg_9Click);
}

QString PaginaCancelarUltimaVenda::arquivoGerado() const {
    return Arquivos::caminhoSaida(janela().pastaDados(), Arquivos::Saida::CFeCancGerado, nomeEscolhido());
}

// Switching mode changes what the path means. So the path is cleared and the previous key label is
// hidden.
void PaginaCancelarUltimaVenda::CheckCFeClick() {
    rotuloCaminho()->setText(checkCFe_->isChecked() ? QStringLiteral("CFe Emitido:")
                                                    : QStringLiteral("XML de Cancelam.:"));
    caminho_->clear();
    lblchCanc_->hide();
}

void PaginaCancelarUltimaVenda::EdtCaminhoChange() {
    // A path that names no file turns off all four buttons.
    if (!Arquivos::existe(caminho_->text())) {
        for (QPushButton *b : {btnValidar_, btnBrowser_, btnGeraCanc_, btnBrowserCanc_})
            b->setEnabled(false);
        return;
    }
    btnValidar_->setEnabled(true);
    btnBrowser_->setEnabled(true);
    if (checkCFe_->isChecked()) {
        // A CFeCanc generated earlier for a file of this name belongs to the key found then.
        QFile::remove(arquivoGerado());
        // Any earlier generated file was just removed, so its browser button waits for a new
        // generation.
        btnGeraCanc_->setEnabled(true);
        btnBrowserCanc_->setEnabled(false);
    } else {
        btnGeraCanc_->setEnabled(false);
        btnBrowserCanc_->setEnabled(false);
        lblchCanc_->hide();
    }
}

void PaginaCancelarUltimaVenda::BtnGeraCanc_9Click() {
    // A source that cannot be read says so, and changes nothing: no CFeCanc of empty values, and the key
    // of the next call stays as it was.
    QString erro;
    const auto valores = Cancelamento::leCFeEmitido(Texto::aparado(caminho_->text()), erro);
    if (!valores) {
        Dialogos::atual().mensagem(this, erro);
        return;
    }
    // The key and DadosCFe are updated before the write, so they keep the new values even when
    // gravaOuAvisa fails.
    estado_.ChaveCanc = valores->chave;
    const QByteArray doc = Cancelamento::MontaCFeCanc(*valores, true);
    estado_.DadosCFe = doc;
    btnBrowserCanc_->setEnabled(false);
    // On a failed write, the browser button stays off and the label is left unchanged.
    if (!gravaOuAvisa(this, arquivoGerado(), Cancelamento::arquivoCFeCanc(doc)))
        return;
    Dialogos::atual().mensagem(this, QStringLiteral("CFeCanc gerado") +
                                         ondeFicou(Arquivos::Saida::CFeCancGerado, nomeEscolhido()));
    btnBrowserCanc_->setEnabled(true);
    // An empty key leaves the label hidden.
    lblchCanc_->setText(Texto::paraExibicao(estado_.ChaveCanc));
    lblchCanc_->setVisible(!estado_.ChaveCanc.isEmpty());
}

// Returning true lets the preview go on; returning false stops it after the red notice. With no
// file at the path, DadosCFe is emptied, and analisa sees that emptiness.
bool PaginaCancelarUltimaVenda::antesDeMostrar() {
    const QString caminho = caminho_->text();
    if (!Arquivos::existe(caminho)) {
        estado_.DadosCFe.clear();
        return true;
    }
    if (checkCFe_->isChecked()) {
        if (!Arquivos::existe(arquivoGerado())) {
            // Nothing to send yet: said in red; no session number, "Executar" left as it was.
            QPlainTextEdit *m = MemoComando();
            m->clear();
            QTextCharFormat vermelho;
            vermelho.setForeground(QColor(255, 0, 0));
            m->setCurrentCharFormat(vermelho);
            m->appendPlainText(QStringLiteral("Arquivo de CFeCanc ainda não foi gerado"));
            abreNoInicio(m);
            estado_.DadosCFe.clear();
            return false;
        }
        // In this mode the bytes sent are the generated CFeCanc read back from disk, not the file
        // the path names.
        estado_.DadosCFe = LeArquivo(this, arquivoGerado());
    } else {
        // A CFeCanc without chCanc leaves the key of the previous document in use.
        if (const auto chave = Cancelamento::chaveDoCFeCanc(caminho))
            estado_.ChaveCanc = *chave;
        estado_.DadosCFe = LeArquivo(this, caminho);
    }
    return true;
}

Entradas::Comando PaginaCancelarUltimaVenda::comando() const {
    // Sends the key and the document that antesDeMostrar or generation last left in the shared
    // state.
    return Entradas::cancelamento(codigo_->text(), estado_.ChaveCanc, estado_.DadosCFe);
}

QStringList PaginaCancelarUltimaVenda::analisa() const {
    return Analise::cancelarUltimaVenda(codigo_->text(), checkCFe_->isChecked(), caminho_->text(),
                                        janela().pastaDados(), estado_.DadosCFe.isEmpty());
}

void PaginaCancelarUltimaVenda::documentoGuardado(const Decodificacao::Documento &d, const QString &arquivo) {
    PaginaDocumentoCFe::documentoGuardado(d, arquivo);
    // The path still names the CF-e the CFeCanc was generated from: the call was made from it.
    QString erro;
    // If the file cannot be read, value_or leaves an empty array. In the ready-CFeCanc mode there
    // is no CF-e to keep.
    cfeCancelado_ = checkCFe_->isChecked()
                        ? Arquivos::le(Texto::aparado(caminho_->text()), erro).value_or(QByteArray())
                        : QByteArray();
}

bool PaginaCancelarUltimaVenda::validaComoCFe() const {
    // The emitted CF-e in that mode; a ready CFeCanc otherwise.
    return checkCFe_->isChecked();
}

void PaginaCancelarUltimaVenda::BtnBrowser_9Click() {
    abreEscolhido();
}

void PaginaCancelarUltimaVenda::BtnBrowserCanc_9Click() {
    // Opens the CFeCanc generated for the chosen name, if it exists.
    abreSeExiste(arquivoGerado());
}

void PaginaCancelarUltimaVenda::BtnNaveg_9Click() {
    // Opens the saved return document, if it exists.
    abreSeExiste(arquivoSalvo());
}
