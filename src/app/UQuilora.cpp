/*
 * Builds and runs the console's main window: a fixed-width left panel with the access-mode and
 * layout choices and one button per catalogued operation, a stacked page area, and a status bar of
 * notices. The constructor runs montaJanela to build the widgets, then FormCreate to fill them:
 * version, call history, the access mode read from the .ini, help texts and templates. A
 * remembered mode is bound at once through aplicaAcesso; without one, the operation buttons stay
 * disabled until the user picks a mode, and RadioAcessoClick then writes the choice to the .ini
 * and rebinds. The pages reach the window through the JanelaPrincipal overrides and share the
 * EstadoConsole 'estado'.
 */
#include "app/UQuilora.h"

#include "access/Catalogo.h"
#include "access/DocumentoIntegrador.h"
#include "access/PerfilIni.h"
#include "access/Plataforma.h"
#include "app/LeitorRtf.h"
#include "pages/Dialogos.h"
#include "pages/FormHistorico.h"
#include "pages/PaginaOperacao.h"
#include "pages/RegistroPaginas.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// The page area's picture page (TabErro) sits between the operation pages 13 and 15.
constexpr int PaginaFigura = 14;
} // namespace

// The window's images live in the app library's resources, which a static library must pull in by name.
static void iniciaRecursos() {
    Q_INIT_RESOURCE(recursos);
}

TFQuilora::TFQuilora(QWidget *pai) : QMainWindow(pai) {
    // The resources must be registered before montaJanela loads the ":/images" icon and picture,
    // and FormCreate needs every widget montaJanela makes, so the order of these three calls
    // matters.
    iniciaRecursos();
    montaJanela();
    FormCreate();
}

TFQuilora::~TFQuilora() {
    // The override cursor is application-wide and outlives the window, so a wait cursor still set
    // at destruction is restored here.
    CursorDefault();
}

