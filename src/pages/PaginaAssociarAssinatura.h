// Page 3: the commercial application's signature linked to the software house and taxpayer CNPJs.
#pragma once

#include "pages/PaginaOperacao.h"

class PaginaAssociarAssinatura : public PaginaOperacao {
    Q_OBJECT
public:
    PaginaAssociarAssinatura(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai = nullptr);

protected:
    Entradas::Comando comando() const override;
    QStringList analisa() const override;

private:
    QLineEdit *EdtCodAtiv3_;
    QLineEdit *EdtCNPJSw_;
    QLineEdit *EdtCNPJContrib2_;
    QPlainTextEdit *MemoSign_;
};
