/*
 * A non-modal dialog over the call history held in EstadoConsole::historico. A ModeloHistorico
 * feeds the table, the text filter and the operation combo narrow it, and the selected row's
 * detail fills the text box. Each change of selection runs mostraSelecionado, which enables
 * Recuperar only for a pending call and Export only when the history is available. Recuperar runs
 * Historico::recupera with a fresh request, making the device call through Espera as a page does.
 * It then reloads on the same call and shows what it found above its detail.
 */
#include "pages/FormHistorico.h"

#include "access/Geradores.h"
#include "historico/Recuperacao.h"
#include "logic/Texto.h"
#include "pages/Dialogos.h"
#include "pages/Espera.h"
#include "pages/PaginaOperacao.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The first combo item, meaning no operation filter; filtra tests for index 0, not for this text.
const QString Todas = QStringLiteral("Todas");
} // namespace

FormHistorico::FormHistorico(EstadoConsole &estado, QWidget *pai)
    : QDialog(pai), estado_(estado), modelo_(new Historico::ModeloHistorico(estado.historico, this)) {
    setObjectName(QStringLiteral("FormHistorico"));
    setWindowTitle(QStringLiteral("Histórico de chamadas"));
    setModal(false);
    resize(960, 640);
    auto *lay = new QVBoxLayout(this);

    auto *topo = new QHBoxLayout;
    auto *lf = new QLabel(QStringLiteral("Filtro:"), this);
    filtro_ = new QLineEdit(this);
    filtro_->setObjectName(QStringLiteral("EdtFiltroHistorico"));
    filtro_->setPlaceholderText(QStringLiteral("operação, sessão, código ou texto da resposta"));
    filtro_->setClearButtonEnabled(true);
    lf->setBuddy(filtro_);
    auto *lo = new QLabel(QStringLiteral("Operação:"), this);
    operacao_ = new QComboBox(this);
    operacao_->setObjectName(QStringLiteral("CboOperacaoHistorico"));
    operacao_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lo->setBuddy(operacao_);
    topo->addWidget(lf);
    topo->addWidget(filtro_, 1);
    topo->addWidget(lo);
    topo->addWidget(operacao_);
    lay->addLayout(topo);

    auto *divisao = new QSplitter(Qt::Vertical, this);
    tabela_ = new QTableView(divisao);
    tabela_->setObjectName(QStringLiteral("TabelaHistorico"));
    tabela_->setModel(modelo_);
    tabela_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela_->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela_->setWordWrap(false);
    tabela_->verticalHeader()->hide();
    // Fixed widths: measuring the contents would read every row shown.
    tabela_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One text line plus 6 pixels per row, fixed, so no row is measured.
    tabela_->verticalHeader()->setDefaultSectionSize(tabela_->fontMetrics().height() + 6);
    // One width per column; the array needs at least Colunas entries.
    const int larguras[] = {130, 190, 60, 55, 300, 120, 70};
    for (int c = 0; c < Historico::ModeloHistorico::Colunas; ++c)
        tabela_->setColumnWidth(c, larguras[c]);
    tabela_->horizontalHeader()->setStretchLastSection(false);
    tabela_->horizontalHeader()->setSectionResizeMode(Historico::ModeloHistorico::Mensagem,
                                                      QHeaderView::Stretch);
    detalhe_ = new QPlainTextEdit(divisao);
    detalhe_->setObjectName(QStringLiteral("MemoDetalheHistorico"));
    detalhe_->setReadOnly(true);
    detalhe_->setUndoRedoEnabled(false);
    detalhe_->setLineWrapMode(QPlainTextEdit::NoWrap);
    detalhe_->setFont(fonteMonoespacada(9));
    divisao->addWidget(tabela_);
    divisao->addWidget(detalhe_);
    divisao->setStretchFactor(0, 3);
    divisao->setStretchFactor(1, 2);
    lay->addWidget(divisao, 1);

    auto *base = new QHBoxLayout;
    auto *lc = new QLabel(QStringLiteral("Código de Ativação:"), this);
    codigo_ = new QLineEdit(this);
    codigo_->setObjectName(QStringLiteral("EdtCodigoHistorico"));
    codigo_->setEchoMode(QLineEdit::Password);
    codigo_->setMaxLength(32);
    lc->setBuddy(codigo_);
    recuperar_ = new QPushButton(QStringLiteral("Recuperar"), this);
    recuperar_->setObjectName(QStringLiteral("BtnRecuperar"));
    // Off until mostraSelecionado finds a pending call selected.
    recuperar_->setEnabled(false);
    recuperar_->setToolTip(QStringLiteral("Pergunta ao equipamento (ConsultarNumeroSessao) pela resposta da "
                                          "chamada selecionada, que ficou sem resposta"));
    exportar_ = new QPushButton(QStringLiteral("Exportar CSV"), this);
    exportar_->setObjectName(QStringLiteral("BtnExportarHistorico"));
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("BtnFecharHistorico"));
    base->addWidget(lc);
    base->addWidget(codigo_);
    base->addWidget(recuperar_);
    base->addStretch(1);
    base->addWidget(exportar_);
    base->addWidget(fechar);
    lay->addLayout(base);

    connect(filtro_, &QLineEdit::textChanged, this, &FormHistorico::filtra);
    connect(operacao_, &QComboBox::currentIndexChanged, this, &FormHistorico::filtra);
    connect(tabela_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &FormHistorico::mostraSelecionado);
    connect(recuperar_, &QPushButton::clicked, this, &FormHistorico::BtnRecuperarClick);
    connect(exportar_, &QPushButton::clicked, this, &FormHistorico::BtnExportarHistoricoClick);
    connect(fechar, &QPushButton::clicked, this, &QDialog::close);
    // Calls made while the window is open show in it at once.
    connect(&estado_.historico, &Historico::Banco::mudou, this, [this] {
        // A hidden window is skipped because abre reloads it anyway. During Recuperar it is
        // skipped too, since BtnRecuperarClick reloads when it ends.
        if (isVisible() && !recuperando_)
            recarrega(selecionado());
    });
}