void TFQuilora::montaJanela() {
    setObjectName(QStringLiteral("FQuilora"));
    setWindowTitle(QStringLiteral("QuiloraVoda - ORVALEN "));
    setWindowIcon(QIcon(QStringLiteral(":/images/quilora.png")));
    // Tahoma where it exists; elsewhere a condensed sans-serif, nearest to its width (the panel's captions
    // are fitted to their buttons whatever the font, ajustaLegendas).
    QFont fonte = QFontDatabase::hasFamily(QStringLiteral("Tahoma")) ? QFont(QStringLiteral("Tahoma"))
                  : QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Condensed"))
                      ? QFont(QStringLiteral("DejaVu Sans Condensed"))
                      : QApplication::font();
    fonte.setPointSize(8);
    setFont(fonte);
    resize(768, 628);
    // With no primary screen the window keeps the position the windowing system gives it.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("Conteudo"));
    auto *lay = new QHBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    auto *panel = new QWidget(central);
    panel->setObjectName(QStringLiteral("PanelBtns"));
    // ajustaLegendas measures the captions against this same width, so LarguraPainel and
    // MargemPainel must stay the ones used here.
    panel->setFixedWidth(LarguraPainel);
    auto *lp = new QVBoxLayout(panel);
    lp->setContentsMargins(MargemPainel, MargemPainel, MargemPainel, MargemPainel);
    lp->setSpacing(2);
    RadioAcesso_ = new GrupoRadio(QStringLiteral("Forma de acesso:"),
                                  {QStringLiteral("DLL"), QStringLiteral("Integrador")}, 2, panel);
    RadioAcesso_->setObjectName(QStringLiteral("RadioAcesso"));
    RadioAcesso_->item(0)->setObjectName(QStringLiteral("RadioAcesso_0"));
    RadioAcesso_->item(1)->setObjectName(QStringLiteral("RadioAcesso_1"));
    // Enabled only in FormCreate, after the .ini has been read, so no click can arrive before
    // ArquivoIni is known.
    RadioAcesso_->setEnabled(false);
    lp->addWidget(RadioAcesso_);
    rgLayout_ =
        new GrupoRadio(QStringLiteral("Layout"), {QStringLiteral("0.06"), QStringLiteral("0.07")}, 2, panel);
    rgLayout_->setObjectName(QStringLiteral("rgLayout"));
    rgLayout_->item(0)->setObjectName(QStringLiteral("rgLayout_0"));
    rgLayout_->item(1)->setObjectName(QStringLiteral("rgLayout_1"));
    // Index 1 is "0.07", which layoutCFe maps to LayoutCFe::V007.
    rgLayout_->setItemIndex(1);
    lp->addWidget(rgLayout_);
    // The two choices keep their height like the buttons do.
    RadioAcesso_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rgLayout_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    pageControl_ = new QStackedWidget(central);
    pageControl_->setObjectName(QStringLiteral("PageControl"));
    // One slot per page index, up to the page of the catalogue's last entry. Widgets are added to
    // the stack in index order, so each stack position matches its page index.
    paginas_.fill(nullptr, Catalogo::operacoes().back().pagina + 1);
    for (int i = 0; i < paginas_.size(); ++i) {
        // The picture page has no PaginaOperacao, so its slot stays nullptr; this is why the loops
        // over paginas_ check for null.
        if (i == PaginaFigura) {
            tabErro_ = new QWidget;
            tabErro_->setObjectName(QStringLiteral("TabErro"));
            auto *l = new QVBoxLayout(tabErro_);
            auto *img = new QLabel(tabErro_);
            img->setObjectName(QStringLiteral("ImgSplash"));
            img->setPixmap(QPixmap(QStringLiteral(":/images/quilora.png")));
            img->setAlignment(Qt::AlignCenter);
            l->addWidget(img);
            pageControl_->addWidget(tabErro_);
            continue;
        }
        PaginaOperacao *p = criaPagina(Catalogo::porPagina(i), estado, pageControl_);
        paginas_[i] = p;
        pageControl_->addWidget(p);
    }

    // The panel order comes from ordemBotoes, independent of page order; each lambda captures its
    // page index, not its position in the panel.
    for (int pag : Catalogo::ordemBotoes()) {
        const Catalogo::Operacao &op = Catalogo::porPagina(pag);
        auto *b = new QPushButton(QLatin1String(op.nome), panel);
        b->setObjectName(QLatin1String(op.botao));
        lp->addWidget(b);
        botoes_.push_back(b);
        connect(b, &QPushButton::clicked, this, [this, pag] { abrePagina(pag); });
    }
    btnHistorico_ = new QPushButton(QStringLiteral("Histórico"), panel);
    btnHistorico_->setObjectName(QStringLiteral("BtnHistorico"));
    connect(btnHistorico_, &QPushButton::clicked, this, &TFQuilora::BtnHistoricoClick);
    lp->addWidget(btnHistorico_);
    btnSair_ = new QPushButton(QStringLiteral("Sair"), panel);
    btnSair_->setObjectName(QStringLiteral("BtnSair"));
    connect(btnSair_, &QPushButton::clicked, this, &TFQuilora::BtnSairClick);
    lp->addWidget(btnSair_);
    lp->addStretch(1);
    // Needs every button made first: it reads botoes_.first() and also sets the font of the
    // history and exit buttons.
    ajustaLegendas();

    lay->addWidget(panel);
    lay->addWidget(pageControl_, 1);
    // The window's minimum size is the content's; where the windowing system makes the window smaller
    // all the same (no window manager, a tiling one), the content scrolls instead of being squeezed.
    auto *rolagem = new QScrollArea(this);
    rolagem->setObjectName(QStringLiteral("RolagemConteudo"));
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    rolagem->setWidget(central);
    setCentralWidget(rolagem);

    auto *sb = new QStatusBar(this);
    sb->setObjectName(QStringLiteral("StatusBar"));
    painel0_ = new QLabel(QStringLiteral("Quilora - Orvalen Informática"), sb);
    painel0_->setObjectName(QStringLiteral("StatusBarPainel0"));
    painel0_->setFixedWidth(250);
    painelDLL_ = new QLabel(sb);
    painelDLL_->setObjectName(QStringLiteral("LblVersaoDLL"));
    painel1_ = new QLabel(QStringLiteral("Versão:"), sb);
    painel1_->setObjectName(QStringLiteral("StatusBarPainel1"));
    painel1_->setFixedWidth(150);
    painel1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The history's two notices: calls left without a reply (a click opens the history), and why there is
    // no history. Long reasons are cut by the bar; the tip holds them whole.
    lblPendentes_ = new QLabel(sb);
    lblPendentes_->setObjectName(QStringLiteral("LblPendentes"));
    lblPendentes_->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
    lblPendentes_->setCursor(Qt::PointingHandCursor);
    // The label is not a button; eventFilter turns a mouse release on it into opening the history.
    lblPendentes_->installEventFilter(this);
    lblPendentes_->hide();
    lblHistorico_ = new QLabel(sb);
    lblHistorico_->setObjectName(QStringLiteral("LblHistorico"));
    // An Ignored horizontal policy lets the bar cut a long reason instead of widening the window.
    lblHistorico_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblHistorico_->hide();
    // Where the kept files go: the program folder, or the user's data folder when that cannot be written.
    painelDados_ = new QLabel(sb);
    painelDados_->setObjectName(QStringLiteral("LblPastaDados"));
    painelDados_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    sb->addWidget(painel0_);
    sb->addWidget(painelDLL_);
    sb->addWidget(lblPendentes_);
    sb->addWidget(lblHistorico_, 1);
    sb->addWidget(painelDados_, 1);
    sb->addPermanentWidget(painel1_);
    setStatusBar(sb);

    openDialog_ = new QFileDialog(this, QStringLiteral("Selecione o XML"));
    openDialog_->setObjectName(QStringLiteral("OpenDialog1"));
    openDialog_->setNameFilters({QStringLiteral("XML (*.xml)"), QStringLiteral("Todos os arquivos (*)")});
    openDialog_->setFileMode(QFileDialog::ExistingFile);
    semLerArquivos(openDialog_);

    // Connected after the group is built, and FormCreate blocks its signals when it applies the
    // .ini value, so only the user's choices reach RadioAcessoClick and its write.
    connect(RadioAcesso_, &GrupoRadio::itemIndexChanged, this, &TFQuilora::RadioAcessoClick);

    // The scroll area briefly takes the content's minimum size so that the window layout's minimum
    // includes it; once read, the scroll area's own minimum goes back to zero, letting it shrink
    // and scroll when the window is made smaller anyway.
    rolagem->setMinimumSize(central->minimumSizeHint());
    const QSize minimo = layout()->minimumSize();
    rolagem->setMinimumSize(0, 0);
    setMinimumSize(minimo);
}

