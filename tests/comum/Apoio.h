// Test support: a program folder staged in a temporary directory, dialogs that are recorded instead of
// shown, and guards that put every test seam back as it was.
#pragma once

#include "access/Plataforma.h"
#include "app/UQuilora.h"
#include "comum/Impressao.h"
#include "pages/Dialogos.h"

#include <QLibrary>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#ifdef Q_OS_LINUX
#include <sys/fsuid.h>
#endif

class QTabWidget;

struct Caixa {
    QString tipo; // "aviso", "mensagem", "erro"
    QString titulo;
    QString texto;
};

class GravadorDialogos : public Dialogos {
public:
    GravadorDialogos() : anterior_(Dialogos::instala(this)) {}
    ~GravadorDialogos() override { Dialogos::instala(anterior_); }
    GravadorDialogos(const GravadorDialogos &) = delete;
    GravadorDialogos &operator=(const GravadorDialogos &) = delete;
    void aviso(QWidget *, const QString &t, const QString &m, const QString &b) override {
        caixas.push_back({QStringLiteral("aviso"), t, m});
        botoes << b;
    }
    void mensagem(QWidget *, const QString &m) override {
        caixas.push_back({QStringLiteral("mensagem"), {}, m});
    }
    void erro(QWidget *, const QString &m) override { caixas.push_back({QStringLiteral("erro"), {}, m}); }
    QString escolheArquivo(QFileDialog *d) override;
    bool imprime(QPrintDialog *d) override;
    void abreUrl(const QUrl &u) override { urls << u; }
    QStringList textos() const; // the boxes' texts, in order
    QList<Caixa> caixas;
    QStringList botoes;
    QString proximoArquivo;    // the next path the file dialog "chooses" (empty: the user cancels)
    QStringList filtrosVistos; // the dialog's filters while it ran
    QList<QUrl> urls;          // what was handed to the desktop's default handler
    QString impressaoEm; // the print dialog is confirmed with the printer writing this PDF (empty: cancelled)
    int impressoes = 0;  // print dialogs shown

private:
    Dialogos *anterior_;
};

// The wait dialog's delay for the life of the guard.
class AtrasoDialogo {
public:
    explicit AtrasoDialogo(int ms);
    ~AtrasoDialogo();
    AtrasoDialogo(const AtrasoDialogo &) = delete;
    AtrasoDialogo &operator=(const AtrasoDialogo &) = delete;

private:
    int anterior_;
};

// An environment variable for the life of the guard.
class VariavelAmbiente {
public:
    VariavelAmbiente(const char *nome, const QByteArray &valor);
    ~VariavelAmbiente();
    VariavelAmbiente(const VariavelAmbiente &) = delete;
    VariavelAmbiente &operator=(const VariavelAmbiente &) = delete;

private:
    const char *nome_;
    bool existia_;
    QByteArray anterior_;
};

#ifdef Q_OS_LINUX
// The calling thread touches files as an unprivileged user: the test's way to meet a folder it may not
// write even when it runs as root. (Linux only: on Windows a folder's access list is the test user's own.)
class ComoOutroUsuario {
public:
    ComoOutroUsuario() : anterior_(static_cast<int>(setfsuid(65534))) {}
    ~ComoOutroUsuario() { setfsuid(static_cast<uid_t>(anterior_)); }
    ComoOutroUsuario(const ComoOutroUsuario &) = delete;
    ComoOutroUsuario &operator=(const ComoOutroUsuario &) = delete;

private:
    int anterior_;
};
#endif

// Another program holding a SQLite database's write lock, for the life of the guard
// (tests/fixtures/trava_historico).
class TravaDeBanco {
public:
    explicit TravaDeBanco(const QString &arquivo);
    ~TravaDeBanco();
    TravaDeBanco(const TravaDeBanco &) = delete;
    TravaDeBanco &operator=(const TravaDeBanco &) = delete;

private:
    QProcess p_;
};

// A connection of the test's own to a SQLite file (the call history), for what the console does not show.
class ConexaoDeTeste {
public:
    explicit ConexaoDeTeste(const QString &arquivo);
    ~ConexaoDeTeste();
    ConexaoDeTeste(const ConexaoDeTeste &) = delete;
    ConexaoDeTeste &operator=(const ConexaoDeTeste &) = delete;
    // The first column of the first row (invalid when there is none, or the statement fails).
    QVariant valor(const QString &sql);
    bool executa(const QString &sql);

private:
    QString nome_;
};

