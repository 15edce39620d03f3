// The call history: every call the console makes (from the window or the command line) is a row of a
// SQLite database in the data folder, written before the call and completed after it, so a call the
// console never saw the end of is still there on the next start. The window's queries, the CSV export and
// the bookkeeping of calls whose reply never came live here too. Nothing here raises: a database that
// cannot be opened or written leaves the console without history, and says why.
#pragma once

#include "access/Chamada.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>
#include <atomic>
#include <memory>
#include <optional>

class QSqlError;

namespace Historico {

inline constexpr const char *NomeArquivo = "historico.sqlite";
// The schema this program writes (PRAGMA user_version). A file of a newer one is left alone.
inline constexpr int VersaoEsquema = 1;

// Outcomes a row holds besides Chamada::nome's five.
inline const QString EmAndamento = QStringLiteral("em andamento");
inline const QString Interrompido = QStringLiteral("interrompido");
// What became of a call whose reply never came, once asked for again.
inline const QString Recuperado = QStringLiteral("recuperado");
inline const QString NaoProcessado = QStringLiteral("não processado pelo equipamento");

// One argument as it was sent (after numeroSessao), secrets masked: an integer or the bytes of a text.
struct ArgumentoGravado {
    QString nome;
    QVariant valor; // int or QByteArray
};

// A whole row, with what was sent and what came back.
struct Registro {
    qint64 id = 0;
    QDateTime inicio;
    std::optional<qint64> duracaoMs; // none until the call ended
    QString operacao;
    QString acesso; // "DLL" or "Integrador"
    QString origem; // who made the call: "janela", "quilora-cli"
    qint64 processo = 0;
    int sessao = 0;
    QString identificador; // Integrador access: the request's identifier
    QString documento;     // name part of the document chosen for the call (pages 4, 8 and 9)
    QString codigo, mensagem;
    QString desfecho;     // Chamada::nome, EmAndamento or Interrompido
    QString erro;         // the reason, when the reply could not be had
    QString recuperacao;  // empty, Recuperado or NaoProcessado
    qint64 recupera = 0;  // a recovery call: the row it asked for
    QStringList arquivos; // files saved from the reply
    QList<ArgumentoGravado> argumentos;
    QByteArray retorno, xml;
    QList<qint64> recuperacoes; // the recovery calls made for this row, oldest first

    // No reply came and none has been recovered since: a call to ask the device about.
    bool pendente() const;
    // What the table shows: the recovery's result when there is one, else the outcome.
    QString situacao() const;
};

// What the table shows of a row.
struct Linha {
    qint64 id = 0;
    QDateTime inicio;
    QString operacao;
    int sessao = 0;
    QString codigo, mensagem, situacao;
    std::optional<qint64> duracaoMs;
    bool pendente = false;
};

struct Filtro {
    QString texto;    // found in the operation, the session, the code, the message or the reply's fields
    QString operacao; // one operation only (empty: all)
};

class Banco : public QObject {
    Q_OBJECT
public:
    explicit Banco(QObject *pai = nullptr);
    ~Banco() override;

    // Opens historico.sqlite in 'pasta' (creating it, 0600, in WAL mode) for calls made by 'origem', and
    // marks as interrupted the rows that a process which no longer runs left in progress. A damaged file
    // is set aside under a dated name and a new one made. False, with the reason in motivo(), when there
    // is no history.
    bool abre(const QString &pasta, const QString &origem);
    void fecha();
    bool disponivel() const;
    // Why there is no history (empty while there is one).
    QString motivo() const;
    // What opening had to do that the user should know (a damaged file set aside); empty otherwise.
    QString aviso() const;
    QString arquivo() const;

    // The row written before a call, "em andamento": its id, or 0 when the call is not recorded.
    // 'documento' is the name the call's returned document is kept under; 'recupera' links a recovery call
    // to the row it asks for.
    qint64 inicia(const Chamada::Pedido &p, const QString &documento = {}, qint64 recupera = 0);
    // The row completed after the call, with the files the caller saved from the reply.
    void conclui(qint64 id, const Chamada::Resultado &r, const QStringList &arquivos = {});
    // A pending row's new state after a recovery, and the files saved from the recovered reply.
    void registraRecuperacao(qint64 id, const QString &recuperacao, const QStringList &arquivos = {});

    // Newest first: the rows older than 'antesDe' (0: from the newest) that pass the filter, at most
    // 'limite' of them.
    QList<Linha> linhas(const Filtro &f, qint64 antesDe = 0, int limite = 200);
    std::optional<Registro> registro(qint64 id);
    // The operations that have rows, by name.
    QStringList operacoes();
    int pendentes();
    QList<qint64> idsPendentes();

    // The rows that pass the filter, newest first, as CSV: UTF-8 (with the mark spreadsheets look for), a
    // header line, ";" between fields. False with the reason in 'erro' when the file cannot be written.
    bool exportaCsv(const QString &caminho, const Filtro &f, QString *erro = nullptr);

signals:
    // A row was added or changed.
    void mudou();
    // The history stopped working; 'motivo' says why.
    void indisponivel(const QString &motivo);

private:
    struct Conexao;
    bool abreArquivo(QString &falha, bool &danificado);
    QString separaDanificado(); // the name it was given; empty when it could not be moved
    void desativa(const QString &motivo);
    bool falhou(const QSqlError &e, const QString &oque);
    void sincronizaAoLado();
    std::unique_ptr<Conexao> c_;
    QString pasta_, origem_, motivo_, aviso_;
    // The row of a call in flight is put on the disk beside the call, not before it (see inicia).
    QThreadPool sincronia_;
    std::atomic<bool> sincroniaPedida_{false};
};

// The result code and the message of a reply string ("" when it has none): line 1 of its line list, and
// line 2, or line 3 after an alert code (the four digits the sale and the cancellation put first).
std::pair<QString, QString> codigoEMensagem(const QByteArray &retorno);

// The start time as the table shows it.
QString horaExibida(const QDateTime &inicio);

// The whole request and reply of a row, as the detail pane shows it.
QString detalhe(const Registro &r);

} // namespace Historico
