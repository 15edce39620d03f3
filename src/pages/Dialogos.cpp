#include "pages/Dialogos.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPushButton>
#include <utility>

namespace {
Dialogos *g_instalado = nullptr;

// Icons and type names from the file's name and kind.
class IconesPeloNome : public QAbstractFileIconProvider {
public:
    QIcon icon(const QFileInfo &info) const override {
        return QAbstractFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo &info) const override {
        if (info.isDir())
            return QAbstractFileIconProvider::type(info);
        return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    }
    using QAbstractFileIconProvider::icon;
};
} // namespace

void semLerArquivos(QFileDialog *dialogo) {
    static IconesPeloNome icones;
    dialogo->setIconProvider(&icones);
}

Dialogos &Dialogos::atual() {
    static Dialogos real;
    return g_instalado ? *g_instalado : real;
}

Dialogos *Dialogos::instala(Dialogos *d) {
    return std::exchange(g_instalado, d);
}

QString tituloAplicacao(QWidget *pai) {
    QWidget *w = pai ? pai->window() : nullptr;
    return w && !w->windowTitle().isEmpty() ? w->windowTitle() : QApplication::applicationName();
}

void Dialogos::aviso(QWidget *pai, const QString &titulo, const QString &mensagem, const QString &botao) {
    QMessageBox box(QMessageBox::Information, titulo, mensagem, QMessageBox::NoButton, pai);
    box.addButton(botao, QMessageBox::AcceptRole);
    box.exec();
}

void Dialogos::mensagem(QWidget *pai, const QString &mensagem) {
    QMessageBox box(QMessageBox::NoIcon, tituloAplicacao(pai), mensagem, QMessageBox::Ok, pai);
    box.exec();
}

void Dialogos::erro(QWidget *pai, const QString &mensagem) {
    QMessageBox box(QMessageBox::Critical, tituloAplicacao(pai), mensagem, QMessageBox::Ok, pai);
    box.exec();
}

QString Dialogos::escolheArquivo(QFileDialog *dialogo) {
    // Every dialog the console shows goes by names only (the history's files must not be opened).
    semLerArquivos(dialogo);
    const int escolha = dialogo->exec();
    // The completion list of a typed file name can outlive the dialog as the active popup: the next
    // click in the window would only close it. It goes with the dialog.
    for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    if (escolha != QDialog::Accepted || dialogo->selectedFiles().isEmpty())
        return {};
    return dialogo->selectedFiles().constFirst();
}

void Dialogos::abreUrl(const QUrl &url) {
    // What the desktop does when nothing can open the target is the desktop's own business.
    QDesktopServices::openUrl(url);
}

bool Dialogos::imprime(QPrintDialog *dialogo) {
    return dialogo->exec() == QDialog::Accepted;
}
