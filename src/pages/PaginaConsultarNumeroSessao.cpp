#include "pages/PaginaConsultarNumeroSessao.h"

#include "logic/Analise.h"
#include "logic/Texto.h"

#include <QLineEdit>

PaginaConsultarNumeroSessao::PaginaConsultarNumeroSessao(const Catalogo::Operacao &op, EstadoConsole &estado,
                                                         QWidget *pai)
    : PaginaCodigo(op, estado, pai) {
    EdtSessao_ = criaEdicao(QStringLiteral("EdtSessao"), QStringLiteral("Sessão a Consultar:"), 32, 1);
}

void PaginaConsultarNumeroSessao::preparaAbertura() {
    PaginaCodigo::preparaAbertura();
    EdtSessao_->setText(estado_.NumSessao);
}

QStringList PaginaConsultarNumeroSessao::valoresComando() const {
    return PaginaCodigo::valoresComando() << Texto::aparado(EdtSessao_->text());
}

// The session text converts by the console's integer rule, untrimmed: leading blanks pass, trailing ones
// do not.
std::vector<Argumento> PaginaConsultarNumeroSessao::argumentosChamada() const {
    const QString texto = EdtSessao_->text();
    const std::optional<int> sessao = Texto::inteiro(texto);
    if (!sessao)
        throw ErroEntrada(
            QStringLiteral("Sessão a Consultar: \"%1\" não é um número inteiro válido.").arg(texto));
    std::vector<Argumento> a = PaginaCodigo::argumentosChamada();
    a.push_back(Argumento::Int(*sessao));
    return a;
}

QStringList PaginaConsultarNumeroSessao::analisa() const {
    return Analise::consultarNumeroSessao(EdtSessao_->text(), codigo_->text());
}
