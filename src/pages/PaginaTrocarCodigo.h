// Page 6: a new activation code, authorised by the current code or by the emergency code.
#pragma once

#include "pages/PaginaOperacao.h"

class QCheckBox;
class QLabel;

class PaginaTrocarCodigo : public PaginaOperacao {
    Q_OBJECT
public:
    PaginaTrocarCodigo(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai = nullptr);

public slots:
    void CheckEmergenciaClick();

protected:
    Entradas::Comando comando() const override;
    QStringList analisa() const override;

private:
    QCheckBox *CheckEmergencia_;
    QLineEdit *EdtCodAtual_;
    QLabel *rotuloCodAtual_;
    QLineEdit *EdtNovoCodigo_;
    QLineEdit *EdtNovoCodigo2_;
};