// A program folder: the console "runs" from it, with its .ini, HELP and driver there, and it is the
// current folder. The user's data folder is a temporary one of its own, so no test ever writes into the
// real one. All three are put back when the folder goes.
class PastaPrograma {
public:
    PastaPrograma();
    ~PastaPrograma();
    PastaPrograma(const PastaPrograma &) = delete;
    PastaPrograma &operator=(const PastaPrograma &) = delete;
    QString caminho(const QString &relativo = {}) const;
    QString ini() const { return caminho(QStringLiteral("QuiloraVoda.ini")); }
    void escreveIni(const QString &conteudo) const;
    // Copies a driver library in as the driver name (with a versioned file and a link when 'versao' is
    // given).
    void instalaDriver(const QString &origem, const QString &versao = {}) const;
    void copiaAjudas(const QStringList &arquivos = {}) const; // all when empty
    QString leIni() const;
    // The user's data folder, with its trailing separator (not created: the console makes it when it
    // needs it).
    QString usuario(const QString &relativo = {}) const;

private:
    QTemporaryDir dir_;
    QTemporaryDir usuario_;
    QString usuarioAnterior_;
    QString executavelAnterior_;
    QString pastaAnterior_;
};

// The test driver loaded by the console, reached through its control entries.
struct ControleDriver {
    explicit ControleDriver(const QString &caminho) : lib(caminho) { lib.load(); }
    void resposta(const QByteArray &r) {
        reinterpret_cast<void (*)(const char *)>(lib.resolve("TesteDefineResposta"))(r.constData());
    }
    void atraso(int ms) { reinterpret_cast<void (*)(int)>(lib.resolve("TesteDefineAtraso"))(ms); }
    // The last call as "Nome(arg,arg,...)": as text, and byte for byte.
    QString ultima() { return QString::fromUtf8(ultimaBytes()); }
    QByteArray ultimaBytes() {
        return QByteArray(reinterpret_cast<const char *(*)()>(lib.resolve("TesteUltimaChamada"))());
    }
    int chamadas() { return reinterpret_cast<int (*)()>(lib.resolve("TesteChamadas"))(); }
    QLibrary lib;
};

// Plays the Integrador from the test's own event loop (which runs while the console waits): every
// request file that appears in <raiz>/Input is taken and answered in <raiz>/Output, under the request's
// identifier, with 'retorno' as the reply string.
class IntegradorDeTeste {
public:
    explicit IntegradorDeTeste(const QString &raiz);
    QByteArray retorno;
    int respondidas = 0;
    QList<QByteArray> requisicoes; // the request files taken, byte for byte

private:
    void responde();
    QString raiz_;
    QTimer relogio_;
};

// The fixture of the window tests. Each test gets a program folder of its own (the current folder too),
// dialogs recorded instead of shown, and opens the console in the access it chooses; every seam and the
// console state go back as they were when the test ends, whatever it did. Test files name their suites
// after it: "using PaginasVenda = TesteDeJanela;".
class TesteDeJanela : public ::testing::Test {
protected:
    // The console as it starts with the program folder as the test left it (no .ini unless it wrote one).
    TFQuilora &abre();
    // In DLL access on a driver library (the test driver by default), reached through 'drv'.
    TFQuilora &abreComDriver(const char *driver = QV_DRIVER_TESTE);
    // In Integrador access on 'raiz' (<pasta>/Integrador), with its Input and Output. Nothing answers there
    // unless the test plays the Integrador (IntegradorDeTeste) or starts its emulator.
    TFQuilora &abreNoIntegrador();
    void TearDown() override;

    PastaPrograma pasta;
    GravadorDialogos dlg;
    const QString raiz = pasta.caminho(QStringLiteral("Integrador"));
    std::unique_ptr<TFQuilora> janela;
    std::unique_ptr<ControleDriver> drv;
};

// Finds a child by object name or fails the test.
template <typename T> T *achar(QObject *raiz, const QString &nome) {
    T *w = raiz->findChild<T *>(nome);
    if (!w)
        throw std::runtime_error(("controle ausente: " + nome).toStdString());
    return w;
}

// A file's bytes (empty when it cannot be read); a file written whole, its folders made first.
QByteArray leArquivo(const QString &caminho);
void escreveArquivo(const QString &caminho, const QByteArray &dados);

// Text lines of a memo.
QStringList linhas(const QString &texto);

// A page's reply memo (or its command memo) as lines.
QStringList memo(TFQuilora &j, int pagina, bool resposta = true);
// Whether the window's control of that name is enabled.
bool habilitado(TFQuilora &j, const QString &nome);
// The caption of a control: the text of the label whose buddy it is (empty when none).
QString rotulo(TFQuilora &j, const QString &nome);

// Input as the windowing system delivers it: to the window handle (QWindow) of the widget's top-level
// window, which is shown first when it is not yet. A click goes to the centre of the widget; it raises
// (failing the test) when the widget is hidden or disabled, because a user could not click it.
void clica(QWidget *w);
void clica(QObject *raiz, const QString &nome);
// A click on the tab of a sub-page control.
void clicaAba(QTabWidget *pc, int indice);
// A key typed into the window that holds 'w' (the window's focused widget receives it).
void tecla(QWidget *w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier);
// Text typed, one key per character (Latin-1), into the window that holds 'w'. A field without the focus is
// clicked first, and the caret put where the text goes (the start of a masked field, the end of any other).
void digita(QWidget *w, const QString &texto);
