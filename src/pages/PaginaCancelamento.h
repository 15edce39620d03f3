// Page 9 (CancelarUltimaVenda): the last sale cancelled with a ready CFeCanc, or with one generated from the
// emitted CF-e; the returned CFeCanc decoded, listed and kept under Retornos.
#pragma once

#include "pages/PaginaVenda.h"

class QCheckBox;
class QLabel;

class PaginaCancelarUltimaVenda : public PaginaDocumentoCFe {
    Q_OBJECT
public:
    PaginaCancelarUltimaVenda(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai = nullptr);
    QCheckBox *checkCFe() const { return checkCFe_; }               // CheckCFe
    QPushButton *btnGeraCanc() const { return btnGeraCanc_; }       // BtnGeraCanc_9
    QPushButton *btnBrowserCanc() const { return btnBrowserCanc_; } // BtnBrowserCanc_9
    QLabel *lblchCanc() const { return lblchCanc_; }                // LblchCanc
    // Temp/Canc_ + name part of the trimmed path: the CFeCanc generated for the chosen emitted CF-e.
    QString arquivoGerado() const;

public slots:
    void CheckCFeClick();
    void EdtCaminhoChange() override;
    void BtnGeraCanc_9Click();
    void BtnBrowser_9Click();
    void BtnBrowserCanc_9Click();
    void BtnNaveg_9Click();

protected:
    Entradas::Comando comando() const override;
    bool antesDeMostrar() override;
    bool validaComoCFe() const override;
    QStringList analisa() const override;
    // In the emitted-CF-e mode, the CF-e of the call is kept with the returned CFeCanc for its extrato.
    void documentoGuardado(const Decodificacao::Documento &d, const QString &arquivo) override;
    QByteArray cfeCancelado() const override { return cfeCancelado_; }

private:
    QByteArray cfeCancelado_;
    QCheckBox *checkCFe_;
    QPushButton *btnGeraCanc_;
    QPushButton *btnBrowserCanc_;
    QLabel *lblchCanc_;
};
