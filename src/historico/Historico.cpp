/*
 * Records each call to the device in a SQLite history file and keeps the file usable when another
 * process holds it or it is damaged. Banco::abre opens or creates the file, builds the schema,
 * marks rows of dead processes as interrupted and prepares four queries that the rest reuse. Each
 * call then goes through inicia, which inserts an 'em andamento' row with its arguments, and
 * conclui, which fills in the outcome and stores the reply. registraRecuperacao may add to the row
 * later. Any SQL failure goes through falhou, which closes the connection, sets a damaged file
 * aside and emits indisponivel once.
 */
#include "historico/Historico.h"
#include "historico/HistoricoInterno.h"

#include "access/Plataforma.h"
#include "access/Segredos.h"
#include "logic/Respostas.h"
#include "logic/Texto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <atomic>

namespace Historico {

namespace {
using namespace Interno;

// The schema of version 1. The README shows it; change both together, and raise VersaoEsquema with a
// step that brings older files up to date.
const char *const Esquema[] = {
    "CREATE TABLE chamadas ("
    " id INTEGER PRIMARY KEY,"
    " inicio TEXT NOT NULL,"
    " duracao_ms INTEGER,"
    " operacao TEXT NOT NULL,"
    " acesso TEXT NOT NULL,"
    " origem TEXT NOT NULL,"
    " processo INTEGER NOT NULL,"
    " sessao INTEGER NOT NULL,"
    " identificador TEXT,"
    " documento TEXT,"
    " codigo TEXT,"
    " mensagem TEXT,"
    " desfecho TEXT NOT NULL,"
    " erro TEXT,"
    " recuperacao TEXT,"
    " recupera INTEGER REFERENCES chamadas(id),"
    " arquivos TEXT,"
    " busca TEXT NOT NULL)",
    "CREATE INDEX chamadas_operacao ON chamadas(operacao)",
    "CREATE INDEX chamadas_desfecho ON chamadas(desfecho)",
    "CREATE INDEX chamadas_recupera ON chamadas(recupera) WHERE recupera IS NOT NULL",
    "CREATE TABLE argumentos ("
    " chamada INTEGER NOT NULL REFERENCES chamadas(id),"
    " posicao INTEGER NOT NULL,"
    " nome TEXT NOT NULL,"
    " valor,"
    " PRIMARY KEY (chamada, posicao))",
    "CREATE TABLE respostas ("
    " chamada INTEGER PRIMARY KEY REFERENCES chamadas(id),"
    " retorno BLOB,"
    " xml BLOB)",
};

bool desfechoSemResposta(const QString &d) {
    return d == Chamada::nome(Chamada::Desfecho::TempoEsgotado) ||
           d == Chamada::nome(Chamada::Desfecho::Cancelado) || d == Chamada::nome(Chamada::Desfecho::Erro) ||
           d == Interrompido;
}

// SQLite's primary result codes that say something the user can act on.
enum CodigoSqlite {
    Ocupado = 5,
    Travado = 6,
    SomenteLeitura = 8,
    ErroEs = 10,
    Corrompido = 11,
    Cheio = 13,
    NaoAbre = 14,
    NaoEhBanco = 26
};

int codigoSqlite(const QSqlError &e) {
    bool ok = false;
    const int c = e.nativeErrorCode().toInt(&ok);
    // The native code may be an extended result code; its low byte is the primary one. For example
    // 517 & 0xff = 5, which is Ocupado. A code that is not a number gives -1, which matches no
    // case, so razao falls back to the error's own text.
    return ok ? c & 0xff : -1;
}

bool danificado(const QSqlError &e) {
    const int c = codigoSqlite(e);
    return c == Corrompido || c == NaoEhBanco;
}

// What the filter looks in: the operation, the session, the code, the message, the reason of a failure and
// every short field of the reply (the long ones are Base64 documents nobody searches).
QString textoBusca(const QString &operacao, int sessao, const QString &codigo, const QString &mensagem,
                   const QString &erro, const QByteArray &retorno) {
    constexpr qsizetype CampoCurto = 64;
    // sessaoExibida pads a non-negative session to six digits, so 42 is searched as "000042"; a
    // negative one is written as it is.
    QString t = operacao + QLatin1Char(' ') + sessaoExibida(sessao);
    for (const QString &s : {codigo, mensagem, erro})
        if (!s.isEmpty())
            t += QLatin1Char(' ') + s;
    // Replies up to 64 KiB, or without any '|', are split whole by Respostas::listaLinhas. Longer
    // replies with separators are scanned by hand below, so their long fields are never copied.
    if (retorno.size() <= 64 * 1024 || !retorno.contains('|')) {
        for (const QByteArray &campo : Respostas::listaLinhas(retorno))
            if (!campo.isEmpty() && campo.size() <= CampoCurto)
                t += QLatin1Char(' ') + Texto::paraExibicao(campo);
    } else {
        // A long reply (a log): its fields up to the long one.
        qsizetype i = 0;
        // Fields are read left to right. For "a|bb||c" the text gains " a", " bb" and " c"; the
        // empty field between the two bars is skipped.
        while (i < retorno.size()) {
            qsizetype fim = retorno.indexOf('|', i);
            if (fim < 0)
                fim = retorno.size();
            // The first field longer than 64 bytes ends the scan: nothing after it is searched,
            // even short fields.
            if (fim - i > CampoCurto)
                break;
            if (fim > i)
                t += QLatin1Char(' ') + Texto::paraExibicao(retorno.mid(i, fim - i));
            i = fim + 1;
        }
    }
    return t.toLower();
}

QString horaGravada(const QDateTime &d) {
    // Converting to the value's own offset from UTC makes the ISO string carry that offset
    // explicitly, so the stored time keeps the local offset it was recorded with.
    return d.toOffsetFromUtc(d.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString nomeConexao() {
    // Every Conexao needs its own Qt connection name, since addDatabase with a name already in use
    // replaces that connection. The atomic counter gives distinct names even to concurrent
    // callers.
    static std::atomic<int> n{0};
    return QStringLiteral("historico-%1").arg(++n);
}

QVariant textoOuNulo(const QString &s) {
    // An empty string is bound as a typed null, so the column holds NULL and not ''.
    // CondicaoPendente's 'IS NULL' tests depend on that.
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

} // namespace

namespace Interno {

// A call whose reply never came, not yet resolved: what the status bar counts.
const QString CondicaoPendente =
    QStringLiteral("desfecho IN ('tempo esgotado', 'cancelado', 'erro', 'interrompido') "
                   "AND recuperacao IS NULL AND recupera IS NULL");

// Known primary codes become a sentence for the user, followed by SQLite's or the driver's own
// text in parentheses. Any other code returns the error's full text unchanged.
QString razao(const QSqlError &e) {
    QString r;
    switch (codigoSqlite(e)) {
    case Ocupado:
    case Travado:
        r = QStringLiteral("o arquivo está em uso por outro programa");
        break;
    case SomenteLeitura:
        r = QStringLiteral("o arquivo ou a sua pasta não permite gravar");
        break;
    case Cheio:
        r = QStringLiteral("o disco está cheio");
        break;
    case Corrompido:
    case NaoEhBanco:
        r = QStringLiteral("o arquivo está danificado");
        break;
    case NaoAbre:
        r = QStringLiteral("o arquivo não pôde ser aberto");
        break;
    case ErroEs:
        r = QStringLiteral("erro de leitura ou gravação no disco");
        break;
    default:
        return e.text();
    }
    const QString texto = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    return texto.isEmpty() ? r : r + QStringLiteral(" (") + texto + QLatin1Char(')');
}

QString textoArgumento(const QVariant &v) {
    // Byte arrays go through Texto::paraExibicao; every other type is shown with toString.
    return v.typeId() == QMetaType::QByteArray ? Texto::paraExibicao(v.toByteArray()) : v.toString();
}

QString sessaoExibida(int sessao) {
    return sessao >= 0 ? QStringLiteral("%1").arg(sessao, 6, 10, QLatin1Char('0')) : QString::number(sessao);
}

} // namespace Interno

// On a row already read, this is the same three-part test that CondicaoPendente makes in SQL: no
// reply came, no recovery was recorded, and the row is not itself a recovery of another.
bool Registro::pendente() const {
    return desfechoSemResposta(desfecho) && recuperacao.isEmpty() && recupera == 0;
}

QString Registro::situacao() const {
    return recuperacao.isEmpty() ? desfecho : recuperacao;
}

// Reads the code from field 1 (trimmed) and the message from field 2 of a '|'-separated reply. A
// reply without any '|' gives two empty strings.
std::pair<QString, QString> codigoEMensagem(const QByteArray &retorno) {
    if (!retorno.contains('|'))
        return {};
    // Only the first few fields are read: a long reply is not cut whole.
    QList<QByteArray> campos;
    qsizetype i = 0;
    // At most four fields are cut. Allowing i to equal the size keeps a trailing empty field, so
    // "a|b|" gives "a", "b" and "".
    while (campos.size() < 4 && i <= retorno.size()) {
        qsizetype fim = retorno.indexOf('|', i);
        if (fim < 0)
            fim = retorno.size();
        campos << retorno.mid(i, fim - i);
        i = fim + 1;
    }
    const QByteArray codigo = campos.value(1).trimmed();
    QByteArray mensagem = campos.value(2);
    // If field 2 is exactly four digits and a fourth field exists, the message is taken from field
    // 3. For example, "x|100|0000|ok" gives the code "100" and the message "ok".
    const bool alerta = mensagem.size() == 4 && std::all_of(mensagem.begin(), mensagem.end(),
                                                            [](char ch) { return ch >= '0' && ch <= '9'; });
    if (alerta && campos.size() > 3)
        mensagem = campos.value(3);
    return {Texto::paraExibicao(codigo), Texto::umaLinha(Texto::paraExibicao(mensagem))};
}

QString horaExibida(const QDateTime &inicio) {
    return inicio.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

Banco::Banco(QObject *pai) : QObject(pai) {
    motivo_ = QStringLiteral("o histórico não foi aberto");
    // A single worker thread runs WAL syncs one at a time, in the order they were requested.
    sincronia_.setMaxThreadCount(1);
}

// The pending sync task captures this, so the destructor waits for it before the members go away.
Banco::~Banco() {
    fecha();
    sincronia_.waitForDone();
}

void Banco::fecha() {
    c_.reset();
}

bool Banco::disponivel() const {
    return c_ != nullptr;
}

QString Banco::motivo() const {
    return motivo_;
}

QString Banco::aviso() const {
    return aviso_;
}

QString Banco::arquivo() const {
    return QDir(pasta_).filePath(QLatin1String(NomeArquivo));
}

// indisponivel is emitted only when no reason was set before; later failures only replace the
// text. The constructor's initial reason therefore keeps a failure before abre from emitting.
void Banco::desativa(const QString &motivo) {
    fecha();
    const bool primeira = motivo_.isEmpty();
    motivo_ = motivo;
    if (primeira)
        emit indisponivel(motivo_);
}

// The connection is closed before a damaged file is renamed. The reason shown names either the
// file's path or the name it was set aside under. The method always returns false.
bool Banco::falhou(const QSqlError &e, const QString &oque) {
    const bool separar = danificado(e);
    const QString r = oque + QStringLiteral(": ") + razao(e);
    fecha();
    QString local = QDir::toNativeSeparators(arquivo());
    if (separar) {
        const QString guardado = separaDanificado();
        if (!guardado.isEmpty())
            local = QStringLiteral("guardado como ") + QDir::toNativeSeparators(guardado);
    }
    desativa(r + QStringLiteral(" (") + local + QLatin1Char(')'));
    return false;
}

// Tries the file once. If it is damaged, the method sets it aside and tries again, which creates a
// new file. Any other failure disables the history with the reason.
bool Banco::abre(const QString &pasta, const QString &origem) {
    fecha();
    pasta_ = pasta;
    origem_ = origem;
    motivo_.clear();
    aviso_.clear();
    QString falha;
    bool estragado = false;
    if (abreArquivo(falha, estragado))
        return true;
    if (estragado) {
        fecha();
        const QString antes = QDir::toNativeSeparators(arquivo());
        const QString guardado = separaDanificado();
        if (!guardado.isEmpty()) {
            // The damaged file has been moved away, so this attempt creates a fresh file under the
            // same name.
            if (abreArquivo(falha, estragado)) {
                aviso_ = QStringLiteral("O histórico anterior estava danificado e foi guardado como \"%1\"; "
                                        "um novo foi criado.")
                             .arg(QDir::toNativeSeparators(guardado));
                return true;
            }
        } else {
            falha =
                QStringLiteral("o arquivo \"%1\" está danificado e não pôde ser posto de lado").arg(antes);
        }
    }
    fecha();
    // The reason is cleared again so that desativa emits indisponivel for this failed open.
    motivo_.clear();
    desativa(falha);
    return false;
}

bool Banco::abreArquivo(QString &falha, bool &estragado) {
    const QString caminho = arquivo();
    const QString local = QDir::toNativeSeparators(caminho);
    estragado = false;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        falha = QStringLiteral("o suporte do Qt a SQLite (QSQLITE) não está instalado");
        return false;
    }
    // Created by us first, readable by its owner only: SQLite would make it readable by all, and its WAL
    // and shared-memory files take the database file's permissions.
    if (!QFileInfo::exists(caminho)) {
        QFile f(caminho);
        // NewOnly fails if another process created the file between the existence check and this
        // open, instead of truncating that file.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            falha = QStringLiteral("\"%1\" não pôde ser criado: %2").arg(local, f.errorString());
            return false;
        }
        f.close();
    }

    auto c = std::make_unique<Conexao>(nomeConexao());
    c->arquivo = caminho;
    c->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c->nome);
    c->db.setDatabaseName(caminho);
    // A writer of another process (the command-line runner) holds the file for a moment only; longer than
    // this, recording gives up rather than hold the call.
    c->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=200"));
    // Marks the file as damaged only for the corrupt and not-a-database codes, which are the ones
    // abre sets aside. It returns false so each step can end with return erro(...).
    auto erro = [&](const QSqlError &e) {
        estragado = danificado(e);
        falha = QStringLiteral("\"%1\": %2").arg(local, razao(e));
        return false;
    };
    if (!c->db.open())
        return erro(c->db.lastError());
    QSqlError e;
    QSqlQuery q(c->db);
    // A file that is not ours to write is left as it was: checked before anything is changed.
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return erro(q.lastError());
    // A version of 0 means either a brand-new file or someone else's database. The count of
    // sqlite_master entries below tells them apart: the empty file created above has none.
    const int versao = q.value(0).toInt();
    q.finish();
    if (versao > VersaoEsquema) {
        falha = QStringLiteral("\"%1\" foi criado por uma versão mais nova do programa (esquema %2)")
                    .arg(local)
                    .arg(versao);
        return false;
    }
    if (versao == 0) {
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next())
            return erro(q.lastError());
        const int tabelas = q.value(0).toInt();
        q.finish();
        if (tabelas != 0) {
            falha = QStringLiteral("\"%1\" não é um histórico deste programa").arg(local);
            return false;
        }
    }
    // Permissions are changed only after the checks, so a file refused above is left as it was.
    // The result of the change is not checked.
    QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return erro(q.lastError());
    q.finish();
    // The schema and user_version are written in one transaction. If anything fails, the rollback
    // leaves the file at version 0 with no tables, so the next open builds the schema again.
    if (versao == 0) {
        if (!c->db.transaction())
            return erro(c->db.lastError());
        for (const char *sql : Esquema)
            if (!c->executa(QLatin1String(sql), e)) {
                c->db.rollback();
                return erro(e);
            }
        if (!c->executa(QStringLiteral("PRAGMA user_version = %1").arg(VersaoEsquema), e)) {
            c->db.rollback();
            return erro(e);
        }
        if (!c->db.commit())
            return erro(c->db.lastError());
    }
    // In WAL mode with NORMAL a commit is safe from a crash of the program at once, and from a crash of
    // the system once the WAL reaches the disk: at checkpoints, and for the row of a call in flight
    // through sincronizaAoLado.
    if (!c->executa(QStringLiteral("PRAGMA synchronous=NORMAL"), e))
        return erro(e);

