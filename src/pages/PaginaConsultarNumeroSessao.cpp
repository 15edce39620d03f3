/*
 * Page 10 adds a session-number edit beside the activation code from PaginaCodigo. Both fields
 * feed the command and the analysis, and opening the page fills in the session number from the
 * shared console state.
 */
#include "pages/PaginaConsultarNumeroSessao.h"

#include "logic/Analise.h"

#include <QLineEdit>

PaginaConsultarNumeroSessao::PaginaConsultarNumeroSessao(const Catalogo::Operacao &op, EstadoConsole &estado,
                                                         QWidget *pai)
    : PaginaCodigo(op, estado, pai) {
    EdtSessao_ = criaEdicao(QStringLiteral("EdtSessao"), QStringLiteral("Sessão a Consultar:"), 32, 1);
}

void PaginaConsultarNumeroSessao::preparaAbertura() {
    PaginaCodigo::preparaAbertura();
    // Runs after the base reset. estado_ is shared by all pages, so this offers the number drawn
    // by the most recent Mostrar on any of them.
    EdtSessao_->setText(estado_.NumSessao);
}

Entradas::Comando PaginaConsultarNumeroSessao::comando() const {
    return Entradas::consultarNumeroSessao(codigo_->text(), EdtSessao_->text());
}

QStringList PaginaConsultarNumeroSessao::analisa() const {
    return Analise::consultarNumeroSessao(EdtSessao_->text(), codigo_->text());
}
