/*
 * Builds the page that changes the activation code: a checkbox in row 0 and three 32-character
 * fields in rows 1 to 3 for the authorising code, the new code and its repetition. The checkbox
 * only retitles the first field. Its state and the three texts feed both the command that is sent
 * (comando) and the checks run before sending (analisa), which take them in different argument
 * orders.
 */
#include "pages/PaginaTrocarCodigo.h"

#include "logic/Analise.h"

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
    // Finds the caption that criaEdicao placed in column 0 of row 1 and keeps it, so the checkbox
    // handler can retitle it later.
    rotuloCodAtual_ = qobject_cast<QLabel *>(entradas()->itemAtPosition(1, 0)->widget());
    EdtNovoCodigo_ =
        criaEdicao(QStringLiteral("EdtNovoCodigo"), QStringLiteral("Novo Código de Ativação:"), 32, 2);
    EdtNovoCodigo2_ =
        criaEdicao(QStringLiteral("EdtNovoCodigo2"), QStringLiteral("Redigite Novo Código:"), 32, 3);
    // toggled fires on user clicks and also on programmatic setChecked, so the caption follows the
    // state either way.
    connect(CheckEmergencia_, &QCheckBox::toggled, this, &PaginaTrocarCodigo::CheckEmergenciaClick);
}

// The field keeps its content; only its label says which code it holds.
void PaginaTrocarCodigo::CheckEmergenciaClick() {
    rotuloCodAtual_->setText(CheckEmergencia_->isChecked() ? RotuloEmergencia : RotuloAtual);
}

Entradas::Comando PaginaTrocarCodigo::comando() const {
    // The code comes first and the emergency flag second here; analisa below takes the flag first.
    return Entradas::trocarCodigo(EdtCodAtual_->text(), CheckEmergencia_->isChecked(), EdtNovoCodigo_->text(),
                                  EdtNovoCodigo2_->text());
}

QStringList PaginaTrocarCodigo::analisa() const {
    return Analise::trocarCodigoDeAtivacao(CheckEmergencia_->isChecked(), EdtCodAtual_->text(),
                                           EdtNovoCodigo_->text(), EdtNovoCodigo2_->text());
}
