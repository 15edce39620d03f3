/*
 * Builds the activation page from an activation code, a taxpayer CNPJ and a list of states. The
 * certificate-type group is shown but held on its first item. The command gets the state's code,
 * stored as item data. The analysis gets the list position instead.
 */
#include "pages/PaginaAtivarSAT.h"

#include "logic/Analise.h"
#include "logic/Ativacao.h"
#include "pages/GrupoRadio.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

PaginaAtivarSAT::PaginaAtivarSAT(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai)
    : PaginaOperacao(op, estado, pai) {
    codigo_ = criaEdicao(QStringLiteral("EdtCodAtiv_2"), QStringLiteral("Código de Ativação:"), 32, 0);
    cnpj_ = criaCNPJ(QStringLiteral("EdtCNPJContrib"), QStringLiteral("CNPJ do Contribuinte:"), 1);
    auto *l = new QLabel(QStringLiteral("UF:"), this);
    uf_ = new QComboBox(this);
    uf_->setObjectName(QStringLiteral("cboUF"));
    uf_->setEditable(false);
    l->setBuddy(uf_);
    // Each state shows its abbreviation and carries its code as item data, which comando reads
    // back.
    for (const auto &u : Ativacao::unidadesFederativas())
        uf_->addItem(QLatin1String(u.sigla), u.codigo);
    uf_->setCurrentIndex(5); // CE
    entradas()->addWidget(l, 2, 0);
    entradas()->addWidget(uf_, 2, 1);
    // Shown only: the activation always asks for the SEFAZ certificate.
    rgTipoCert_ = new GrupoRadio(QStringLiteral("Tipo de Certificado:"),
                                 {QStringLiteral("AC-SAT - SEFAZ"), QStringLiteral("ICP-BRASIL"),
                                  QStringLiteral("RENOVAÇÃO ICP-BRASIL")},
                                 1, this);
    rgTipoCert_->setObjectName(QStringLiteral("rgTipoCert"));
    rgTipoCert_->setItemIndex(0);
    // Disabled, so the user cannot move it off item 0.
    rgTipoCert_->setEnabled(false);
    // Spans rows 0 to 2 in column 2, beside the three input rows.
    entradas()->addWidget(rgTipoCert_, 0, 2, 3, 1);
}

QString PaginaAtivarSAT::cnpj() const {
    // Only the digits of the typed CNPJ are passed on, for both the command and the analysis.
    return Ativacao::digitosCNPJ(cnpj_->text());
}

Entradas::Comando PaginaAtivarSAT::comando() const {
    return Entradas::ativarSAT(codigo_->text(), cnpj(), uf_->currentData().toInt());
}

QStringList PaginaAtivarSAT::analisa() const {
    return Analise::ativarSAT(codigo_->text(), cnpj(), uf_->currentIndex());
}
