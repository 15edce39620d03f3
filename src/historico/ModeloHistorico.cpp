/*
 * Serves the history to a table view from pages of Banco::linhas under the current filter.
 * recarrega resets the model to the first page, and fetchMore, which the view calls while
 * canFetchMore holds, appends the rows older than the last one read. fim_ records that a short
 * page came back, so no further page is asked for. Rows added after a page was read appear only
 * after recarrega.
 */
#include "historico/ModeloHistorico.h"

namespace Historico {

ModeloHistorico::ModeloHistorico(Banco &banco, QObject *pai) : QAbstractTableModel(pai), banco_(banco) {}

void ModeloHistorico::defineFiltro(const Filtro &f) {
    filtro_ = f;
    recarrega();
}

void ModeloHistorico::recarrega() {
    beginResetModel();
    linhas_ = banco_.linhas(filtro_, 0, TamanhoPagina);
    // A page shorter than TamanhoPagina is the last one; a page of exactly 200 costs one more
    // fetch that comes back empty.
    fim_ = linhas_.size() < TamanhoPagina;
    endResetModel();
}

qint64 ModeloHistorico::id(int linha) const {
    return linha >= 0 && linha < linhas_.size() ? linhas_.at(linha).id : 0;
}

int ModeloHistorico::linhaDe(qint64 id) const {
    for (int i = 0; i < linhas_.size(); ++i)
        if (linhas_.at(i).id == id)
            return i;
    return -1;
}

int ModeloHistorico::rowCount(const QModelIndex &pai) const {
    return pai.isValid() ? 0 : int(linhas_.size());
}

int ModeloHistorico::columnCount(const QModelIndex &pai) const {
    return pai.isValid() ? 0 : Colunas;
}

QVariant ModeloHistorico::data(const QModelIndex &i, int papel) const {
    if (!i.isValid() || i.row() >= linhas_.size())
        return {};
    const Linha &l = linhas_.at(i.row());
    if (papel == Qt::TextAlignmentRole)
        return i.column() == Sessao || i.column() == Duracao
                   ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                   : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    // DisplayRole and ToolTipRole give the same text; any other role gets nothing.
    if (papel != Qt::DisplayRole && papel != Qt::ToolTipRole)
        return {};
    switch (i.column()) {
    case Hora:
        return horaExibida(l.inicio);
    case Operacao:
        return l.operacao;
    case Sessao:
        // Six digits with leading zeros: session 42 shows as 000042.
        return QStringLiteral("%1").arg(l.sessao, 6, 10, QLatin1Char('0'));
    case Codigo:
        return l.codigo;
    case Mensagem:
        return l.mensagem;
    case Desfecho:
        return l.situacao;
    case Duracao:
        // Blank while the row has no duration.
        return l.duracaoMs ? QStringLiteral("%1 ms").arg(*l.duracaoMs) : QString();
    }
    return {};
}

QVariant ModeloHistorico::headerData(int secao, Qt::Orientation o, int papel) const {
    if (o != Qt::Horizontal || papel != Qt::DisplayRole)
        return QAbstractTableModel::headerData(secao, o, papel);
    static const char *const nomes[] = {"Hora",     "Operação", "Sessão", "Código",
                                        "Mensagem", "Desfecho", "Duração"};
    return secao >= 0 && secao < Colunas ? QString::fromUtf8(nomes[secao]) : QVariant();
}

bool ModeloHistorico::canFetchMore(const QModelIndex &pai) const {
    // An empty first page also ends paging, since there is no last id to continue from.
    return !pai.isValid() && !fim_ && !linhas_.isEmpty();
}

void ModeloHistorico::fetchMore(const QModelIndex &pai) {
    if (!canFetchMore(pai))
        return;
    // Rows are kept in descending id order, so the last one has the smallest id read so far and
    // this page starts just below it.
    const QList<Linha> mais = banco_.linhas(filtro_, linhas_.last().id, TamanhoPagina);
    fim_ = mais.size() < TamanhoPagina;
    if (mais.isEmpty())
        return;
    beginInsertRows({}, int(linhas_.size()), int(linhas_.size() + mais.size() - 1));
    linhas_ << mais;
    endInsertRows();
}

} // namespace Historico