QFont fonteQueCabe(const QFont &base, const QStringList &textos, int largura) {
    auto maior = [&textos](const QFont &f) {
        const QFontMetrics fm(f);
        int m = 0;
        for (const QString &t : textos)
            m = std::max(m, fm.horizontalAdvance(t));
        return m;
    };
    if (maior(base) <= largura)
        return base;
    // Narrower letters first (Qt narrows any scalable font), from the estimate down.
    QFont f = base;
    f.setStretch(QFont::Unstretched);
    // Starts from a proportional estimate, at most 99: widest caption 180 px for 150 px gives 100
    // * 150 / 180 = 83, so stretches 83 down to 60 are tried. The max(1, ...) guards the division.
    for (int s = std::min(99, 100 * largura / std::max(1, maior(f))); s >= 60; --s) {
        f.setStretch(s);
        if (maior(f) <= largura)
            return f;
    }
    // A font that does not narrow: smaller letters.
    f = base;
    // Half-point steps down to 5 pt. When nothing fits, the last size tried is returned; a font
    // whose pointSizeF is not positive (set in pixels) skips the loop and comes back unchanged.
    for (qreal p = base.pointSizeF() - 0.5; p >= 5; p -= 0.5) {
        f.setPointSizeF(p);
        if (maior(f) <= largura)
            break;
    }
    return f;
}