    // Rows left in progress by a process that no longer runs: it died during the call.
    if (!q.exec(QStringLiteral("SELECT id, processo FROM chamadas WHERE desfecho = 'em andamento'")))
        return erro(q.lastError());
    // Collects the rows left 'em andamento' whose recorded process id is no longer running. Rows
    // of live processes, such as a concurrent runner, are left alone.
    QVariantList interrompidas;
    while (q.next())
        if (!Plataforma::processoAtivo(q.value(1).toLongLong()))
            interrompidas << q.value(0);
    q.finish();
    // A write transaction even when there is nothing to mark: a file another process holds shows here,
    // not in the middle of the first call.
    if (!c->executa(QStringLiteral("BEGIN IMMEDIATE"), e))
        return erro(e);
    QSqlQuery marca(c->db);
    marca.prepare(QStringLiteral("UPDATE chamadas SET desfecho = 'interrompido' WHERE id = ?"));
    for (const QVariant &id : interrompidas) {
        marca.addBindValue(id);
        if (!marca.exec()) {
            const QSqlError me = marca.lastError();
            c->executa(QStringLiteral("ROLLBACK"), e);
            return erro(me);
        }
    }
    // The commit's error is kept before ROLLBACK overwrites e, so the reason reported is the
    // commit's.
    if (!c->executa(QStringLiteral("COMMIT"), e)) {
        const QSqlError ce = e;
        c->executa(QStringLiteral("ROLLBACK"), e);
        return erro(ce);
    }

