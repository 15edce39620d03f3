#include "PaginaAtivarSAT.h"

#include "Analise.h"
#include "Texto.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

PaginaAtivarSAT::PaginaAtivarSAT(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai)
    : PaginaOperacao(op, estado, pai) {
    codigo_ = criaEdicao(QStringLiteral("EdtCodAtiv_2"), QStringLiteral("Código de Ativação:"), 32, 0);
    cnpj_ = criaEdicao(QStringLiteral("EdtCNPJContrib"), QStringLiteral("CNPJ do Contribuinte:"), 0, 1);
    cnpj_->setInputMask(QStringLiteral("99.999.999/9999-99;_"));
    auto *l = new QLabel(QStringLiteral("UF:"), this);
    uf_ = new QComboBox(this);
    uf_->setObjectName(QStringLiteral("cboUF"));
    uf_->setEditable(false);
    for (const auto &u : Catalogo::unidadesFederativas())
        uf_->addItem(QLatin1String(u.sigla), u.codigo);
    uf_->setCurrentIndex(5); // CE
    entradas()->addWidget(l, 2, 0);
    entradas()->addWidget(uf_, 2, 1);
}

QString PaginaAtivarSAT::cnpj() const {
    QString d;
    for (QChar c : cnpj_->text())
        if (c.isDigit())
            d += c;
    return d;
}

QStringList PaginaAtivarSAT::valoresComando() const {
    return {QStringLiteral("1"), codigo_->text().trimmed(), cnpj(),
            QString::number(uf_->currentData().toInt())};
}

std::vector<Argumento> PaginaAtivarSAT::argumentosChamada() const {
    return {Argumento::Int(1), Argumento::Txt(Texto::paraBytes(codigo_->text().trimmed())),
            Argumento::Txt(Texto::paraBytes(cnpj())), Argumento::Int(uf_->currentData().toInt())};
}

QStringList PaginaAtivarSAT::analisa() const {
    return Analise::ativarSAT(codigo_->text(), cnpj(), uf_->currentIndex());
}