void TFQuilora::ajustaLegendas() {
    // The captions must fit the label area the style leaves inside a panel-wide button, with a little air
    // on either side: the designed font does, a fallback font may not.
    QPushButton *b = botoes_.first();
    QStyleOptionButton opt;
    opt.initFrom(b);
    // The button as it sits in the panel: the panel width less a margin on each side, at the
    // button's natural height.
    opt.rect = QRect(0, 0, LarguraPainel - 2 * MargemPainel, b->sizeHint().height());
    opt.text = b->text();
    // The 8 pixels leave 4 pixels of air on each side of the widest caption.
    const int largura = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width() - 8;
    QStringList textos;
    for (auto *x : botoes_)
        textos << x->text();
    const QFont f = fonteQueCabe(font(), textos, largura);
    for (auto *x : botoes_)
        x->setFont(f);
    // These two captions are not measured; they take the font fitted to the operation captions.
    btnHistorico_->setFont(f);
    btnSair_->setFont(f);
}

PaginaOperacao *TFQuilora::pagina(int indice) const {
    // Out-of-range indices and the picture page's index both give nullptr.
    return indice >= 0 && indice < paginas_.size() ? paginas_[indice] : nullptr;
}

bool TFQuilora::acessoIntegrador() const {
    return RadioAcesso_->itemIndex() == 1;
}

LayoutCFe TFQuilora::layoutCFe() const {
    // Any index other than 1, including no selection, gives V006.
    return rgLayout_->itemIndex() == 1 ? LayoutCFe::V007 : LayoutCFe::V006;
}

QString TFQuilora::pastaPrograma() const {
    return Plataforma::pastaPrograma();
}

QString TFQuilora::pastaDados() const {
    return Plataforma::pastaDados();
}

QString TFQuilora::pastaIntegrador() const {
    return Plataforma::pastaIntegrador(ArquivoIni);
}

void TFQuilora::FormCreate() {
    // The program's version in the status bar. A version record that cannot be read is reported;
    // start-up goes on so the console stays usable.
    try {
        Plataforma::TEXEVersionData v;
        Plataforma::GetEXEVersionData(Plataforma::caminhoExecutavel(), v);
        painel1_->setText(QStringLiteral("Versão: ") + v.FileVersion);
    } catch (const std::exception &e) {
        Dialogos::atual().erro(this, QString::fromUtf8(e.what()));
    }
    // Taken before any access suffix is added; RadioAcessoClick resets to it so suffixes do not
    // pile up.
    TituloInicial = windowTitle();
    abreHistorico();
    ArquivoIni = Plataforma::arquivoIni();
    const QString dados = QDir::toNativeSeparators(Plataforma::pastaDados());
    painelDados_->setText(QStringLiteral("Arquivos em: ") + dados);
    painelDados_->setToolTip(QStringLiteral("Retornos, Temp, Para_Cancelar e QuiloraVoda.ini ficam em ") +
                             dados);
    NomeDLL.clear();
    RadioAcesso_->setEnabled(true);
    // The access mode remembered in the .ini, taken as it is and not written back (a program folder that
    // cannot be written must not keep the driver from loading); without one the user must choose before
    // any operation.
    const QString acesso = PerfilIni::le(ArquivoIni, "DEFAULT", "ACESSO");
    if (acesso == QLatin1String("DLL") || acesso == QLatin1String("INTEGRADOR")) {
        {
            // Blocks itemIndexChanged so that RadioAcessoClick, which writes the .ini, does not
            // run for a value just read from it.
            const QSignalBlocker semGravar(RadioAcesso_);
            RadioAcesso_->setItemIndex(acesso == QLatin1String("DLL") ? 0 : 1);
        }
        aplicaAcesso();
    } else {
        OcultaTS_Xml_Integrador();
        DesabBotoes();
        MostraAviso(QStringLiteral(
                        "Atenção!!!\n\rPara correto funciomento selecione o modo de acesso\n\rao módulo MFE "
                        "a ser utilizado."),
                    windowTitle(), QStringLiteral("Ok"));
    }
    // Help texts and reference templates, then the picture page. (The activation page fills its list of
    // federative units itself when it is built.)
    carregaAjudas();
    escreveModelos();
    // Whatever the binding did, start-up ends on the picture page.
    pageControl_->setCurrentWidget(tabErro_);
}

