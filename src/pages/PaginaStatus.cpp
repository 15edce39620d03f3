/*
 * Adds a status panel sheet to the status-query pages. The panel is a grid with one row per
 * PainelStatus::Indicador, each row a coloured chip, a bold label and a selectable value, plus a
 * hidden progress bar under the memory row. After Executar shows a reply, respostaMostrada turns
 * RetornoMFE into indicator items for the SAT or MFE variant and gives them to the panel, which
 * repaints each row by its indicator's index. Both at construction and when a reply yields
 * nothing, the panel shows the items of an empty Status.
 */
#include "pages/PaginaStatus.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
using PainelStatus::Indicador;

// The object names' part for each indicator, in the order of PainelStatus::Indicador.
constexpr const char *Nomes[] = {
    "Estado",       "Rede",   "Memoria", "Certificado", "UltimaTransmissao", "UltimaComunicacao",
    "CFeEmMemoria", "Relogio"};

void pintaChip(QLabel *chip, const QColor &c) {
    QPalette p = chip->palette();
    p.setColor(QPalette::Window, c);
    chip->setPalette(p);
}
} // namespace

PainelDispositivo::PainelDispositivo(int pagina, QWidget *pai) : QWidget(pai) {
    const QString sufixo = QLatin1Char('_') + QString::number(pagina);
    setObjectName(QStringLiteral("PainelDispositivo") + sufixo);
    auto *grade = new QGridLayout(this);
    grade->setColumnStretch(2, 1);
    int linha = 0;
    // Rows are created in the order of Nomes, so each indicator's enum value is its index in
    // linhas_, which mostra relies on.
    for (const char *nome : Nomes) {
        Linha l;
        l.chip = new QLabel(this);
        l.chip->setObjectName(QStringLiteral("LblPainelCor") + QLatin1String(nome) + sufixo);
        l.chip->setFixedSize(16, 16);
        l.chip->setAutoFillBackground(true);
        l.chip->setFrameShape(QFrame::Box);
        pintaChip(l.chip, cor(PainelStatus::Cor::Neutra));
        l.rotulo = new QLabel(this);
        l.rotulo->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
        l.valor = new QLabel(QStringLiteral("—"), this);
        l.valor->setObjectName(QStringLiteral("LblPainel") + QLatin1String(nome) + sufixo);
        l.valor->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l.valor->setWordWrap(true);
        grade->addWidget(l.chip, linha, 0);
        grade->addWidget(l.rotulo, linha, 1);
        grade->addWidget(l.valor, linha, 2);
        ++linha;
        // Only the memory row gets a bar, placed in the next grid row, column 2. linha skips past
        // it, so grid rows and linhas_ indexes differ from there on.
        if (QLatin1String(nome) == QLatin1String("Memoria")) {
            barra_ = new QProgressBar(this);
            barra_->setObjectName(QStringLiteral("BarPainelMemoria") + sufixo);
            barra_->setRange(0, 1000);
            barra_->setTextVisible(false);
            barra_->setMaximumHeight(12);
            barra_->hide();
            grade->addWidget(barra_, linha++, 2);
        }
        linhas_ << l;
    }
    // The stretch row below the last one keeps all rows packed at the top.
    grade->setRowStretch(linha, 1);
    // Starts on the items of an empty status, so every row has its label and value before any
    // query is made.
    mostra(PainelStatus::indicadores(StatusOperacional::Status{}, QDateTime::currentDateTime()));
}

QColor PainelDispositivo::cor(PainelStatus::Cor c) {
    switch (c) {
    case PainelStatus::Cor::Verde:
        return QColor(0x2e, 0x7d, 0x32);
    case PainelStatus::Cor::Ambar:
        return QColor(0xf5, 0xa6, 0x23);
    case PainelStatus::Cor::Vermelho:
        return QColor(0xc6, 0x28, 0x28);
    case PainelStatus::Cor::Neutra:
        break;
    }
    // Neutra, and any value not listed above, gets grey.
    return QColor(0xbd, 0xbd, 0xbd);
}

void PainelDispositivo::mostra(const QList<PainelStatus::Item> &itens) {
    for (const PainelStatus::Item &i : itens) {
        const auto n = qsizetype(i.indicador);
        // Items whose indicator has no row are skipped instead of being indexed.
        if (n < 0 || n >= linhas_.size())
            continue;
        const Linha &l = linhas_.at(n);
        pintaChip(l.chip, cor(i.cor));
        l.rotulo->setText(i.rotulo);
        l.valor->setText(i.valor);
        if (i.indicador == Indicador::Memoria) {
            // The bar is shown only when the item carries a fraction. The fraction is clamped to
            // 0..1 and scaled to 0..1000, e.g. 0.4567 becomes 457, and the chunk is painted in the
            // item's colour.
            barra_->setVisible(i.fracao.has_value());
            barra_->setValue(int(std::lround(std::clamp(i.fracao.value_or(0), 0.0, 1.0) * 1000)));
            barra_->setStyleSheet(
                QStringLiteral("QProgressBar::chunk { background: %1; }").arg(cor(i.cor).name()));
        }
    }
}

PaginaStatus::PaginaStatus(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai)
    : PaginaCodigo(op, estado, pai) {
    const QString p = QString::number(op.pagina);
    aba_ = new QWidget;
    aba_->setObjectName(QStringLiteral("TSPainel_") + p);
    auto *lay = new QVBoxLayout(aba_);
    painel_ = new PainelDispositivo(op.pagina, aba_);
    lay->addWidget(painel_);
    // The panel is a fifth sheet, index 4, after the four that the base page creates.
    PC()->addTab(aba_, QStringLiteral("Painel"));
}

void PaginaStatus::respostaMostrada() {
    // The StatusMFE decoding selects the MFE variant; every other decoding is read as SAT.
    const auto variante = op_.decodificacao == Catalogo::Decodificacao::StatusMFE
                              ? StatusOperacional::Variante::MFE
                              : StatusOperacional::Variante::SAT;
    const auto itens = PainelStatus::indicadores(estado_.RetornoMFE, variante, QDateTime::currentDateTime());
    if (!itens) {
        // Nothing known of the device from this reply: the panel shows nothing of an earlier one.
        painel_->mostra(PainelStatus::indicadores(StatusOperacional::Status{}, QDateTime::currentDateTime()));
        return;
    }
    painel_->mostra(*itens);
    // The panel sheet becomes current only when the reply was understood; otherwise Resposta, set
    // by Executar, stays current.
    PC()->setCurrentWidget(aba_);
}