void FormHistorico::abre() {
    // With no remembered code, the field keeps whatever was typed before.
    if (!estado_.codigoAtivacao.isEmpty())
        codigo_->setText(estado_.codigoAtivacao);
    preencheOperacoes();
    recarrega();
    show();
    raise();
    activateWindow();
}

void FormHistorico::preencheOperacoes() {
    const QString atual = operacao_->currentText();
    // Blocked so clearing and refilling the combo does not run filtra. The old choice is found
    // again by text; if it is gone, findText gives -1 and max picks "Todas".
    const QSignalBlocker bloqueio(operacao_);
    operacao_->clear();
    operacao_->addItem(Todas);
    operacao_->addItems(estado_.historico.operacoes());
    operacao_->setCurrentIndex(std::max(0, operacao_->findText(atual)));
}

qint64 FormHistorico::selecionado() const {
    // With no current row, row() is -1, and that value goes to modelo_->id.
    return modelo_->id(tabela_->selectionModel()->currentIndex().row());
}

void FormHistorico::filtra() {
    // An empty operation means "Todas". Any filter change moves the selection back to the first
    // row.
    const QString op = operacao_->currentIndex() > 0 ? operacao_->currentText() : QString();
    modelo_->defineFiltro({filtro_->text(), op});
    seleciona(0);
}

void FormHistorico::recarrega(qint64 id) {
    modelo_->recarrega();
    // id 0 skips the lookup, and linhaDe gives -1 for a call no longer shown; either way the first
    // row is chosen.
    const int linha = id > 0 ? modelo_->linhaDe(id) : -1;
    seleciona(linha >= 0 ? linha : 0);
}

void FormHistorico::seleciona(int linha) {
    QItemSelectionModel *s = tabela_->selectionModel();
    // Past the end, as in an empty table asked for row 0, the current row is cleared. The detail
    // is still refreshed, so it reads "Nenhuma chamada.".
    if (linha >= modelo_->rowCount()) {
        s->clearCurrentIndex();
        mostraSelecionado();
        return;
    }
    const QModelIndex i = modelo_->index(linha, 0);
    s->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tabela_->scrollTo(i);
    mostraSelecionado(); // also when the current row is the same as before the table was read again
}

