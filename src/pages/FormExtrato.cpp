/*
 * Builds and shows a receipt preview window. A document's bytes go through Extrato::extrato, with
 * the paper width and "Resumido" options, into a model. A Renderizador::Diagramacao lays that
 * model out once. PreviaExtrato paints the layout on screen and BtnImprimirClick paints it onto
 * printer pages, while BtnSalvarPdfClick hands the model to Renderizador::salvaPdf. mostra and
 * abre load a new document, and refaz rebuilds the current one with new options. The form owns the
 * layout and the preview only points at it, so monta replaces them in a set order.
 */
#include "pages/FormExtrato.h"

#include "logic/Arquivos.h"
#include "pages/Dialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

// ---- PreviaExtrato --------------------------------------------------------------------------------------

PreviaExtrato::PreviaExtrato(QWidget *pai) : QWidget(pai) {
    setObjectName(QStringLiteral("PreviaExtrato"));
    setAutoFillBackground(false);
}

// Screen pixels per grid dot: the logical dpi divided by Extrato::Grade::Dpi. When the two are
// equal the factor is 1 and one dot is one pixel.
double PreviaExtrato::escala() const {
    return double(logicalDpiY()) / Extrato::Grade::Dpi;
}

// Keeps the pointer without owning it, so the caller must keep the layout alive while it is shown.
// The fixed size is what makes the scroll area scroll. A null layout gives an invalid hint, which
// shrinks the widget to 0x0.
void PreviaExtrato::mostra(const Renderizador::Diagramacao *d) {
    diagramacao_ = d;
    const QSize s = sizeHint();
    setFixedSize(s.isValid() ? s : QSize(0, 0));
    update();
}

// The layout's size in dots times escala, rounded up so a last partial pixel is kept. It is an
// invalid QSize when nothing is shown.
QSize PreviaExtrato::sizeHint() const {
    if (!diagramacao_)
        return {};
    return QSize(int(std::ceil(diagramacao_->largura() * escala())),
                 int(std::ceil(diagramacao_->altura() * escala())));
}

void PreviaExtrato::paintEvent(QPaintEvent *e) {
    if (!diagramacao_)
        return;
    // Only the lines the exposed part crosses: a receipt of hundreds of items is metres long.
    const double k = escala();
    // Turns the exposed pixel rows into dot rows, flooring the top and ceiling the bottom so
    // partly exposed lines are drawn. With k = 2 and rows 10..19 exposed, the band is 5..10.
    const Renderizador::Faixa faixa{int(std::floor(e->rect().top() / k)),
                                    int(std::ceil((e->rect().bottom() + 1) / k))};
    QPainter p(this);
    // Moves the origin to the band's top in pixels, so what desenha draws from the band's own top
    // lands in place. The print loop below draws each page with no such shift.
    p.translate(0, faixa.inicio * k);
    diagramacao_->desenha(p, faixa);
}

// ---- FormExtrato ----------------------------------------------------------------------------------------

