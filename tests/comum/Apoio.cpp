/*
 * Support code for the tests. PastaPrograma sets up a scratch program folder, points the
 * platform's user folder and executable at it, and restores the previous values on destruction.
 * ConexaoDeTeste, TravaDeBanco, AtrasoDialogo and VariavelAmbiente each hold a database
 * connection, an external lock process, a dialog delay or an environment variable for their
 * lifetime. TesteDeJanela opens the main window over that folder, and IntegradorDeTeste answers
 * its request files by polling. The free helpers read widgets and drive them with real mouse and
 * key events after showing their window. GravadorDialogos records what file, print and message
 * dialogs were asked.
 */
#include "comum/Apoio.h"

#include "access/Plataforma.h"
#include "access/UIntegrador.h"
#include "pages/Espera.h"
#include "pages/PaginaOperacao.h"
#include "xmlutil/XmlDoc.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

// The platform setters return the previous value, which the destructor puts back; usuario_ and
// dir_ must already be constructed when these initializers run.
PastaPrograma::PastaPrograma()
    : usuarioAnterior_(Plataforma::definePastaUsuario(usuario_.filePath(QStringLiteral("QuiloraVoda")))),
      executavelAnterior_(Plataforma::defineExecutavel(dir_.filePath(QStringLiteral("QuiloraVoda" QV_EXE)))),
      pastaAnterior_(QDir::currentPath()) {
    // The executable itself must exist for its version record.
    QFile::copy(QStringLiteral(QV_DIST "/QuiloraVoda" QV_EXE),
                dir_.filePath(QStringLiteral("QuiloraVoda" QV_EXE)));
    // Relative paths in the code under test then resolve inside the scratch folder.
    QDir::setCurrent(dir_.path());
}

// Restores the three settings in the reverse order of the constructor.
PastaPrograma::~PastaPrograma() {
    QDir::setCurrent(pastaAnterior_);
    Plataforma::defineExecutavel(executavelAnterior_);
    Plataforma::definePastaUsuario(usuarioAnterior_);
}

ConexaoDeTeste::ConexaoDeTeste(const QString &arquivo) {
    // The counter gives each connection a distinct name (the second is "teste-2"), so one object
    // never replaces another's registered connection.
    static int n = 0;
    nome_ = QStringLiteral("teste-%1").arg(++n);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome_);
    db.setDatabaseName(arquivo);
    db.open();
}

ConexaoDeTeste::~ConexaoDeTeste() {
    // Runs after the local QSqlDatabase handle from the constructor is gone, so no copy of this
    // connection is left open here.
    QSqlDatabase::removeDatabase(nome_);
}

