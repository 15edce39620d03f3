// Every modal box, the shared file dialog and the hand-off of a file to the desktop's default handler go
// through here, so tests can record and answer them.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class QFileDialog;
class QPrintDialog;
class QUrl;

class Dialogos {
public:
    virtual ~Dialogos() = default;

    // Information box with one button whose caption is 'botao' (MostraAviso).
    virtual void aviso(QWidget *pai, const QString &titulo, const QString &mensagem, const QString &botao);
    // Plain message box.
    virtual void mensagem(QWidget *pai, const QString &mensagem);
    // The window's standard error box for an error that ended an action.
    virtual void erro(QWidget *pai, const QString &mensagem);
    // The shared open dialog; returns the chosen path or an empty text when cancelled.
    virtual QString escolheArquivo(QFileDialog *dialogo);
    // The print dialog; true when the user confirms (its printer is then set up as chosen).
    virtual bool imprime(QPrintDialog *dialogo);
    // Opens a file or an address with the desktop's default handler (normally the browser).
    virtual void abreUrl(const QUrl &url);

    static Dialogos &atual();
    // Installs another implementation (tests); nullptr restores the real boxes. Not owned. Returns the
    // implementation it replaces (nullptr for the real boxes).
    static Dialogos *instala(Dialogos *d);
};

// Makes a file dialog tell files apart by their names only, never by reading them. The dialog's file list
// otherwise opens every file of the folder it shows to guess its type, and a file this process opens and
// closes drops the locks SQLite holds on it: the call history beside the files would lose its writes to
// the next program that opens it.
void semLerArquivos(QFileDialog *dialogo);

// The title of message boxes that have no title of their own.
QString tituloAplicacao(QWidget *pai);
