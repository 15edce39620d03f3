// Page 2: activation for a taxpayer of a state.
#pragma once

#include "pages/PaginaOperacao.h"

class QComboBox;
class GrupoRadio;

class PaginaAtivarSAT : public PaginaOperacao {
    Q_OBJECT
public:
    PaginaAtivarSAT(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai = nullptr);

protected:
    Entradas::Comando comando() const override;
    QStringList analisa() const override;

private:
    // The CNPJ field's text reduced to its digits, shared by comando and analisa.
    QString cnpj() const;
    QLineEdit *codigo_;
    QLineEdit *cnpj_;
    // Its items carry each state's code as data.
    QComboBox *uf_;
    GrupoRadio *rgTipoCert_;
};
