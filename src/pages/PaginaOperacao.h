// The command page shared by the sixteen operations: title bar, sub-pages "Comando", "Resposta",
// "Descrição" and "XML Integrador", the Mostrar / Analisar / Executar buttons and the two memos.
// A page module only adds its inputs, how they become arguments, and its reply decoding.
#pragma once

#include "access/Catalogo.h"
#include "access/Decodificacao.h"
#include "access/Entradas.h"
#include "logic/ValidacaoXml.h"
#include "pages/EstadoConsole.h"

#include <QWidget>
#include <atomic>
#include <stdexcept>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QFrame;
class QGridLayout;
class QHBoxLayout;

// An input that cannot become its call argument; its message is shown to the user.
class ErroEntrada : public std::runtime_error {
public:
    explicit ErroEntrada(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
};

class PaginaOperacao : public QWidget {
    Q_OBJECT
public:
    PaginaOperacao(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai = nullptr);

    const Catalogo::Operacao &operacao() const { return op_; }
    int pagina() const { return op_.pagina; }

    QTabWidget *PC() const { return pc_; }
    QPlainTextEdit *MemoComando() const { return memoComando_; }
    QPlainTextEdit *MemoResposta() const { return memoResposta_; }
    QTextEdit *Descricao() const { return descricao_; }
    QTextEdit *REIntegrador() const { return reIntegrador_; }
    QPushButton *BtnMostra() const { return btnMostra_; }
    QPushButton *BtnAnalisa() const { return btnAnalisa_; }
    QPushButton *BtnExecuta() const { return btnExecuta_; }

    bool ajudaCarregada = false; // the page's help flag

    // Opening from the left panel: the memos cleared, "Executar" disabled until the first "Mostrar". Runs
    // before the window shows the page; pages with an extra opening step override it.
    virtual void preparaAbertura();
    // After the page is shown: its help text when loaded, else "Comando".
    void mostraAjudaOuComando();
    void mostraAbaIntegrador(bool visivel);

    // Fills the reply memo from RetornoMFE (and, in Integrador access, the last reply XML), then what the
    // operation's decoding makes of it (Decodificacao): its lines, its message, the returned document kept.
    // Executar calls it after the call.
    void mostraResposta();

public slots:
    void BtnMostraClick();
    void BtnExecutaClick();
    virtual void BtnAnalisaClick();

protected:
    // The page's inputs as the command text and the preview show them and as the call receives them
    // (Entradas). An input that cannot become its argument: Executar shows why and makes no call.
    virtual Entradas::Comando comando() const;
    // Called by Mostrar before the session number is drawn (pages that read or build documents). False
    // ends Mostrar there: no session number, "Executar" left as it was.
    virtual bool antesDeMostrar() { return true; }
    // Called by Executar between its Mostrar and the call.
    virtual void antesDaChamada() {}
    // The name part of the document file the call sent, after which a returned document is kept.
    virtual QString nomeDocumento() const { return {}; }
    // Executar showed the reply and made "Resposta" the current sub-page.
    virtual void respostaMostrada() {}
    // A returned document was kept as 'arquivo'.
    virtual void documentoGuardado(const Decodificacao::Documento &, const QString & /*arquivo*/) {}

    // "Analisar": the page's findings, one line each in the order of its checks, from the widget-free
    // functions of Analise; empty when all is well. The base shows them.
    virtual QStringList analisa() const { return {}; }
    // Clears the command memo and writes the findings in red, or "Análise OK." in the normal colour.
    void mostraAnalise(const QStringList &achados);
    // "Validar xml" of pages 4, 8 and 9: the file named in the page's edit box (as typed) checked against
    // the schema of the layout chosen in the window; with 'cfe' false, against the cancellation schema.
    void validaXml(const QString &arquivo, bool cfe = true);
    // The command memo's one text colour.
    void corDoComando(ValidacaoXml::Cor cor);

    // Appends one line to the reply memo; line breaks inside it are shown without starting a new line.
    void adicionaResposta(const QString &linha);
    // Appends a long text of many lines (a decoded log) after the lines added so far, in pieces cut at line
    // ends, the window repainting between pieces.
    void adicionaRespostaEmPartes(const QString &texto);
    // For a reply read from its end (the log): once decodificaResposta has run, the reply memo shows its
    // last line instead of its beginning. Every other fill of a page's memos (Mostrar, Executar, Analisar)
    // ends on the memo's beginning without the page doing anything.
    void respostaAbreNoFim() { respostaNoFim_ = true; }
    JanelaPrincipal &janela() const { return estado_.janela; }
    QGridLayout *entradas() const { return entradas_; }
    QHBoxLayout *botoesResposta() const { return botoesResposta_; }
    // A labelled edit box (no length limit when 'maximo' is 0) in the inputs' grid or in 'grade'.
    QLineEdit *criaEdicao(const QString &nome, const QString &rotulo, int maximo, int linha, int coluna = 0,
                          QGridLayout *grade = nullptr);
    // A CNPJ entry masked 99.999.999/9999-99 (its digits: Ativacao::digitosCNPJ).
    QLineEdit *criaCNPJ(const QString &nome, const QString &rotulo, int linha, int coluna = 0);

    const Catalogo::Operacao &op_;
    EstadoConsole &estado_;
    std::atomic<bool> cancelar_{false};

private:
    void decodificaResposta();      // the lines, message and kept document after the reply string
    QStringList respostaPendente_;  // lines added while mostraResposta fills the memo
    QStringList arquivosDaChamada_; // files kept from the reply of the call in progress
    void descarregaPendentes();     // the pending lines into the reply memo
    // The activation code among the call's arguments, remembered for the history's "Recuperar".
    void lembraCodigo(const std::vector<Argumento> &args);
    // A failure that ends an action: the cursor restored, the reason in an error box.
    void falha(const std::exception &e);
    bool preenchendoResposta_ = false;
    QLabel *titulo_;
    QTabWidget *pc_;
    QFrame *panelComando_;
    QGridLayout *entradas_;
    QPlainTextEdit *memoComando_;
    QPlainTextEdit *memoResposta_;
    QTextEdit *descricao_;
    QTextEdit *reIntegrador_;
    QPushButton *btnMostra_;
    QPushButton *btnAnalisa_ = nullptr;
    QPushButton *btnExecuta_;
    QHBoxLayout *botoesResposta_;
    bool respostaNoFim_ = false;
};

// Pages whose only argument is the activation code (the simple commands and the two status queries).
class PaginaCodigo : public PaginaOperacao {
    Q_OBJECT
public:
    PaginaCodigo(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai = nullptr);

protected:
    Entradas::Comando comando() const override;
    QStringList analisa() const override;
    QLineEdit *codigo_;
};

// A filled text shown from its beginning: caret at the start, scrolled to the top left (a memo whose
// caret followed the text in would open on the end of its last line). The page base calls it after
// Mostrar, Executar and Analisar; a page's own handler that fills a memo ends with it too.
void abreNoInicio(QPlainTextEdit *m);
void abreNoInicio(QTextEdit *m);

// Fonts with their fallbacks where the designed families are missing.
QFont fonteMonoespacada(int pontos = 10);