void TFQuilora::carregaAjudas() {
    const QString pasta = Plataforma::pastaPrograma() + QStringLiteral("HELP/");
    for (const auto &op : Catalogo::operacoes()) {
        PaginaOperacao *p = paginas_[op.pagina];
        QFile f(pasta + QLatin1String(op.arquivoAjuda));
        // A missing or unreadable help file is skipped; the page keeps its description empty and
        // ajudaCarregada unset.
        if (!f.exists() || !f.open(QIODevice::ReadOnly))
            continue;
        LeitorRtf::carrega(p->Descricao()->document(), f.readAll());
        abreNoInicio(p->Descricao());
        p->ajudaCarregada = true;
    }
}

void TFQuilora::escreveModelos() {
    for (const auto &op : Catalogo::operacoes()) {
        QTextEdit *re = paginas_[op.pagina]->REIntegrador();
        re->clear();
        QTextCursor c(re->document());
        bool primeira = true;
        // Each piece becomes its own paragraph, red or black; a new block is opened only between
        // pieces, so no empty paragraph trails the last one.
        for (const auto &[texto, vermelho] : DocumentoIntegrador::modelo(op)) {
            QTextCharFormat f;
            f.setForeground(vermelho ? QColor(255, 0, 0) : QColor(0, 0, 0));
            if (!primeira)
                c.insertBlock();
            c.insertText(texto, f);
            primeira = false;
        }
        abreNoInicio(re);
    }
}

void TFQuilora::RadioAcessoClick() {
    // The previous binding's version and title suffix are cleared before anything else, so a
    // failed write below leaves a plain title.
    versaoDLL.clear();
    painelDLL_->clear();
    setWindowTitle(TituloInicial);
    QString erro;
    if (!PerfilIni::grava(ArquivoIni, "DEFAULT", "ACESSO",
                          acessoIntegrador() ? QStringLiteral("INTEGRADOR") : QStringLiteral("DLL"), &erro)) {
        Dialogos::atual().erro(this,
                               QStringLiteral("Não foi possível gravar o arquivo de configuração \"%1\": %2")
                                   .arg(QDir::toNativeSeparators(ArquivoIni), erro));
        // On a failed write the binding is not redone; buttons and pages keep the state they had
        // before the click.
        NomeDLL.clear();
        return;
    }
    aplicaAcesso();
}

void TFQuilora::aplicaAcesso() {
    // In DLL mode the driver name comes from the .ini; an empty name there takes the same branch
    // as the Integrador.
    NomeDLL = acessoIntegrador() ? QString() : Plataforma::driverConfigurado(ArquivoIni);
    if (NomeDLL.isEmpty()) {
        // Appended to the current title: both callers reach here with the initial title.
        setWindowTitle(windowTitle() + QStringLiteral("  --  Acesso pelo Integrador  --  "));
        MostraTS_Xml_Integrador();
        HabBotoes();
    } else if (!CarregaDLL(NomeDLL)) {
        NomeDLL.clear();
    }
}

bool TFQuilora::CarregaDLL(const QString &xDLL) {
    // Three checks in turn: the driver file exists, its version record can be read, then its
    // functions bind into estado.funcoes.
    const QString caminho = Plataforma::caminhoDriver(xDLL);
    if (!QFileInfo::exists(caminho)) {
        Dialogos::atual().mensagem(this,
                                   QStringLiteral("DLL: \"") + xDLL + QStringLiteral("\" Não encontrada"));
        OcultaTS_Xml_Integrador();
        DesabBotoes();
        return false;
    }
    Plataforma::TEXEVersionData v;
    try {
        Plataforma::GetEXEVersionData(caminho, v);
    } catch (const std::exception &e) {
        Dialogos::atual().erro(this, QString::fromUtf8(e.what()));
        // Here the error is reported and false returned, without touching the buttons or the
        // pages.
        return false;
    }
    QString erro;
    if (!estado.funcoes.carrega(caminho, &erro)) {
        MostraAviso(
            QStringLiteral("Atenção!!! Erro na carga da DLL.\n\rVerifique se DLL e o driver instalado são "
                           "compatíveis."),
            windowTitle(), QStringLiteral("Ok"));
        OcultaTS_Xml_Integrador();
        DesabBotoes();
        return false;
    }
    setWindowTitle(windowTitle() + QStringLiteral("  --  Acesso pela DLL: ") + xDLL +
                   QStringLiteral("  --  Versão: ") + v.FileVersion);
    versaoDLL = QStringLiteral("Versão da DLL: ") + v.FileVersion;
    painelDLL_->setText(versaoDLL);
    // A driver binding hides the Integrador's tabs on every page.
    OcultaTS_Xml_Integrador();
    HabBotoes();
    return true;
}

