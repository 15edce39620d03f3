// Page 10: the reply of an earlier call, asked for by that call's session number.
#pragma once

#include "pages/PaginaOperacao.h"

class PaginaConsultarNumeroSessao : public PaginaCodigo {
    Q_OBJECT
public:
    PaginaConsultarNumeroSessao(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai = nullptr);

    // Opening the page offers the session number of the last Mostrar, on any page.
    void preparaAbertura() override;

protected:
    Entradas::Comando comando() const override;
    QStringList analisa() const override;

private:
    QLineEdit *EdtSessao_;
};
