// Pages 4 (TesteFimAFim) and 8 (EnviarDadosVenda): a CF-e sent to the module, the returned CF-e decoded,
// listed and kept under Retornos.
#pragma once

#include "PaginaOperacao.h"
#include "Respostas.h"

class QPushButton;

// What the two pages share: the activation code, the path of the CF-e file with its "..." button, the
// "Abrir no Browser" and "Validar xml" buttons beside it, and the "Abrir no Browser" button of the reply.
class PaginaDocumentoCFe : public PaginaOperacao {
    Q_OBJECT
public:
    QLineEdit *codigo() const { return codigo_; }
    QLineEdit *caminho() const { return caminho_; } // EdtCFeTeste, EdtCFe
    QPushButton *btnEscolhe() const { return btnEscolhe_; }
    QPushButton *btnBrowser() const { return btnBrowser_; } // BtnBrowser, BtnBrowser_8
    QPushButton *btnValidar() const { return btnValidar_; } // BtnValidar, BtnValida_8
    QPushButton *btnNaveg() const { return btnNaveg_; }     // BtnNaveg_4, BtnNaveg_8

public slots:
    void BtnEscolheClick();
    void EdtCaminhoChange(); // the buttons beside the path follow whether it names an existing file

protected:
    PaginaDocumentoCFe(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai,
                       const QString &nomeCaminho, const QString &nomeBrowser, const QString &nomeValidar);
    QStringList valoresComando() const override;
    std::vector<Argumento> argumentosChamada() const override;
    // Shows the message, adds the lines and keeps the returned document in 'arquivo'. True once kept.
    bool apresenta(const Respostas::DocumentoRetornado &r, const QString &arquivo);

    QLineEdit *codigo_;
    QLineEdit *caminho_;
    QPushButton *btnEscolhe_;
    QPushButton *btnBrowser_;
    QPushButton *btnValidar_;
    QPushButton *btnNaveg_;
};

class PaginaTesteFimAFim : public PaginaDocumentoCFe {
    Q_OBJECT
public:
    PaginaTesteFimAFim(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai = nullptr);
    void preparaAbertura() override;
    // Retornos/Resp_CFeFimAFim.xml beside the program.
    QString arquivoRetorno() const;

public slots:
    void BtnBrowserClick(); // BtnBrowser and BtnNaveg_4: the returned test CF-e

protected:
    bool antesDeMostrar() override;
    void antesDaChamada() override;
    void decodificaResposta() override;
};

class PaginaEnviarDadosVenda : public PaginaDocumentoCFe {
    Q_OBJECT
public:
    PaginaEnviarDadosVenda(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai = nullptr);
    QPushButton *btnGeraXmlCanc() const { return btnGeraXmlCanc_; }
    // Retornos/Resp_ + name part of the trimmed path.
    QString arquivoRetorno() const;

public slots:
    void BtnBrowser_8Click();
    void BtnNaveg_8Click();
    void BtnGeraXmlCanc_8Click();

protected:
    bool antesDeMostrar() override;
    void antesDaChamada() override;
    void decodificaResposta() override;

private:
    QPushButton *btnGeraXmlCanc_;
    QString nomeNaChamada_; // name part of the path when the call was made
};