FormExtrato::FormExtrato(QWidget *pai) : QWidget(pai, Qt::Window) {
    setObjectName(QStringLiteral("FormExtrato"));
    setWindowTitle(QStringLiteral("Extrato"));
    auto *lay = new QVBoxLayout(this);
    auto *barra = new QHBoxLayout;
    auto *lblLargura = new QLabel(QStringLiteral("Papel:"), this);
    cboLargura_ = new QComboBox(this);
    cboLargura_->setObjectName(QStringLiteral("CboLarguraExtrato"));
    cboLargura_->addItem(QStringLiteral("80 mm"));
    cboLargura_->addItem(QStringLiteral("58 mm"));
    lblLargura->setBuddy(cboLargura_);
    chkResumido_ = new QCheckBox(QStringLiteral("Resumido"), this);
    chkResumido_->setObjectName(QStringLiteral("ChkResumido"));
    btnAbrir_ = new QPushButton(QStringLiteral("Abrir..."), this);
    btnAbrir_->setObjectName(QStringLiteral("BtnAbrirExtrato"));
    btnCFeCancelado_ = new QPushButton(QStringLiteral("CF-e Cancelado..."), this);
    btnCFeCancelado_->setObjectName(QStringLiteral("BtnCFeCancelado"));
    btnCFeCancelado_->setToolTip(QStringLiteral("O CF-e de venda que este cancelamento cancela"));
    btnSalvarPdf_ = new QPushButton(QStringLiteral("Salvar PDF"), this);
    btnSalvarPdf_->setObjectName(QStringLiteral("BtnSalvarPdf"));
    btnImprimir_ = new QPushButton(QStringLiteral("Imprimir"), this);
    btnImprimir_->setObjectName(QStringLiteral("BtnImprimir"));
    for (QWidget *w : std::initializer_list<QWidget *>{lblLargura, cboLargura_, chkResumido_, btnAbrir_,
                                                       btnCFeCancelado_, btnSalvarPdf_, btnImprimir_})
        barra->addWidget(w);
    barra->addStretch(1);
    lay->addLayout(barra);
    lblAvisos_ = new QLabel(this);
    lblAvisos_->setObjectName(QStringLiteral("LblAvisosExtrato"));
    lblAvisos_->setWordWrap(true);
    lblAvisos_->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));
    lblAvisos_->hide();
    lay->addWidget(lblAvisos_);
    rolagem_ = new QScrollArea(this);
    rolagem_->setObjectName(QStringLiteral("RolagemExtrato"));
    rolagem_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    rolagem_->setBackgroundRole(QPalette::Dark);
    // Made without a parent; setWidget hands it to the scroll area, which then owns it.
    previa_ = new PreviaExtrato;
    rolagem_->setWidget(previa_);
    lay->addWidget(rolagem_, 1);
    resize(440, 640);

    // These stay off until mostra succeeds; btnCFeCancelado_ is turned on only for a cancellation.
    for (QPushButton *b : {btnCFeCancelado_, btnSalvarPdf_, btnImprimir_})
        b->setEnabled(false);
    // A new width or a change of "Resumido" lays the same document out again.
    connect(cboLargura_, &QComboBox::currentIndexChanged, this, &FormExtrato::refaz);
    connect(chkResumido_, &QCheckBox::toggled, this, &FormExtrato::refaz);
    connect(btnAbrir_, &QPushButton::clicked, this, &FormExtrato::BtnAbrirExtratoClick);
    connect(btnCFeCancelado_, &QPushButton::clicked, this, &FormExtrato::BtnCFeCanceladoClick);
    connect(btnSalvarPdf_, &QPushButton::clicked, this, &FormExtrato::BtnSalvarPdfClick);
    connect(btnImprimir_, &QPushButton::clicked, this, &FormExtrato::BtnImprimirClick);
}

FormExtrato::~FormExtrato() = default;

// Reuses the form that is a direct child of pai's top-level window, so each window has at most
// one. With a null pai, every call makes a new parentless form.
FormExtrato *FormExtrato::daJanela(QWidget *pai) {
    QWidget *janela = pai ? pai->window() : nullptr;
    if (janela)
        if (auto *f =
                janela->findChild<FormExtrato *>(QStringLiteral("FormExtrato"), Qt::FindDirectChildrenOnly))
            return f;
    return new FormExtrato(janela);
}

Extrato::Opcoes FormExtrato::opcoes() const {
    // Index 1 is "58 mm"; any other index, -1 included, gives 80 mm.
    return {cboLargura_->currentIndex() == 1 ? Extrato::Largura::Mm58 : Extrato::Largura::Mm80,
            chkResumido_->isChecked()};
}