    // These four prepared queries are reused for every call. Their positional bindings must follow
    // the placeholders' order exactly.
    c->insere = std::make_unique<QSqlQuery>(c->db);
    c->insereArgumento = std::make_unique<QSqlQuery>(c->db);
    c->completa = std::make_unique<QSqlQuery>(c->db);
    c->insereResposta = std::make_unique<QSqlQuery>(c->db);
    if (!c->insere->prepare(QStringLiteral(
            "INSERT INTO chamadas (inicio, operacao, acesso, origem, processo, sessao, identificador, "
            "documento, desfecho, recupera, busca) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'em andamento', ?, ?)")) ||
        !c->insereArgumento->prepare(
            QStringLiteral("INSERT INTO argumentos (chamada, posicao, nome, valor) VALUES (?, ?, ?, ?)")) ||
        !c->completa->prepare(QStringLiteral(
            "UPDATE chamadas SET duracao_ms = ?, codigo = ?, mensagem = ?, desfecho = ?, erro = ?, "
            "arquivos = ?, busca = ? WHERE id = ?")) ||
        !c->insereResposta->prepare(
            QStringLiteral("INSERT OR REPLACE INTO respostas (chamada, retorno, xml) VALUES (?, ?, ?)")))
        return erro(c->insere->lastError().isValid() ? c->insere->lastError() : c->completa->lastError());
    // Only a fully opened connection reaches c_. On every earlier return the local c is dropped
    // with the unique_ptr.
    c_ = std::move(c);
    return true;
}

// The timestamped name gets -2, -3 and so on while a file with that name exists. An empty result
// means the main file could not be renamed. A failed rename of the -wal or -shm file is not
// reported.
QString Banco::separaDanificado() {
    // Set aside under a dated name, with its WAL beside it so the two still open together; never deleted.
    const QString base =
        QDir(pasta_).filePath(QStringLiteral("historico-danificado-") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString destino = base + QStringLiteral(".sqlite");
    for (int n = 2; QFileInfo::exists(destino); ++n)
        destino = base + QStringLiteral("-%1.sqlite").arg(n);
    const QString origem = arquivo();
    if (!QFile::rename(origem, destino))
        return {};
    for (const char *sufixo : {"-wal", "-shm"}) {
        const QString s = QLatin1String(sufixo);
        if (QFileInfo::exists(origem + s))
            QFile::rename(origem + s, destino + s);
    }
    return destino;
}

// Returns the new row's id, or 0 when the history is closed, the request has no operation, or a
// write failed; a failed write also disables the history.
qint64 Banco::inicia(const Chamada::Pedido &p, const QString &documento, qint64 recupera) {
    if (!c_ || !p.operacao)
        return 0;
    const Catalogo::Operacao &op = *p.operacao;
    const QString oque = QStringLiteral("Não foi possível registrar a chamada");
    if (!c_->db.transaction()) {
        falhou(c_->db.lastError(), oque);
        return 0;
    }
    QSqlQuery &q = *c_->insere;
    const QString operacao = QLatin1String(op.nome);
    // The binding order is inicio, operacao, acesso, origem, processo, sessao, identificador,
    // documento, recupera, busca; desfecho is fixed in the SQL.
    q.addBindValue(horaGravada(QDateTime::currentDateTime()));
    q.addBindValue(operacao);
    q.addBindValue(p.raizIntegrador ? QStringLiteral("Integrador") : QStringLiteral("DLL"));
    q.addBindValue(origem_);
    q.addBindValue(QCoreApplication::applicationPid());
    q.addBindValue(p.numeroSessao);
    // The identifier is kept only for Integrador calls; DLL calls store NULL.
    q.addBindValue(p.raizIntegrador ? textoOuNulo(p.identificador)
                                    : QVariant(QMetaType::fromType<QString>()));
    q.addBindValue(textoOuNulo(documento));
    q.addBindValue(recupera > 0 ? QVariant(recupera) : QVariant(QMetaType::fromType<qint64>()));
    // At this point the search text holds only the operation and session; conclui rewrites it with
    // the reply's fields.
    q.addBindValue(textoBusca(operacao, p.numeroSessao, {}, {}, {}, {}));
    bool ok = q.exec();
    const qint64 id = ok ? q.lastInsertId().toLongLong() : 0;
    QSqlError falha = q.lastError();
    q.finish();
    // Arguments are stored as Segredos::argumentos returns them, at 1-based positions. Each takes
    // its name from the operation's parameter at the same index, or "?" past the end of that list.
    const std::vector<Argumento> args = Segredos::argumentos(op, p.argumentos);
    QSqlQuery &a = *c_->insereArgumento;
    for (size_t i = 0; ok && i < args.size(); ++i) {
        a.addBindValue(id);
        a.addBindValue(qint64(i + 1));
        a.addBindValue(i < op.parametros.size() ? QLatin1String(op.parametros[i].nomeDll)
                                                : QLatin1String("?"));
        // The valor column has no declared type, so an integer stays an integer and text stays
        // text.
        a.addBindValue(args[i].inteiro ? QVariant(args[i].numero) : QVariant(args[i].texto));
        ok = a.exec();
        if (!ok)
            falha = a.lastError();
        a.finish();
    }
    if (ok && !c_->db.commit()) {
        ok = false;
        falha = c_->db.lastError();
    }
    // The rollback removes the call's row together with any arguments already inserted, so no
    // partial record remains.
    if (!ok) {
        c_->db.rollback();
        falhou(falha, oque);
        return 0;
    }
    // Syncing after the commit makes the in-flight row reach the disk while the device is still
    // answering.
    sincronizaAoLado();
    emit mudou();
    return id;
}

// The flag stays true from the request until the task starts. A request made during a running sync
// queues another one, which covers commits made after the first sync began.
void Banco::sincronizaAoLado() {
    // A sync of the WAL costs milliseconds a call cannot spare; the device takes longer than that to
    // answer, so it runs beside the call. Requests that arrive before it starts share it.
    if (sincroniaPedida_.exchange(true))
        return;
    sincronia_.start([this, wal = arquivo() + QStringLiteral("-wal")] {
        sincroniaPedida_ = false;
        Plataforma::sincronizaArquivo(wal);
    });
}

// The search text is rebuilt from the operation and session read back from the row, not from the
// caller.
void Banco::conclui(qint64 id, const Chamada::Resultado &r, const QStringList &arquivos) {
    if (!c_ || id <= 0)
        return;
    // The operation and session for the search text are the row's own.
    QSqlQuery le(c_->db);
    le.prepare(QStringLiteral("SELECT operacao, sessao FROM chamadas WHERE id = ?"));
    le.addBindValue(id);
    if (!le.exec()) {
        falhou(le.lastError(), QStringLiteral("Não foi possível completar o registro da chamada"));
        return;
    }
    // With no row for the id, the method returns quietly without disabling anything.
    if (!le.next())
        return; // not ours (a file set aside and made anew in between)
    const QString operacao = le.value(0).toString();
    const int sessao = le.value(1).toInt();
    le.finish();
    // The message is the reply's own when it has a code. Otherwise it is the error text, or
    // failing that the first 512 bytes of the reply, each reduced to one line.
    const auto [codigo, mensagemResposta] = codigoEMensagem(r.retorno);
    // Without a code the reply is a failure text of the Integrador client: it is the message.
    const QString mensagem = !codigo.isEmpty()   ? mensagemResposta
                             : !r.erro.isEmpty() ? Texto::umaLinha(r.erro)
                                                 : Texto::umaLinha(Texto::paraExibicao(r.retorno.left(512)));
    if (!c_->db.transaction()) {
        falhou(c_->db.lastError(), QStringLiteral("Não foi possível completar o registro da chamada"));
        return;
    }
    // The binding order is duracao_ms, codigo, mensagem, desfecho, erro, arquivos, busca and then
    // the id.
    QSqlQuery &q = *c_->completa;
    q.addBindValue(r.duracaoMs);
    q.addBindValue(textoOuNulo(codigo));
    q.addBindValue(textoOuNulo(mensagem));
    q.addBindValue(Chamada::nome(r.desfecho));
    q.addBindValue(textoOuNulo(r.erro));
    q.addBindValue(textoOuNulo(arquivos.join(QLatin1Char('\n'))));
    q.addBindValue(textoBusca(operacao, sessao, codigo, mensagem, r.erro, r.retorno));
    q.addBindValue(id);
    bool ok = q.exec();
    QSqlError falha = q.lastError();
    q.finish();
    // The reply is stored in the same transaction as the outcome. INSERT OR REPLACE lets a
    // repeated conclui for the same id replace the earlier reply. An empty XML is stored as NULL.
    if (ok) {
        QSqlQuery &a = *c_->insereResposta;
        a.addBindValue(id);
        a.addBindValue(r.retorno);
        a.addBindValue(r.xml.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(r.xml));
        ok = a.exec();
        falha = a.lastError();
        a.finish();
    }
    if (ok && !c_->db.commit()) {
        ok = false;
        falha = c_->db.lastError();
    }
    if (!ok) {
        c_->db.rollback();
        falhou(falha, QStringLiteral("Não foi possível completar o registro da chamada"));
        return;
    }
    emit mudou();
}

void Banco::registraRecuperacao(qint64 id, const QString &recuperacao, const QStringList &arquivos) {
    if (!c_ || id <= 0)
        return;
    QSqlQuery q(c_->db);
    // Files are appended, never replaced. An empty list keeps the old value; with no old value the
    // new list is taken; otherwise they are joined by a newline, so "a.pdf" and "b.png" give
    // "a.pdf\nb.png". An empty recuperacao becomes NULL.
    q.prepare(QStringLiteral(
        "UPDATE chamadas SET recuperacao = ?, arquivos = CASE WHEN ? = '' THEN arquivos "
        "WHEN arquivos IS NULL OR arquivos = '' THEN ? ELSE arquivos || char(10) || ? END WHERE id = ?"));
    const QString novos = arquivos.join(QLatin1Char('\n'));
    q.addBindValue(textoOuNulo(recuperacao));
    q.addBindValue(novos);
    q.addBindValue(novos);
    q.addBindValue(novos);
    q.addBindValue(id);
    // A failed update disables the history like any other write, and mudou is not emitted.
    if (!q.exec()) {
        falhou(q.lastError(), QStringLiteral("Não foi possível registrar a recuperação"));
        return;
    }
    emit mudou();
}

} // namespace Historico