void TFQuilora::HabBotoes() {
    for (auto *b : botoes_)
        b->setEnabled(true);
}

void TFQuilora::DesabBotoes() {
    for (auto *b : botoes_)
        b->setEnabled(false);
}

void TFQuilora::MostraTS_Xml_Integrador() {
    for (auto *p : paginas_)
        if (p)
            p->mostraAbaIntegrador(true);
    pageControl_->setCurrentWidget(tabErro_);
}

void TFQuilora::OcultaTS_Xml_Integrador() {
    for (auto *p : paginas_)
        if (p)
            p->mostraAbaIntegrador(false);
    pageControl_->setCurrentWidget(tabErro_);
}

void TFQuilora::MostraAviso(const QString &mensagem, const QString &titulo, const QString &botao) {
    Dialogos::atual().aviso(this, titulo, mensagem, botao);
}

void TFQuilora::CursorWait() {
    // The flag makes repeated CursorWait calls push a single override, which one CursorDefault
    // then undoes.
    if (!cursorEspera_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorEspera_ = true;
    }
}

void TFQuilora::CursorDefault() {
    if (cursorEspera_) {
        QApplication::restoreOverrideCursor();
        cursorEspera_ = false;
    }
}

void TFQuilora::BtnSairClick() {
    close();
}

void TFQuilora::abreHistorico() {
    // Without history the console works all the same: the bar says why, once.
    auto semHistorico = [this](const QString &motivo) {
        lblHistorico_->setText(QStringLiteral("Sem histórico de chamadas: ") + motivo);
        lblHistorico_->setToolTip(lblHistorico_->text());
        lblHistorico_->show();
    };
    // Connected before abre, so a reason reported while opening reaches the bar.
    connect(&estado.historico, &Historico::Banco::indisponivel, this, semHistorico);
    connect(&estado.historico, &Historico::Banco::mudou, this, &TFQuilora::mostraPendentes);
    // If the history cannot be opened, the pending-calls notice is never shown.
    if (!estado.historico.abre(Plataforma::pastaDados(), QStringLiteral("janela")))
        return;
    if (!estado.historico.aviso().isEmpty()) {
        lblHistorico_->setText(estado.historico.aviso());
        lblHistorico_->setToolTip(estado.historico.aviso());
        lblHistorico_->show();
    }
    mostraPendentes();
}

void TFQuilora::mostraPendentes() {
    const int n = estado.historico.pendentes();
    lblPendentes_->setText(QStringLiteral("%1 chamada(s) sem resposta — ver Histórico").arg(n));
    // Hidden at zero; the text is still set, so showing it later needs no rebuilding.
    lblPendentes_->setVisible(n > 0);
}

void TFQuilora::BtnHistoricoClick() {
    // Made once, parented to the window, and reused on every later click.
    if (!formHistorico_)
        formHistorico_ = new FormHistorico(estado, this);
    formHistorico_->abre();
}

bool TFQuilora::eventFilter(QObject *o, QEvent *e) {
    if (o == lblPendentes_ && e->type() == QEvent::MouseButtonRelease) {
        BtnHistoricoClick();
        // Returning true consumes the release so the label does nothing else with it.
        return true;
    }
    return QMainWindow::eventFilter(o, e);
}

void TFQuilora::abrePagina(int indice) {
    PaginaOperacao *p = pagina(indice);
    if (!p)
        return;
    // The page is prepared before it becomes visible; what it shows first, help or command, is
    // then chosen by the page.
    p->preparaAbertura();
    pageControl_->setCurrentWidget(p);
    p->mostraAjudaOuComando();
}