bool FormExtrato::monta(const QByteArray &documento, const QByteArray &cancelado, QString *erro) {
    auto m = Extrato::extrato(documento, opcoes(), cancelado, erro);
    // On failure nothing is replaced: the model, the layout and the preview keep what they had.
    if (!m)
        return false;
    // The old drawing goes only once the new one exists: the preview never points at a freed one.
    auto d = std::make_unique<Renderizador::Diagramacao>(*m);
    previa_->mostra(d.get());
    diagramacao_ = std::move(d);
    modelo_ = std::move(m);
    // The layout's warnings replace the label's text, and the label hides when there are none.
    const QStringList avisos = diagramacao_->avisos();
    lblAvisos_->setText(avisos.join(QLatin1Char('\n')));
    lblAvisos_->setVisible(!avisos.isEmpty());
    return true;
}

bool FormExtrato::mostra(const QByteArray &documento, const QString &origem, const QByteArray &cfeCancelado) {
    QString erro;
    QByteArray cancelado = cfeCancelado;
    bool ok = monta(documento, cancelado, &erro);
    QString aviso;
    // Only when a cancelled sale was given and the first attempt failed is a second try made,
    // without it.
    if (!ok && !cancelado.isEmpty()) {
        // A sale that is not the one cancelled: the cancellation alone, and why.
        aviso = erro;
        cancelado.clear();
        ok = monta(documento, cancelado, &erro);
    }
    // If even the plain document fails, the message is shown and the fields below keep their old
    // values.
    if (!ok) {
        Dialogos::atual().mensagem(this, erro);
        return false;
    }
    // The reason the sale was dropped goes above the layout's own warnings.
    if (!aviso.isEmpty()) {
        lblAvisos_->setText(lblAvisos_->text().isEmpty() ? aviso
                                                         : aviso + QLatin1Char('\n') + lblAvisos_->text());
        lblAvisos_->show();
    }
    // Saved only after success, so refaz rebuilds exactly what is shown. After the fallback,
    // cancelado_ is empty.
    documento_ = documento;
    cancelado_ = cancelado;
    origem_ = origem;
    // A model with a Cancelado block is a cancellation; only then can a cancelled sale be added.
    ehCancelamento_ = modelo_->bloco(Extrato::Parte::Cancelado) != nullptr;
    setWindowTitle(origem.isEmpty() ? QStringLiteral("Extrato")
                                    : QStringLiteral("Extrato - ") + QFileInfo(origem).fileName());
    btnCFeCancelado_->setEnabled(ehCancelamento_);
    btnSalvarPdf_->setEnabled(true);
    btnImprimir_->setEnabled(true);
    return true;
}

std::optional<QByteArray> FormExtrato::le(const QString &arquivo) {
    QString erro;
    // On failure the message is shown and nullopt is returned, so callers only stop.
    auto dados = Arquivos::le(arquivo, erro);
    if (!dados)
        Dialogos::atual().mensagem(this, erro);
    return dados;
}

bool FormExtrato::abre(const QString &arquivo, const QByteArray &cfeCancelado) {
    const auto dados = le(arquivo);
    return dados && mostra(*dados, arquivo, cfeCancelado);
}

void FormExtrato::refaz() {
    // Nothing has been shown yet, so there is nothing to lay out again.
    if (documento_.isEmpty())
        return;
    QString erro;
    // If the new options give no receipt, the message shows and the old drawing stays.
    if (!monta(documento_, cancelado_, &erro))
        Dialogos::atual().mensagem(this, erro);
}

