// The history window: the recorded calls, newest first, with a filter and a choice of operation, the whole
// request and reply of the selected call, the CSV export, and "Recuperar" for a call whose reply never
// came.
#pragma once

#include "historico/ModeloHistorico.h"
#include "pages/EstadoConsole.h"

#include <QDialog>
#include <atomic>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

class FormHistorico : public QDialog {
    Q_OBJECT
public:
    FormHistorico(EstadoConsole &estado, QWidget *pai = nullptr);

    // Shows the window on the newest call, with the code of the last call made in the code field.
    void abre();

    QTableView *TabelaHistorico() const { return tabela_; }
    QPlainTextEdit *MemoDetalheHistorico() const { return detalhe_; }
    Historico::ModeloHistorico *modelo() const { return modelo_; }
    // The selected call's id (0 when none).
    qint64 selecionado() const;

public slots:
    void BtnExportarHistoricoClick();
    void BtnRecuperarClick();

private:
    void filtra();
    // Reads the table again, selecting 'id' when it is still shown, else the newest call.
    void recarrega(qint64 id = 0);
    void seleciona(int linha);
    void mostraSelecionado();
    void preencheOperacoes();
    EstadoConsole &estado_;
    Historico::ModeloHistorico *modelo_;
    QTableView *tabela_;
    QLineEdit *filtro_;
    QComboBox *operacao_;
    QPlainTextEdit *detalhe_;
    QPushButton *exportar_;
    QPushButton *recuperar_;
    QLineEdit *codigo_;
    bool recuperando_ = false;
    // What the last "Recuperar" found, shown above the detail of the call it was for.
    qint64 idRecuperado_ = 0;
    QString textoRecuperado_;
    std::atomic<bool> cancelar_{false};
};