QVariant ConexaoDeTeste::valor(const QString &sql) {
    QSqlQuery q(QSqlDatabase::database(nome_));
    // Yields the first column of the first row, or a null QVariant when the query fails or returns
    // no row.
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

bool ConexaoDeTeste::executa(const QString &sql) {
    return QSqlQuery(QSqlDatabase::database(nome_)).exec(sql);
}

TravaDeBanco::TravaDeBanco(const QString &arquivo) {
    // Each wait allows up to 10 s for more output; a silent helper makes the constructor throw
    // rather than hang.
    p_.start(QStringLiteral(QV_TRAVA_HISTORICO), {arquivo});
    // Held once it says so.
    while (!p_.readAllStandardOutput().contains("travado"))
        if (!p_.waitForReadyRead(10000))
            throw std::runtime_error("trava_historico não travou " + arquivo.toStdString());
}

TravaDeBanco::~TravaDeBanco() {
    // Closing the helper's input comes before the wait; after 10 s the helper is killed, and the
    // last wait collects it.
    p_.closeWriteChannel();
    if (!p_.waitForFinished(10000))
        p_.kill();
    p_.waitForFinished();
}

// The setter returns the delay it replaces, which the destructor restores.
AtrasoDialogo::AtrasoDialogo(int ms) : anterior_(Espera::defineAtrasoDialogo(ms)) {}

AtrasoDialogo::~AtrasoDialogo() {
    Espera::defineAtrasoDialogo(anterior_);
}

// Records presence apart from value, so a variable that was set but empty is restored rather than
// unset.
VariavelAmbiente::VariavelAmbiente(const char *nome, const QByteArray &valor)
    : nome_(nome), existia_(qEnvironmentVariableIsSet(nome)), anterior_(qgetenv(nome)) {
    qputenv(nome, valor);
}

VariavelAmbiente::~VariavelAmbiente() {
    if (existia_)
        qputenv(nome_, anterior_);
    else
        qunsetenv(nome_);
}

QString PastaPrograma::usuario(const QString &relativo) const {
    return usuario_.filePath(QStringLiteral("QuiloraVoda/") + relativo);
}

QString PastaPrograma::caminho(const QString &relativo) const {
    // An empty argument yields the folder itself.
    return relativo.isEmpty() ? dir_.path() : dir_.filePath(relativo);
}

void PastaPrograma::escreveIni(const QString &conteudo) const {
    QFile f(ini());
    // Truncating makes the ini hold exactly the given text.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(conteudo.toUtf8());
}

QString PastaPrograma::leIni() const {
    QFile f(ini());
    // A missing ini reads as an empty string.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void PastaPrograma::instalaDriver(const QString &origem, const QString &versao) const {
    const QString nome = Plataforma::nomeDriver();
    auto copia = [](const QString &de, const QString &para) {
        if (!QFile::copy(de, para))
            ADD_FAILURE() << "driver não copiado: " << de.toStdString() << " -> " << para.toStdString();
    };
#ifdef Q_OS_WIN
    // The version is the library's resource: the build gives the test driver one copy per version the
    // tests name (libmfe_teste-9.8.7.dll); the emulated driver carries its own.
    const QString comVersao =
        QString(origem).replace(QLatin1String(".dll"), QLatin1Char('-') + versao + ".dll");
    // Falls back to the unversioned library when no version is asked for or no copy exists for it.
    copia(!versao.isEmpty() && QFileInfo::exists(comVersao) ? comVersao : origem, caminho(nome));
#else
    if (versao.isEmpty()) {
        copia(origem, caminho(nome));
        return;
    }
    // For example, version 9.8.7 gives the file name.9.8.7 plus a symlink named name, whose
    // relative target resolves inside the folder.
    copia(origem, caminho(nome + QLatin1Char('.') + versao));
    QFile::link(nome + QLatin1Char('.') + versao, caminho(nome));
#endif
}

void PastaPrograma::copiaAjudas(const QStringList &arquivos) const {
    QDir().mkpath(caminho(QStringLiteral("HELP")));
    QDir origem(QStringLiteral(QV_DADOS "/HELP"));
    const QStringList lista =
        arquivos.isEmpty() ? origem.entryList({QStringLiteral("*.HLP")}, QDir::Files) : arquivos;
    for (const QString &a : lista)
        QFile::copy(origem.filePath(a), caminho(QStringLiteral("HELP/") + a));
}

TFQuilora &TesteDeJanela::abre() {
    // Replaces, and so destroys, any window opened earlier in the same test.
    janela = std::make_unique<TFQuilora>();
    return *janela;
}

TFQuilora &TesteDeJanela::abreComDriver(const char *driver) {
    pasta.instalaDriver(QString::fromUtf8(driver));
    pasta.escreveIni("[DEFAULT]\nACESSO=DLL\n");
    abre();
    // The driver controller is built after the window, on the library just installed.
    drv = std::make_unique<ControleDriver>(pasta.caminho(Plataforma::nomeDriver()));
    return *janela;
}

TFQuilora &TesteDeJanela::abreNoIntegrador() {
    // Both exchange folders exist before the window opens.
    pasta.escreveIni(QStringLiteral("[DEFAULT]\nACESSO=INTEGRADOR\n\n[INTEGRADOR]\nPASTA=%1\n").arg(raiz));
    QDir().mkpath(raiz + QStringLiteral("/Input"));
    QDir().mkpath(raiz + QStringLiteral("/Output"));
    return abre();
}

void TesteDeJanela::TearDown() {
    // The window goes first: its pages may still reach the driver and the dialogs as they close.
    janela.reset();
    drv.reset();
}

IntegradorDeTeste::IntegradorDeTeste(const QString &raiz) : raiz_(raiz) {
    QDir().mkpath(raiz + QStringLiteral("/Input"));
    QDir().mkpath(raiz + QStringLiteral("/Output"));
    // Polls every 20 ms, so responses appear only while the test runs an event loop.
    QObject::connect(&relogio_, &QTimer::timeout, [this] { responde(); });
    relogio_.start(20);
}

void IntegradorDeTeste::responde() {
    // Captures the digits of the request's identifier, which name the response file and are echoed
    // in it.
    static const QRegularExpression id(QStringLiteral("<Identificador>\\s*<Valor>(\\d+)</Valor>"));
    QDir entrada(raiz_ + QStringLiteral("/Input"));
    for (const QString &nome : entrada.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        QFile f(entrada.filePath(nome));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray requisicao = f.readAll();
        const auto m = id.match(QString::fromUtf8(requisicao));
        f.close();
        // Each request file is deleted once read, even without an identifier, so no file is
        // answered twice; unmatched ones get no response.
        f.remove();
        if (!m.hasMatch())
            continue;
        requisicoes << requisicao;
        // retorno is escaped as XML text, so any bytes the test sets arrive intact inside the
        // retorno element.
        const std::string r =
            xmlutil::escapaTexto(std::string_view(retorno.constData(), size_t(retorno.size())));
        QFile resposta(raiz_ + QStringLiteral("/Output/resposta") + m.captured(1) + QStringLiteral(".xml"));
        resposta.open(QIODevice::WriteOnly);
        resposta.write("<?xml version=\"1.0\" encoding=\"utf-8\"?><Integrador><Identificador><Valor>" +
                       m.captured(1).toUtf8() + "</Valor></Identificador><Resposta><retorno>" +
                       QByteArray::fromStdString(r) + "</retorno></Resposta></Integrador>");
        // Counts written responses; requisicoes keeps the matched request bodies in order.
        ++respondidas;
    }
}

QByteArray leArquivo(const QString &caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escreveArquivo(const QString &caminho, const QByteArray &dados) {
    // Parent folders are created first; failing to open or a short write throws.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size())
        throw std::runtime_error("arquivo não gravado: " + caminho.toStdString());
}

QStringList linhas(const QString &texto) {
    QString t = texto;
    // Paragraph separators count as line breaks; a trailing newline yields an empty last element.
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

QStringList memo(TFQuilora &j, int pagina, bool resposta) {
    PaginaOperacao *pg = j.pagina(pagina);
    return linhas((resposta ? pg->MemoResposta() : pg->MemoComando())->toPlainText());
}

bool habilitado(TFQuilora &j, const QString &nome) {
    return achar<QWidget>(&j, nome)->isEnabled();
}

QString rotulo(TFQuilora &j, const QString &nome) {
    QWidget *w = achar<QWidget>(&j, nome);
    // Finds the caption through the label's buddy; returns empty when no label points at the
    // widget.
    for (QLabel *l : j.findChildren<QLabel *>())
        if (l->buddy() == w)
            return l->text();
    return {};
}

namespace {
QWindow *janelaVisivel(QWidget *w) {
    QWidget *topo = w->window();
    // A hidden top-level window is shown and awaited, because QTest delivers events to the exposed
    // native window.
    if (!topo->isVisible()) {
        topo->show();
        if (!QTest::qWaitForWindowExposed(topo))
            throw std::runtime_error("janela não exposta: " + topo->objectName().toStdString());
    }
    return topo->windowHandle();
}
} // namespace

void clica(QWidget *w) {
    QWindow *janela = janelaVisivel(w);
    const std::string nome = w->objectName().toStdString();
    // Checked after showing the top level, because a widget is visible only if its ancestors are.
    if (!w->isVisible())
        throw std::runtime_error("clique em controle oculto: " + nome);
    if (!w->isEnabled())
        throw std::runtime_error("clique em controle desabilitado: " + nome);
    // The click targets the window, so the widget's centre is mapped into top-level coordinates.
    QTest::mouseClick(janela, Qt::LeftButton, Qt::NoModifier, w->mapTo(w->window(), w->rect().center()));
}

void clica(QObject *raiz, const QString &nome) {
    clica(achar<QWidget>(raiz, nome));
}

void clicaAba(QTabWidget *pc, int indice) {
    QTabBar *barra = pc->tabBar();
    QWindow *janela = janelaVisivel(barra);
    // A hidden or disabled tab throws instead of clicking something else on the bar.
    if (!pc->isTabVisible(indice) || !pc->isTabEnabled(indice))
        throw std::runtime_error("aba oculta ou desabilitada: " + pc->objectName().toStdString());
    QTest::mouseClick(janela, Qt::LeftButton, Qt::NoModifier,
                      barra->mapTo(barra->window(), barra->tabRect(indice).center()));
}

void tecla(QWidget *w, Qt::Key k, Qt::KeyboardModifiers m) {
    QTest::keyClick(janelaVisivel(w), k, m);
}

void digita(QWidget *w, const QString &texto) {
    QWindow *janela = janelaVisivel(w);
    // Clicks only when not focused, so consecutive calls keep typing where the caret is.
    if (!w->hasFocus()) {
        // As a user does: a click into the field, then the caret where the text goes (the start of a masked
        // field, the end of any other).
        clica(w);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            QTest::keyClick(janela, e->inputMask().isEmpty() ? Qt::Key_End : Qt::Key_Home);
    }
    for (QChar c : texto)
        QTest::keyClick(janela, c.toLatin1());
}

QString GravadorDialogos::escolheArquivo(QFileDialog *d) {
    // Keeps the filters the dialog offered and answers with the path the test set beforehand.
    filtrosVistos = d->nameFilters();
    return proximoArquivo;
}

bool GravadorDialogos::imprime(QPrintDialog *d) {
    ++impressoes;
    // Every request is counted; an empty impressaoEm means cancel, anything else prints to that
    // PDF path.
    if (impressaoEm.isEmpty())
        return false;
    d->printer()->setOutputFormat(QPrinter::PdfFormat);
    d->printer()->setOutputFileName(impressaoEm);
    return true;
}

// The recorded boxes' texts, in the order they were recorded.
QStringList GravadorDialogos::textos() const {
    QStringList r;
    for (const Caixa &c : caixas)
        r << c.texto;
    return r;
}