namespace {
// The shared way of picking a file: an XML to open, or where a PDF goes.
QString escolhe(QWidget *pai, const QString &titulo, const QString &filtro, const QString &sugestao,
                bool salvar) {
    QFileDialog d(pai, titulo);
    d.setObjectName(salvar ? QStringLiteral("SaveDialogExtrato") : QStringLiteral("OpenDialogExtrato"));
    d.setNameFilter(filtro);
    d.setAcceptMode(salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(salvar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (salvar)
        d.setDefaultSuffix(QStringLiteral("pdf"));
    if (!sugestao.isEmpty())
        d.selectFile(sugestao);
    // Callers take an empty path as the user having cancelled.
    return Dialogos::atual().escolheArquivo(&d);
}

const QString FiltroXml = QStringLiteral("Arquivos XML (*.xml)");
} // namespace

void FormExtrato::BtnAbrirExtratoClick() {
    const QString arquivo = escolhe(this, QStringLiteral("Abrir CF-e ou CFeCanc"), FiltroXml, {}, false);
    if (!arquivo.isEmpty())
        abre(arquivo);
}

void FormExtrato::BtnCFeCanceladoClick() {
    const QString arquivo = escolhe(this, QStringLiteral("Abrir o CF-e cancelado"), FiltroXml, {}, false);
    if (arquivo.isEmpty())
        return;
    const auto dados = le(arquivo);
    if (!dados)
        return;
    // The sale must be the one this cancellation cancels; if not, what was shown stays.
    QString erro;
    if (!monta(documento_, *dados, &erro)) {
        Dialogos::atual().mensagem(this, erro);
        return;
    }
    // Stored only after monta succeeded with it, so refaz keeps the pairing.
    cancelado_ = *dados;
}

QString FormExtrato::nomeSugerido(const QString &extensao) const {
    if (origem_.isEmpty())
        return QStringLiteral("extrato.") + extensao;
    const QFileInfo f(origem_);
    // Same folder and name with the new extension: "/x/a.b.xml" gives "/x/a.b.pdf", since
    // completeBaseName keeps everything before the last dot. With no origin the name is the bare
    // "extrato.pdf".
    return f.absoluteDir().filePath(f.completeBaseName() + QLatin1Char('.') + extensao);
}

void FormExtrato::BtnSalvarPdfClick() {
    if (!modelo_)
        return;
    const QString arquivo =
        escolhe(this, QStringLiteral("Salvar extrato em PDF"), QStringLiteral("Arquivos PDF (*.pdf)"),
                nomeSugerido(QStringLiteral("pdf")), true);
    if (arquivo.isEmpty())
        return;
    QString erro;
    // The PDF is made from the model, not from the on-screen layout.
    if (!Renderizador::salvaPdf(*modelo_, arquivo, &erro)) {
        Dialogos::atual().erro(this, erro);
        return;
    }
    Dialogos::atual().mensagem(this, QStringLiteral("Extrato salvo em ") + QDir::toNativeSeparators(arquivo));
}

void FormExtrato::BtnImprimirClick() {
    if (!diagramacao_)
        return;
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setDocName(windowTitle());
    impressora.setFullPage(true);
    // The paper's width; as long as the receipt, up to the longest page a PDF may have.
    const double altura = std::min(diagramacao_->alturaMm(), Renderizador::AlturaMaximaPaginaPdfMm);
    // ExactMatch keeps Qt from swapping the custom size for a nearby standard one.
    impressora.setPageSize(QPageSize(QSizeF(diagramacao_->larguraMm(), altura), QPageSize::Millimeter,
                                     QStringLiteral("Extrato"), QPageSize::ExactMatch));
    impressora.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPrintDialog dialogo(&impressora, this);
    dialogo.setObjectName(QStringLiteral("PrintDialogExtrato"));
    if (!Dialogos::atual().imprime(&dialogo))
        return;
    QPainter p;
    if (!p.begin(&impressora)) {
        Dialogos::atual().erro(this, QStringLiteral("Não foi possível imprimir o extrato em ") +
                                         impressora.printerName() + impressora.outputFileName());
        return;
    }
    // Pages as tall as the printer's page, cut between lines.
    const double pontosPorPixel = double(Extrato::Grade::Dpi) / impressora.logicalDpiY();
    const int alturaPagina = int(std::floor(impressora.height() * pontosPorPixel));
    // At least 1, so paginas never receives a zero page height.
    const QList<Renderizador::Faixa> paginas = diagramacao_->paginas(std::max(alturaPagina, 1));
    for (qsizetype i = 0; i < paginas.size(); ++i) {
        // A new page before every page except the first, which the painter already opened.
        if (i > 0)
            impressora.newPage();
        diagramacao_->desenha(p, paginas.at(i));
    }
    p.end();
}
