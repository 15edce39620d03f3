// Pages 4 (TesteFimAFim) and 8 (EnviarDadosVenda): a CF-e sent to the module, the returned CF-e decoded,
// listed and kept under Retornos. The cancellation page (9) shares their frame.
#pragma once

#include "logic/Arquivos.h"
#include "logic/Respostas.h"
#include "pages/PaginaOperacao.h"

class QLabel;
class QPushButton;

// What the document pages share: the activation code, the path of the document file with its "..."
// button, the "Abrir no Browser" and "Validar xml" buttons below it, and the "Abrir no Browser" button of
// the reply.
class PaginaDocumentoCFe : public PaginaOperacao {
    Q_OBJECT
public:
    QLineEdit *codigo() const { return codigo_; }
    QLineEdit *caminho() const { return caminho_; } // EdtCFeTeste, EdtCFe, EdtXml_9
    QLabel *rotuloCaminho() const { return rotuloCaminho_; }
    QPushButton *btnEscolhe() const { return btnEscolhe_; }
    QPushButton *btnBrowser() const { return btnBrowser_; } // BtnBrowser, BtnBrowser_8, BtnBrowser_9
    QPushButton *btnValidar() const { return btnValidar_; } // BtnValidar, BtnValida_8, BtnValida_9
    QPushButton *btnNaveg() const { return btnNaveg_; }     // BtnNaveg_4, BtnNaveg_8, BtnNaveg_9

public slots:
    void BtnEscolheClick();
    // The buttons beside the path follow whether it names an existing file.
    virtual void EdtCaminhoChange();
    // "Validar xml" (BtnValidarClick, BtnValida_8Click, BtnValida_9Click): the chosen file against the
    // schema of the window's layout.
    void BtnValidarClick();

protected:
    // The page's path edit: name, caption and grid row, and the names of the two buttons below it.
    struct Caminho {
        QString nome, rotulo;
        int linha;
        QString nomeBrowser, nomeValidar;
    };
    PaginaDocumentoCFe(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai, const Caminho &c);
    QStringList valoresComando() const override;
    std::vector<Argumento> argumentosChamada() const override;
    QStringList analisa() const override; // the activation code (page 4 does not check its file)
    // The reply's "Abrir no Browser" waits for the next success; the chosen file's name is kept.
    void antesDaChamada() override;
    // A successful reply: shows its message, adds the lines and keeps the returned document where the
    // operation keeps it (DocumentosRetornados), under the name chosen for the call; once kept, says so and
    // enables the reply's "Abrir no Browser". True once kept.
    bool apresenta();
    // The name the returned document of the call in progress is kept under.
    QString documentoDaChamada() const override;
    // The file kept by the last successful call (empty before the first): what the reply's buttons act on,
    // whatever the path edit holds by then.
    QString arquivoSalvo() const { return salvo_; }
    // Name part of the trimmed path.
    QString nomeEscolhido() const;
    // DadosCFe as the command line and the preview show it: trimmed, each line on one line of the memo.
    QString documentoExibido() const;
    // The chosen file in the browser: its existence tested on the trimmed path, the path opened as typed.
    void abreEscolhido();
    // Whether "Validar xml" checks a CF-e (else a CFeCanc).
    virtual bool validaComoCFe() const { return true; }

    QLineEdit *codigo_;
    QLineEdit *caminho_;
    QLabel *rotuloCaminho_;
    QPushButton *btnEscolhe_;
    QPushButton *btnBrowser_;
    QPushButton *btnValidar_;
    QPushButton *btnNaveg_;
    QString nomeNaChamada_; // name part of the path when the call was made
    QString nomeSalvo_;     // the name chosen for the last call whose document was kept
    QString salvo_;         // the path of that kept document
};

class PaginaTesteFimAFim : public PaginaDocumentoCFe {
    Q_OBJECT
public:
    PaginaTesteFimAFim(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai = nullptr);
    void preparaAbertura() override;

public slots:
    void BtnBrowserClick(); // BtnBrowser and BtnNaveg_4: the returned test CF-e

protected:
    bool antesDeMostrar() override;
    void decodificaResposta() override;
};

class PaginaEnviarDadosVenda : public PaginaDocumentoCFe {
    Q_OBJECT
public:
    PaginaEnviarDadosVenda(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai = nullptr);
    QPushButton *btnGeraXmlCanc() const { return btnGeraXmlCanc_; }

public slots:
    void BtnBrowser_8Click();
    void BtnNaveg_8Click();
    void BtnGeraXmlCanc_8Click();

protected:
    QStringList analisa() const override;
    bool antesDeMostrar() override;
    void antesDaChamada() override;
    void decodificaResposta() override;

private:
    QPushButton *btnGeraXmlCanc_;
};
