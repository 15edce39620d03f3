// Pages 4 (TesteFimAFim) and 8 (EnviarDadosVenda): a CF-e sent to the module, the returned CF-e decoded,
// listed and kept under Retornos. The cancellation page (9) shares their frame.
#pragma once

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
    QPushButton *btnExtrato() const { return btnExtrato_; } // BtnExtrato_4, BtnExtrato_8, BtnExtrato_9

public slots:
    void BtnEscolheClick();
    // The buttons beside the path follow whether it names an existing file.
    virtual void EdtCaminhoChange();
    // "Validar xml" (BtnValidarClick, BtnValida_8Click, BtnValida_9Click): the chosen file against the
    // schema of the window's layout.
    void BtnValidarClick();
    // "Extrato": the receipt of the kept returned document in the preview window.
    void BtnExtratoClick();

protected:
    // The page's path edit: name, caption and grid row, and the names of the two buttons below it.
    struct Caminho {
        QString nome, rotulo;
        int linha;
        QString nomeBrowser, nomeValidar;
    };
    PaginaDocumentoCFe(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai, const Caminho &c);
    Entradas::Comando comando() const override;
    QStringList analisa() const override; // the activation code (page 4 does not check its file)
    // The reply's "Abrir no Browser" waits for the next success; the chosen file's name is kept.
    void antesDaChamada() override;
    // The returned document is kept after the name chosen when the call was made.
    QString nomeDocumento() const override { return nomeNaChamada_; }
    // Once kept, the reply's "Abrir no Browser" opens it.
    void documentoGuardado(const Decodificacao::Documento &d, const QString &arquivo) override;
    // The file kept by the last successful call (empty before the first): what the reply's buttons act on,
    // whatever the path edit holds by then.
    QString arquivoSalvo() const { return salvo_; }
    // Where a kept file went, as the messages say it: " na pasta <folder> com nome: <file>" (the file left
    // out when 'nome' is empty), the folder as Arquivos::pastaExibida names it.
    QString ondeFicou(Arquivos::Saida s, const QString &nome = {}) const;
    // Name part of the trimmed path.
    QString nomeEscolhido() const;
    // The chosen file in the browser: its existence tested on the trimmed path, the path opened as typed.
    void abreEscolhido();
    // Whether "Validar xml" checks a CF-e (else a CFeCanc).
    virtual bool validaComoCFe() const { return true; }
    // The sale the kept document cancels, when the page knows it (page 9 from an emitted CF-e).
    virtual QByteArray cfeCancelado() const { return {}; }

    QLineEdit *codigo_;
    QLineEdit *caminho_;
    QLabel *rotuloCaminho_;
    QPushButton *btnEscolhe_;
    QPushButton *btnBrowser_;
    QPushButton *btnValidar_;
    QPushButton *btnNaveg_;
    QPushButton *btnExtrato_;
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
    void documentoGuardado(const Decodificacao::Documento &d, const QString &arquivo) override;

private:
    QPushButton *btnGeraXmlCanc_;
};
