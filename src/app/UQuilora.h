// The main window: left panel, page area, status bar, start-up, access mode and the shared window
// operations.
#pragma once

#include "pages/EstadoConsole.h"
#include "pages/GrupoRadio.h"
#include "pages/JanelaPrincipal.h"

#include <QMainWindow>
#include <QVector>

class FormHistorico;
class QFileDialog;
class QLabel;
class QPushButton;
class QStackedWidget;
class PaginaOperacao;

// The font for texts that must each fit 'largura' pixels: 'base' itself when they do, else narrower
// letters (a smaller stretch), or smaller ones where the font cannot be narrowed.
QFont fonteQueCabe(const QFont &base, const QStringList &textos, int largura);

class TFQuilora : public QMainWindow, public JanelaPrincipal {
    Q_OBJECT
public:
    explicit TFQuilora(QWidget *pai = nullptr);
    ~TFQuilora() override;

    EstadoConsole estado{*this};
    QString ArquivoIni;
    QString TituloInicial;
    QString NomeDLL;
    QString versaoDLL; // "Versão da DLL: ..." after a successful binding

    PaginaOperacao *pagina(int indice) const;
    QStackedWidget *PageControl() const { return pageControl_; }

    // What the pages ask of the window.
    bool acessoIntegrador() const override;
    LayoutCFe layoutCFe() const override;
    QString pastaPrograma() const override;
    QString pastaDados() const override;
    QString pastaIntegrador() const override;
    QFileDialog *OpenDialog1() const override { return openDialog_; }
    void CursorWait() override;
    void CursorDefault() override;

    // Shared window operations
    void HabBotoes();
    void DesabBotoes();
    void MostraTS_Xml_Integrador();
    void OcultaTS_Xml_Integrador();
    void MostraAviso(const QString &mensagem, const QString &titulo, const QString &botao);
    bool CarregaDLL(const QString &xDLL);
    void abrePagina(int indice);

    // The history window (made the first time it opens).
    FormHistorico *formHistorico() const { return formHistorico_; }

public slots:
    void RadioAcessoClick();
    void BtnSairClick();
    void BtnHistoricoClick();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void FormCreate();
    // Binds the access mode selected in RadioAcesso: the driver, or the Integrador's pages.
    void aplicaAcesso();
    void montaJanela();
    void carregaAjudas();
    void escreveModelos();
    void ajustaLegendas();
    void abreHistorico();
    void mostraPendentes();

    static constexpr int LarguraPainel = 164;
    static constexpr int MargemPainel = 2;

    GrupoRadio *RadioAcesso_ = nullptr;
    GrupoRadio *rgLayout_ = nullptr;
    QVector<QPushButton *> botoes_;
    QPushButton *btnSair_ = nullptr;
    QPushButton *btnHistorico_ = nullptr;
    FormHistorico *formHistorico_ = nullptr;
    QLabel *lblHistorico_ = nullptr;
    QLabel *lblPendentes_ = nullptr;
    QStackedWidget *pageControl_ = nullptr;
    QVector<PaginaOperacao *> paginas_; // by page index; none at the picture page's index
    QWidget *tabErro_ = nullptr;
    QLabel *painel0_ = nullptr;
    QLabel *painel1_ = nullptr;
    QLabel *painelDLL_ = nullptr;
    QLabel *painelDados_ = nullptr;
    QFileDialog *openDialog_ = nullptr;
    bool cursorEspera_ = false;
};
