// The receipt preview window: the extrato of a returned CF-e or CFeCanc as the customer gets it, on 80 or
// 58 mm paper, whole or "Resumido", saved as PDF or printed. One drawing (Renderizador::Diagramacao) for the
// screen, the PDF and the printer. It opens on a page's kept document or on any file the user picks.
#pragma once

#include "extrato/Renderizador.h"
#include "logic/Extrato.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

// The receipt drawn at its real size on the screen (the screen's logical dpi), only the exposed part.
class PreviaExtrato : public QWidget {
    Q_OBJECT
public:
    explicit PreviaExtrato(QWidget *pai = nullptr);
    void mostra(const Renderizador::Diagramacao *d); // null: nothing to show
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    double escala() const; // screen pixels per printer dot
    const Renderizador::Diagramacao *diagramacao_ = nullptr;
};

class FormExtrato : public QWidget {
    Q_OBJECT
public:
    explicit FormExtrato(QWidget *pai = nullptr);
    ~FormExtrato() override;

    // Shows the receipt of a document ('cfeCancelado': the sale a CFeCanc cancels, when known). 'origem' is
    // the file it came from, for the window's title and the PDF's suggested name. A document that gives no
    // receipt is a message, and the window keeps what it showed.
    bool mostra(const QByteArray &documento, const QString &origem, const QByteArray &cfeCancelado = {});
    // The same from a file; a file that cannot be read is a message.
    bool abre(const QString &arquivo, const QByteArray &cfeCancelado = {});

    // What is shown: nothing before the first receipt.
    const Extrato::Modelo *modelo() const { return modelo_ ? &*modelo_ : nullptr; }
    Extrato::Opcoes opcoes() const;

    // The window of this kind that 'pai' holds, made on first use.
    static FormExtrato *daJanela(QWidget *pai);

public slots:
    void BtnAbrirExtratoClick();
    void BtnCFeCanceladoClick();
    void BtnSalvarPdfClick();
    void BtnImprimirClick();

private:
    // Lays the current document out again with the chosen options.
    void refaz();
    bool monta(const QByteArray &documento, const QByteArray &cancelado, QString *erro);
    QString nomeSugerido(const QString &extensao) const;
    // The file's bytes; nothing, and a message naming the file, when it cannot be read.
    std::optional<QByteArray> le(const QString &arquivo);

    QComboBox *cboLargura_;
    QCheckBox *chkResumido_;
    QPushButton *btnAbrir_, *btnCFeCancelado_, *btnSalvarPdf_, *btnImprimir_;
    QLabel *lblAvisos_;
    QScrollArea *rolagem_;
    PreviaExtrato *previa_;

    QByteArray documento_, cancelado_;
    QString origem_;
    bool ehCancelamento_ = false;
    std::optional<Extrato::Modelo> modelo_;
    std::unique_ptr<Renderizador::Diagramacao> diagramacao_;
};
