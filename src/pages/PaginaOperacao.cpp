/*
 * Builds the page shared by every operation and runs its three actions. The constructor lays out a
 * title bar and four sheets: command inputs with their memo, reply memo, help text and Integrador
 * XML. Subclasses place their inputs in the inputs grid through criaEdicao. Mostrar draws a new
 * session number into the shared EstadoConsole, plus an identifier in Integrador access, and
 * prints the command preview. Executar reruns Mostrar, turns comando() into a request, records it
 * in the history and runs it under a wait dialog. It then fills the reply memo through
 * mostraResposta, queuing lines until decodificaResposta is done, and Analisar writes the
 * subclass's findings into the command memo, coloured through the memo's palette.
 */
#include "pages/PaginaOperacao.h"

#include "access/Chamada.h"
#include "access/Geradores.h"
#include "access/UIntegrador.h"
#include "logic/Analise.h"
#include "logic/RespostaXml.h"
#include "logic/Texto.h"
#include "pages/Dialogos.h"
#include "pages/Espera.h"
#include "pages/UtilArquivos.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

// Uses Lucida Console when that family is installed, otherwise the system's fixed-width font; the
// Monospace hint guides Qt's font matching if the chosen family cannot be used.
QFont fonteMonoespacada(int pontos) {
    QFont f;
    if (QFontDatabase::hasFamily(QStringLiteral("Lucida Console")))
        f = QFont(QStringLiteral("Lucida Console"));
    else
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(pontos);
    f.setStyleHint(QFont::Monospace);
    // Plain text needs no shaping; without it long lines lay out several times faster.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

namespace {
// Caret at the start or the end, and the view on the start of its line. Scrolling to the caret alone is not
// enough: a hidden memo scrolls within the size it had before it was ever shown.
template <typename Edit> void posiciona(Edit *m, QTextCursor::MoveOperation onde) {
    m->moveCursor(onde);
    m->horizontalScrollBar()->setValue(0);
    // Start sets the vertical bar to zero directly, while End relies on ensureCursorVisible to
    // scroll down to the caret on the last line.
    if (onde == QTextCursor::Start)
        m->verticalScrollBar()->setValue(0);
    else
        m->ensureCursorVisible();
}
} // namespace

void abreNoInicio(QPlainTextEdit *m) {
    posiciona(m, QTextCursor::Start);
}

void abreNoInicio(QTextEdit *m) {
    posiciona(m, QTextCursor::Start);
}

namespace {
// Builds object names from a Latin-1 prefix and a page number, e.g. n("BtnMostra_", 3) gives
// "BtnMostra_3".
QString n(const char *prefixo, int pagina) {
    return QLatin1String(prefixo) + QString::number(pagina);
}

// A read-only, unwrapped, 10-point monospace text box, used for both the command memo and the
// reply memo.
QPlainTextEdit *criaMemo(const QString &nome, QWidget *pai) {
    auto *m = new QPlainTextEdit(pai);
    m->setObjectName(nome);
    m->setReadOnly(true);
    // Nothing typed into a memo is ever undone; the undo stack would only keep a copy of every text put in.
    m->setUndoRedoEnabled(false);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setFont(fonteMonoespacada(10));
    // A memo takes whatever height the page leaves it: its preferred height would otherwise add to the
    // tallest page's and make the window's content taller than the window.
    m->setMinimumHeight(m->minimumSizeHint().height());
    m->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    return m;
}
} // namespace

// Names come from the catalogue entry: the page number suffixes most widgets, and nomeCurto names
// the tab widget (PC<nomeCurto>) and its sheets TS<nomeCurto>_0 to _3.
PaginaOperacao::PaginaOperacao(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai)
    : QWidget(pai), op_(op), estado_(estado) {
    const int p = op.pagina;
    setObjectName(QLatin1String(op.nomeTab));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    titulo_ = new QLabel(QLatin1String(op.nome), this);
    titulo_->setObjectName(n("PanelTitulo_", p));
    titulo_->setAlignment(Qt::AlignCenter);
    titulo_->setMinimumHeight(28);
    titulo_->setAutoFillBackground(true);
    titulo_->setStyleSheet(QStringLiteral("QLabel { background: #808080; color: white; font-weight: bold; "
                                          "font-size: 11pt; }"));
    lay->addWidget(titulo_);

    pc_ = new QTabWidget(this);
    pc_->setObjectName(QStringLiteral("PC") + QLatin1String(op.nomeCurto));
    lay->addWidget(pc_, 1);
    const QString ts = QStringLiteral("TS") + QLatin1String(op.nomeCurto) + QLatin1Char('_');

    // Comando
    auto *tsComando = new QWidget;
    tsComando->setObjectName(ts + QLatin1Char('0'));
    auto *lc = new QVBoxLayout(tsComando);
    panelComando_ = new QFrame(tsComando);
    // A catalogue entry may name its command panel; when it gives none, the panel is named
    // PanelComando_<page>.
    panelComando_->setObjectName(op.painelComando ? QLatin1String(op.painelComando) : n("PanelComando_", p));
    panelComando_->setFrameShape(QFrame::StyledPanel);
    auto *lp = new QVBoxLayout(panelComando_);
    entradas_ = new QGridLayout;
    lp->addLayout(entradas_);
    // One green header label for each prototype line in the catalogue. The first is named
    // LblHeader_<p> and every later one LblHeader2_<p>.
    for (int i = 0; i < op.cabecalho.size(); ++i) {
        auto *h = new QLabel(op.cabecalho.at(i), panelComando_);
        h->setObjectName(i == 0 ? n("LblHeader_", p) : n("LblHeader2_", p));
        h->setStyleSheet(QStringLiteral("QLabel { color: green; font-weight: bold; }"));
        // A prototype longer than the page (a wider fallback font) wraps instead of widening the window.
        h->setWordWrap(true);
        lp->addWidget(h);
    }
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnMostra_ = new QPushButton(QStringLiteral("Mostrar"), panelComando_);
    btnMostra_->setObjectName(n("BtnMostra_", p));
    botoes->addWidget(btnMostra_);
    // Analisar exists only for operations flagged comAnalisar. Otherwise btnAnalisa_ stays null,
    // which preparaAbertura and BtnMostraClick both check before touching it.
    if (op.comAnalisar) {
        btnAnalisa_ = new QPushButton(QStringLiteral("Analisar"), panelComando_);
        btnAnalisa_->setObjectName(n("BtnAnalisa_", p));
        botoes->addWidget(btnAnalisa_);
        // A lambda is used instead of a direct slot so that, once the findings are written, the
        // command memo is put back at its start.
        connect(btnAnalisa_, &QPushButton::clicked, this, [this] {
            BtnAnalisaClick();
            abreNoInicio(memoComando_);
        });
    }
    btnExecuta_ = new QPushButton(QStringLiteral("Executar"), panelComando_);
    btnExecuta_->setObjectName(n("BtnExecuta_", p));
    // Executar starts disabled. BtnMostraClick enables it, and preparaAbertura disables it again
    // on every opening.
    btnExecuta_->setEnabled(false);
    botoes->addWidget(btnExecuta_);
    lp->addLayout(botoes);
    lc->addWidget(panelComando_);
    memoComando_ = criaMemo(n("MemoComando_", p), tsComando);
    lc->addWidget(memoComando_, 1);
    // Sheets are added in a fixed order: 0 Comando, 1 Resposta, 2 Descrição, 3 XML Integrador.
    // mostraAjudaOuComando, mostraAbaIntegrador and BtnExecutaClick address them by these indexes,
    // and subclasses append after index 3.
    pc_->addTab(tsComando, QStringLiteral("Comando"));

    // Resposta
    auto *tsResposta = new QWidget;
    tsResposta->setObjectName(ts + QLatin1Char('1'));
    auto *lr = new QVBoxLayout(tsResposta);
    memoResposta_ = criaMemo(n("MemoResposta_", p), tsResposta);
    lr->addWidget(memoResposta_, 1);
    // The button row under the reply memo starts empty; subclasses fill it through
    // botoesResposta().
    botoesResposta_ = new QHBoxLayout;
    lr->addLayout(botoesResposta_);
    pc_->addTab(tsResposta, QStringLiteral("Resposta"));

    // Descrição
    auto *tsDescricao = new QWidget;
    tsDescricao->setObjectName(ts + QLatin1Char('2'));
    auto *ld = new QVBoxLayout(tsDescricao);
    descricao_ = new QTextEdit(tsDescricao);
    // The help box is named after the catalogue's controleAjuda, not after the page number.
    descricao_->setObjectName(QLatin1String(op.controleAjuda));
    descricao_->setReadOnly(true);
    ld->addWidget(descricao_);
    pc_->addTab(tsDescricao, QStringLiteral("Descrição"));

    // XML Integrador
    auto *tsIntegrador = new QWidget;
    tsIntegrador->setObjectName(ts + QLatin1Char('3'));
    auto *li = new QVBoxLayout(tsIntegrador);
    reIntegrador_ = new QTextEdit(tsIntegrador);
    reIntegrador_->setObjectName(n("REIntegrador_", p));
    reIntegrador_->setReadOnly(true);
    reIntegrador_->setLineWrapMode(QTextEdit::NoWrap);
    reIntegrador_->setFont(fonteMonoespacada(10));
    li->addWidget(reIntegrador_);
    pc_->addTab(tsIntegrador, QStringLiteral("XML Integrador"));

    connect(btnMostra_, &QPushButton::clicked, this, &PaginaOperacao::BtnMostraClick);
    connect(btnExecuta_, &QPushButton::clicked, this, &PaginaOperacao::BtnExecutaClick);
}

// Puts the label in column 'coluna' and the edit in coluna+1 of the same row, and setBuddy ties
// the label to the edit. A null grade means the page's own inputs grid.
QLineEdit *PaginaOperacao::criaEdicao(const QString &nome, const QString &rotulo, int maximo, int linha,
                                      int coluna, QGridLayout *grade) {
    auto *l = new QLabel(rotulo, this);
    auto *e = new QLineEdit(this);
    e->setObjectName(nome);
    // A maximo of 0 or below leaves QLineEdit's default maximum length in place.
    if (maximo > 0)
        e->setMaxLength(maximo);
    l->setBuddy(e);
    QGridLayout *g = grade ? grade : entradas_;
    g->addWidget(l, linha, coluna);
    g->addWidget(e, linha, coluna + 1);
    return e;
}

QLineEdit *PaginaOperacao::criaCNPJ(const QString &nome, const QString &rotulo, int linha, int coluna) {
    QLineEdit *e = criaEdicao(nome, rotulo, 0, linha, coluna);
    // Each '9' requires a digit, so the edit takes exactly 14 digits around the fixed separators,
    // with '_' shown in the places not yet typed.
    e->setInputMask(QStringLiteral("99.999.999/9999-99;_"));
    return e;
}

// Also restores the default palette, which undoes any red or green left on the command memo by
// Analisar or validaXml.
void PaginaOperacao::preparaAbertura() {
    memoComando_->clear();
    memoComando_->setReadOnly(true);
    memoComando_->setPalette(QPalette());
    memoResposta_->clear();
    btnExecuta_->setEnabled(false);
    if (btnAnalisa_)
        btnAnalisa_->setEnabled(true);
}

void PaginaOperacao::mostraAjudaOuComando() {
    // The help sheet is visible only when help was loaded, and then it becomes the current sheet;
    // otherwise Comando (index 0) is current.
    pc_->setTabVisible(2, ajudaCarregada);
    pc_->setCurrentIndex(ajudaCarregada ? 2 : 0);
}

void PaginaOperacao::mostraAbaIntegrador(bool visivel) {
    pc_->setTabVisible(3, visivel);
}

// Gives one placeholder per catalogue parameter, in parameter order, so the argument count always
// matches the catalogue. For example, parameters (int, text) give Int(0) and an empty Txt.
Entradas::Comando PaginaOperacao::comando() const {
    // Pages without inputs send empty texts and zeros.
    Entradas::Comando c = Entradas::nenhum();
    for (const auto &p : op_.parametros)
        c.argumentos.push_back(p.tipo == Catalogo::TipoC::Int ? Argumento::Int(0) : Argumento::Txt({}));
    return c;
}

// Each click that gets past antesDeMostrar draws a fresh session number. Because Executar calls
// this again, the preview and the call made right after it use the same new number. A false from
// antesDeMostrar leaves the previous number in place.
void PaginaOperacao::BtnMostraClick() {
    if (!antesDeMostrar())
        return;
    estado_.NumSessao = Geradores::geranumsessao();
    std::optional<QString> identificador;
    // Only in Integrador access is a new identifier drawn and passed to the preview; otherwise the
    // preview gets none.
    if (janela().acessoIntegrador()) {
        estado_.IdentificadorIntegrador = Geradores::GeraIdentificador();
        identificador = estado_.IdentificadorIntegrador;
    }
    memoComando_->clear();
    // Puts the normal colour back after red findings from an earlier Analisar on this page.
    if (btnAnalisa_) {
        corDoComando(ValidacaoXml::Cor::TextoJanela);
    }
    // Entradas::mostrar returns the preview as lines. They are joined and converted for the memo,
    // then added in a single append.
    memoComando_->appendPlainText(Texto::paraMemo(
        Entradas::mostrar(op_, estado_.NumSessao, comando(), identificador).join(QLatin1Char('\n'))));
    abreNoInicio(memoComando_);
    btnExecuta_->setEnabled(true);
}

void PaginaOperacao::corDoComando(ValidacaoXml::Cor cor) {
    // One colour for the whole memo, as a memo's font colour is: the text carries none of its own.
    QPalette p = memoComando_->palette();
    p.setColor(QPalette::Text, cor == ValidacaoXml::Cor::Vermelho ? QColor(255, 0, 0)
                               : cor == ValidacaoXml::Cor::Verde
                                   ? QColor(0, 128, 0)
                                   : QGuiApplication::palette().color(QPalette::Text));
    memoComando_->setPalette(p);
    // An empty char format carries no colour of its own, so text appended next is drawn in the
    // palette colour.
    memoComando_->setCurrentCharFormat(QTextCharFormat());
}

void PaginaOperacao::BtnAnalisaClick() {
    mostraAnalise(analisa());
}

void PaginaOperacao::mostraAnalise(const QStringList &achados) {
    memoComando_->clear();
    corDoComando(ValidacaoXml::Cor::Vermelho);
    for (const QString &l : achados)
        memoComando_->appendPlainText(l);
    // The red set before the loop is undone here when there were no findings to write.
    if (achados.isEmpty()) {
        corDoComando(ValidacaoXml::Cor::TextoJanela);
        memoComando_->setPlainText(QStringLiteral("Análise OK."));
    }
}

// The cursor is restored before the error box opens, so the box is not shown under a wait cursor.
// The message is e.what() read as UTF-8.
void PaginaOperacao::falha(const std::exception &e) {
    janela().CursorDefault();
    Dialogos::atual().erro(this, QString::fromUtf8(e.what()));
}

void PaginaOperacao::validaXml(const QString &arquivo, bool cfe) {
    ValidacaoXml::Memo m;
    janela().CursorWait();
    try {
        // Checks against the operation's validation entry, the layout chosen in the window and the
        // program folder. An exception ends here with the error box and leaves the memo unchanged.
        m = ValidacaoXml::valida(op_.validacao, arquivo, janela().layoutCFe(), cfe, janela().pastaPrograma());
    } catch (const std::exception &e) {
        falha(e);
        return;
    }
    janela().CursorDefault();
    // The result decides whether earlier memo text is kept (limpa false means append) and which
    // single colour the whole memo takes.
    if (m.limpa)
        memoComando_->clear();
    corDoComando(m.cor);
    for (const QString &l : m.linhas)
        memoComando_->appendPlainText(l);
}

// The text is flattened to one line and made fit for the memo. While mostraResposta is filling, it
// is only queued in respostaPendente_; otherwise it goes straight to the memo.
void PaginaOperacao::adicionaResposta(const QString &linha) {
    const QString texto = Texto::paraMemo(Texto::umaLinha(linha));
    if (preenchendoResposta_)
        respostaPendente_ << texto;
    else
        memoResposta_->appendPlainText(texto);
}

void PaginaOperacao::descarregaPendentes() {
    // The lines were made fit for the memo as they were added.
    if (!respostaPendente_.isEmpty())
        memoResposta_->appendPlainText(respostaPendente_.join(QLatin1Char('\n')));
    respostaPendente_.clear();
}

void PaginaOperacao::adicionaRespostaEmPartes(const QString &texto) {
    // Pieces of this many characters take the memo some 10 to 20 ms each, so the window keeps answering.
    constexpr qsizetype Parte = 128 * 1024;
    // Queued lines are flushed first, so the long text lands after them and not before.
    descarregaPendentes();
    const QString t = Texto::paraMemo(texto);
    const qsizetype n = t.size();
    // Using i <= n means an empty text still appends one empty piece, and a text ending in a
    // newline gets an empty last piece that keeps that final line break.
    for (qsizetype i = 0; i <= n;) {
        // A piece ends at the first line break at or after i+Parte, or at the text's end when
        // fewer than Parte characters remain or no break follows. For example, with n = 300000 the
        // first cut is at the first newline found from index 131072 on.
        qsizetype fim = i + Parte < n ? t.indexOf(QLatin1Char('\n'), i + Parte) : n;
        if (fim < 0)
            fim = n;
        memoResposta_->appendPlainText(t.mid(i, fim - i));
        // Steps past the newline itself, since appendPlainText starts each piece on a new line
        // anyway; i = n+1 ends the loop.
        i = fim + 1;
        if (i <= n)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void PaginaOperacao::BtnExecutaClick() {
    janela().CursorWait();
    // Reruns Mostrar, so the call uses a freshly drawn session number and the preview matches it.
    BtnMostraClick();
    antesDaChamada();
    arquivosDaChamada_.clear();
    const int ns = estado_.NumSessao.toInt();
    // The call is recorded before it is made and completed once the page has kept what it keeps.
    qint64 registro = 0;
    Chamada::Resultado r;
    // Set only once Chamada::executa returns. A later failure, such as an error text in the
    // result, then keeps the call's own outcome in the history instead of being overwritten with a
    // generic Erro.
    bool respondida = false;
    try {
        const bool integrador = janela().acessoIntegrador();
        // Cleared before each call; in Integrador access the wait dialog gets this flag and can
        // set it to ask the call to stop.
        cancelar_ = false;
        const Entradas::Comando c = comando();
        // An input error is thrown before the history record is opened, so registro is still 0
        // when the handler reaches conclui.
        if (!c.erro.isEmpty())
            throw ErroEntrada(c.erro);
        const Chamada::Pedido pedido{.operacao = &op_,
                                     .numeroSessao = ns,
                                     .argumentos = c.argumentos,
                                     .raizIntegrador = integrador ? std::optional(janela().pastaIntegrador())
                                                                  : std::nullopt,
                                     .identificador = estado_.IdentificadorIntegrador,
                                     .cancelar = &cancelar_};
        // The code is remembered before the call is made, so it is kept even when the call fails.
        lembraCodigo(pedido.argumentos);
        registro = estado_.historico.inicia(pedido, nomeDocumento());
        const FuncoesDLL &funcoes = estado_.funcoes;
        UIntegrador::ClienteIntegrador &cliente = estado_.integrador;
        // The lambda writes r and respondida by reference. The wait gets a timeout from the
        // operation and the cancel flag only in Integrador access.
        Espera::executa(
            this, QLatin1String(op_.nome),
            [&] {
                r = Chamada::executa(pedido, funcoes, cliente);
                respondida = true;
            },
            integrador ? std::optional(UIntegrador::tempoEspera(op_)) : std::nullopt,
            integrador ? &cancelar_ : nullptr);
        // The reply XML is stored even when the call reports an error, so the next mostraResposta
        // can still show it.
        if (!r.xml.isEmpty())
            estado_.RespostaXmlIntegrador = r.xml;
        if (!r.erro.isEmpty())
            throw std::runtime_error(r.erro.toStdString());
        // RetornoMFE changes only on success; after a failure it still holds the previous reply.
        estado_.RetornoMFE = r.retorno;
        mostraResposta();
    } catch (const std::exception &e) {
        if (!respondida) {
            r.desfecho = Chamada::Desfecho::Erro;
            r.erro = QString::fromUtf8(e.what());
        }
        estado_.historico.conclui(registro, r, arquivosDaChamada_);
        falha(e);
        return;
    }
    // Completed only after mostraResposta, so any files kept while decoding are already listed in
    // arquivosDaChamada_.
    estado_.historico.conclui(registro, r, arquivosDaChamada_);
    janela().CursorDefault();
    pc_->setCurrentIndex(1);
    respostaMostrada();
}

// Walks parameters and arguments in step, up to the shorter list. Each codigoDeAtivacao parameter
// with non-empty text overwrites the remembered code, so the last such one wins.
void PaginaOperacao::lembraCodigo(const std::vector<Argumento> &args) {
    for (size_t i = 0; i < op_.parametros.size() && i < args.size(); ++i)
        if (qstrcmp(op_.parametros[i].nomeDll, "codigoDeAtivacao") == 0 && !args[i].texto.isEmpty())
            estado_.codigoAtivacao = Texto::deBytes(args[i].texto);
}

void PaginaOperacao::mostraResposta() {
    memoResposta_->clear();
    respostaNoFim_ = false;
    // The lines reach the memo together, once, even when the decoding stops with an error: one layout
    // of the memo instead of one per line. The filled memo then opens on its first line (on its last for
    // a reply read from its end).
    struct Preenchimento {
        PaginaOperacao &p;
        // The destructor runs on every way out, including an exception thrown while decoding, so
        // the flag is always cleared and the queued lines always flushed.
        explicit Preenchimento(PaginaOperacao &pg) : p(pg) { p.preenchendoResposta_ = true; }
        ~Preenchimento() {
            p.preenchendoResposta_ = false;
            p.descarregaPendentes();
            // respostaNoFim_ was reset at the start of this fill, so only a decoding that called
            // respostaAbreNoFim during it opens on the last line.
            if (p.respostaNoFim_)
                posiciona(p.memoResposta_, QTextCursor::End);
            else
                abreNoInicio(p.memoResposta_);
        }
    } preenchimento(*this);
    // Order in the memo: the Integrador reply XML block (Integrador access only), then the raw
    // return string, then the decoded lines.
    if (janela().acessoIntegrador())
        for (const QString &l : RespostaXml::bloco(estado_.RespostaXmlIntegrador))
            adicionaResposta(l);
    adicionaResposta(Texto::paraExibicao(estado_.RetornoMFE));
    decodificaResposta();
}

void PaginaOperacao::decodificaResposta() {
    const Decodificacao::Resultado d = Decodificacao::decodifica(op_, estado_.RetornoMFE, nomeDocumento());
    // The wait cursor is dropped before any dialog this decoding may open.
    if (d.mensagem || d.documento)
        janela().CursorDefault();
    if (d.mensagem)
        Dialogos::atual().mensagem(this, *d.mensagem);
    for (const QString &l : d.linhas)
        adicionaResposta(l);
    if (d.texto) {
        adicionaRespostaEmPartes(*d.texto);
        // The end of the log is what the user looks at first.
        respostaAbreNoFim();
    }
    if (!d.documento)
        return;
    // The output path comes from the data folder and the decoded output kind and name. A false
    // from gravaOuAvisa ends here, so no file is listed and no message is shown.
    const QString arquivo =
        Arquivos::caminhoSaida(janela().pastaDados(), d.documento->saida, d.documento->nome);
    if (!gravaOuAvisa(this, arquivo, d.documento->dados))
        return;
    // Listed for the history record that BtnExecutaClick completes after this returns.
    arquivosDaChamada_ << arquivo;
    const Decodificacao::Documento &doc = *d.documento;
    // The message gives the title and where the file went; the file name is passed only when
    // comNome is set.
    Dialogos::atual().mensagem(
        this, doc.titulo + Arquivos::ondeFicou(doc.saida, doc.comNome ? doc.nome : QString(),
                                               janela().pastaDados(), janela().pastaPrograma()));
    // This subclass hook runs last, after the file is written and the user has been told.
    documentoGuardado(*d.documento, arquivo);
}

PaginaCodigo::PaginaCodigo(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai)
    : PaginaOperacao(op, estado, pai) {
    // The activation code edit sits in row 0 of the inputs grid, takes at most 32 characters and
    // is named EdtCodAtiv_<page>.
    codigo_ = criaEdicao(QStringLiteral("EdtCodAtiv_") + QString::number(op.pagina),
                         QStringLiteral("Código de Ativação:"), 32, 0);
}

Entradas::Comando PaginaCodigo::comando() const {
    return Entradas::codigo(codigo_->text());
}

QStringList PaginaCodigo::analisa() const {
    return Analise::soCodigo(codigo_->text());
}