void FormHistorico::mostraSelecionado() {
    Historico::Banco &b = estado_.historico;
    // Export depends only on the history being available, not on a selection.
    exportar_->setEnabled(b.disponivel());
    if (!b.disponivel()) {
        recuperar_->setEnabled(false);
        detalhe_->setPlainText(QStringLiteral("Sem histórico: ") + b.motivo());
        return;
    }
    const qint64 id = selecionado();
    const std::optional<Historico::Registro> r = id ? b.registro(id) : std::nullopt;
    recuperar_->setEnabled(r && r->pendente());
    if (!r) {
        // Rows exist but none is selected: the box is left empty.
        detalhe_->setPlainText(modelo_->rowCount() == 0 ? QStringLiteral("Nenhuma chamada.") : QString());
        return;
    }
    QString texto = Historico::detalhe(*r);
    // The recovered text is prepended only for the call it was recovered for.
    if (id == idRecuperado_ && !textoRecuperado_.isEmpty())
        texto = QStringLiteral("---- Recuperar -----------------------------------------\n") +
                textoRecuperado_ + QStringLiteral("\n\n") + texto;
    detalhe_->setPlainText(Texto::paraMemo(texto));
    abreNoInicio(detalhe_);
}

void FormHistorico::BtnExportarHistoricoClick() {
    QFileDialog dlg(this, QStringLiteral("Exportar histórico"));
    dlg.setObjectName(QStringLiteral("DlgExportarHistorico"));
    semLerArquivos(&dlg);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters({QStringLiteral("CSV (*.csv)")});
    dlg.setDefaultSuffix(QStringLiteral("csv"));
    dlg.selectFile(QStringLiteral("historico.csv"));
    const QString caminho = Dialogos::atual().escolheArquivo(&dlg);
    if (caminho.isEmpty())
        return;
    QString erro;
    // Exports with the model's current filter, so the CSV holds the calls the filter lets through.
    if (!estado_.historico.exportaCsv(caminho, modelo_->filtro(), &erro)) {
        Dialogos::atual().erro(this, erro);
        return;
    }
    Dialogos::atual().mensagem(
        this, QStringLiteral("Histórico exportado para \"%1\".").arg(QDir::toNativeSeparators(caminho)));
}

void FormHistorico::BtnRecuperarClick() {
    const qint64 id = selecionado();
    if (!id)
        return;
    JanelaPrincipal &j = estado_.janela;
    const bool integrador = j.acessoIntegrador();
    // Cleared before each attempt, so a Cancelar from an earlier one does not stop this one.
    cancelar_ = false;
    // A new session number each time; the Integrador folder and identifier are filled only when
    // that access is in use. The operation is not set here; chama reads it from the request it is
    // handed.
    Chamada::Pedido pedido{.numeroSessao = Geradores::geranumsessao().toInt(),
                           .raizIntegrador = integrador ? std::optional(j.pastaIntegrador()) : std::nullopt,
                           .identificador = integrador ? Geradores::GeraIdentificador() : QString(),
                           .cancelar = &cancelar_};
    // The device thread makes the call behind the wait dialog, as a page's Executar does.
    auto chama = [&](const Chamada::Pedido &p) {
        Chamada::Resultado r;
        try {
            Espera::executa(
                this, QLatin1String(p.operacao->nome),
                [&] { r = Chamada::executa(p, estado_.funcoes, estado_.integrador); },
                integrador ? std::optional(UIntegrador::tempoEspera(*p.operacao)) : std::nullopt,
                integrador ? &cancelar_ : nullptr);
        } catch (const std::exception &e) {
            r.desfecho = Chamada::Desfecho::Erro;
            r.erro = QString::fromUtf8(e.what());
        }
        return r;
    };
    // Set for the whole recovery so any mudou signal raised meanwhile does not reload the table
    // mid-call.
    recuperando_ = true;
    j.CursorWait();
    const Historico::ResultadoRecuperacao res =
        Historico::recupera(estado_.historico, id, Texto::paraBytes(Texto::aparado(codigo_->text())), pedido,
                            j.pastaDados(), j.pastaPrograma(), chama);
    j.CursorDefault();
    recuperando_ = false;
    // Kept for mostraSelecionado, which shows it when this call is selected.
    idRecuperado_ = id;
    textoRecuperado_ = res.texto;
    // The recovery may have added an operation name, so the combo is refilled before the table is
    // read again.
    preencheOperacoes();
    recarrega(id);
}
