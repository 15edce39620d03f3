// The history as the window's table shows it: newest first, through a filter, read a page at a time as the
// view scrolls, so a history of any size opens at once.
#pragma once

#include "historico/Historico.h"

#include <QAbstractTableModel>
#include <QList>

namespace Historico {

class ModeloHistorico : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna { Hora, Operacao, Sessao, Codigo, Mensagem, Desfecho, Duracao, Colunas };
    static constexpr int TamanhoPagina = 200;

    explicit ModeloHistorico(Banco &banco, QObject *pai = nullptr);

    // Reads the first page again under 'f'.
    void defineFiltro(const Filtro &f);
    const Filtro &filtro() const { return filtro_; }
    // Reads the first page again (rows were added or changed).
    void recarrega();
    // The row's id; 0 for a line that is not there.
    qint64 id(int linha) const;
    // The line of a row among those read so far (-1 when not read).
    int linhaDe(qint64 id) const;
    const Linha &linha(int i) const { return linhas_.at(i); }

    int rowCount(const QModelIndex &pai = {}) const override;
    int columnCount(const QModelIndex &pai = {}) const override;
    QVariant data(const QModelIndex &i, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &pai) const override;
    void fetchMore(const QModelIndex &pai) override;

private:
    Banco &banco_;
    Filtro filtro_;
    QList<Linha> linhas_;
    bool fim_ = false; // every row that passes the filter has been read
};

} // namespace Historico
