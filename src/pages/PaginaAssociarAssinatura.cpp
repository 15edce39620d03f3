/*
 * Builds the signature-association page from an activation code, two CNPJ fields and a multi-line
 * memo for the signature. It turns these inputs both into the command and into the analysis list.
 * Both paths pass the CNPJs reduced to digits by Ativacao::digitosCNPJ.
 */
#include "pages/PaginaAssociarAssinatura.h"

#include "logic/Analise.h"
#include "logic/Ativacao.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

PaginaAssociarAssinatura::PaginaAssociarAssinatura(const Catalogo::Operacao &op, EstadoConsole &estado,
                                                   QWidget *pai)
    : PaginaOperacao(op, estado, pai) {
    EdtCodAtiv3_ = criaEdicao(QStringLiteral("EdtCodAtiv3"), QStringLiteral("Código de Ativação:"), 0, 0);
    EdtCNPJSw_ = criaCNPJ(QStringLiteral("EdtCNPJSw"), QStringLiteral("CNPJ Software House:"), 1);
    EdtCNPJContrib2_ =
        criaCNPJ(QStringLiteral("EdtCNPJContrib2"), QStringLiteral("CNPJ do Contribuinte:"), 2);
    auto *l = new QLabel(QStringLiteral("Assinatura do Aplicativo Comercial:"), this);
    MemoSign_ = new QPlainTextEdit(this);
    MemoSign_->setObjectName(QStringLiteral("MemoSign"));
    // With no wrapping and both scroll bars always shown, a long signature keeps its own lines and
    // can be scrolled. Tab moves focus instead of inserting a tab character.
    MemoSign_->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoSign_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoSign_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoSign_->setTabChangesFocus(true);
    MemoSign_->setMaximumHeight(90);
    l->setBuddy(MemoSign_);
    // The label and the memo span both grid columns, in rows 3 and 4 below the three fields.
    entradas()->addWidget(l, 3, 0, 1, 2);
    entradas()->addWidget(MemoSign_, 4, 0, 1, 2);
}

Entradas::Comando PaginaAssociarAssinatura::comando() const {
    // The command takes the memo text as it stands, with LF line breaks. Only analisa turns them
    // into CR LF.
    return Entradas::associarAssinatura(EdtCodAtiv3_->text(), Ativacao::digitosCNPJ(EdtCNPJSw_->text()),
                                        Ativacao::digitosCNPJ(EdtCNPJContrib2_->text()),
                                        MemoSign_->toPlainText());
}

QStringList PaginaAssociarAssinatura::analisa() const {
    // The signature as the memo holds it, a line break being the two characters CR LF.
    QString assinatura = MemoSign_->toPlainText();
    assinatura.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Analise takes the taxpayer CNPJ before the software house's, which is the reverse of the
    // command's order.
    return Analise::associarAssinatura(EdtCodAtiv3_->text(), Ativacao::digitosCNPJ(EdtCNPJContrib2_->text()),
                                       Ativacao::digitosCNPJ(EdtCNPJSw_->text()), assinatura);
}
