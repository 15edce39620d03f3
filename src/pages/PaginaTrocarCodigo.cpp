#include "pages/PaginaTrocarCodigo.h"

#include "logic/Analise.h"
#include "logic/Texto.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
const QString RotuloAtual = QStringLiteral("Código de Ativação Atual:");
const QString RotuloEmergencia = QStringLiteral("Código de Emergência:");
} // namespace

PaginaTrocarCodigo::PaginaTrocarCodigo(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai)
    : PaginaOperacao(op, estado, pai) {
    CheckEmergencia_ = new QCheckBox(QStringLiteral("Usar Código de emergência"), this);
    CheckEmergencia_->setObjectName(QStringLiteral("CheckEmergencia"));
    entradas()->addWidget(CheckEmergencia_, 0, 1, Qt::AlignLeft);
    EdtCodAtual_ = criaEdicao(QStringLiteral("EdtCodAtual"), RotuloAtual, 32, 1);
    rotuloCodAtual_ = qobject_cast<QLabel *>(entradas()->itemAtPosition(1, 0)->widget());
    EdtNovoCodigo_ =
        criaEdicao(QStringLiteral("EdtNovoCodigo"), QStringLiteral("Novo Código de Ativação:"), 32, 2);
    EdtNovoCodigo2_ =
        criaEdicao(QStringLiteral("EdtNovoCodigo2"), QStringLiteral("Redigite Novo Código:"), 32, 3);
    connect(CheckEmergencia_, &QCheckBox::toggled, this, &PaginaTrocarCodigo::CheckEmergenciaClick);
}

// The field keeps its content; only its label says which code it holds.
void PaginaTrocarCodigo::CheckEmergenciaClick() {
    rotuloCodAtual_->setText(CheckEmergencia_->isChecked() ? RotuloEmergencia : RotuloAtual);
}

// 2: the code is the emergency code; 1: it is the current activation code.
int PaginaTrocarCodigo::opcao() const {
    return CheckEmergencia_->isChecked() ? 2 : 1;
}

QStringList PaginaTrocarCodigo::valoresComando() const {
    return {Texto::aparado(EdtCodAtual_->text()), QString::number(opcao()),
            Texto::aparado(EdtNovoCodigo_->text()), Texto::aparado(EdtNovoCodigo2_->text())};
}

std::vector<Argumento> PaginaTrocarCodigo::argumentosChamada() const {
    return {Argumento::Txt(Texto::paraBytes(Texto::aparado(EdtCodAtual_->text()))), Argumento::Int(opcao()),
            Argumento::Txt(Texto::paraBytes(Texto::aparado(EdtNovoCodigo_->text()))),
            Argumento::Txt(Texto::paraBytes(Texto::aparado(EdtNovoCodigo2_->text())))};
}

QStringList PaginaTrocarCodigo::analisa() const {
    return Analise::trocarCodigoDeAtivacao(CheckEmergencia_->isChecked(), EdtCodAtual_->text(),
                                           EdtNovoCodigo_->text(), EdtNovoCodigo2_->text());
}
