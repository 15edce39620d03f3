#include "pages/Espera.h"

#include "access/ThreadDispositivo.h"
#include "logic/Contagem.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

namespace Espera {

namespace {
int g_atraso = 400;

// Keeps mouse and keyboard away from everything but the wait dialog while a call is in flight. Input from
// the windowing system reaches the dialog's window handle (QWindow) before any of its widgets, so both
// count as the dialog.
class FiltroEntrada : public QObject {
public:
    QWidget *permitido = nullptr;
    bool eventFilter(QObject *o, QEvent *e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            return !doDialogo(o);
        case QEvent::Close: // the dialog never closes by itself, nor does the window under it
            return true;
        default:
            return false;
        }
    }

private:
    bool doDialogo(QObject *o) const {
        if (!permitido || !permitido->isVisible())
            return false;
        if (auto *w = qobject_cast<QWidget *>(o))
            return w == permitido || permitido->isAncestorOf(w);
        if (auto *j = qobject_cast<QWindow *>(o))
            return j == permitido->windowHandle();
        return false;
    }
};

// Esc does what "Cancelar" does, where the wait can be cancelled; the dialog never closes by itself.
class DialogoEspera : public QDialog {
public:
    using QDialog::QDialog;
    QPushButton *cancelar = nullptr;
    void reject() override {
        if (cancelar && cancelar->isEnabled())
            cancelar->click();
    }
};
} // namespace

int defineAtrasoDialogo(int ms) {
    return std::exchange(g_atraso, ms);
}

void executa(QWidget *pai, const QString &operacao, std::function<void()> chamada,
             std::optional<std::chrono::seconds> limite, std::atomic<bool> *cancelar) {
    QEventLoop loop;
    bool terminou = false;
    std::exception_ptr excecao;

    DialogoEspera dlg(pai);
    dlg.setObjectName(QStringLiteral("DlgEspera"));
    dlg.setWindowTitle(QStringLiteral("Aguarde"));
    dlg.setModal(true);
    dlg.setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto *lay = new QVBoxLayout(&dlg);
    auto *lblOp = new QLabel(QStringLiteral("Executando %1...").arg(operacao), &dlg);
    auto *lblTempo = new QLabel(&dlg);
    lblTempo->setObjectName(QStringLiteral("LblTempoEspera"));
    lay->addWidget(lblOp);
    lay->addWidget(lblTempo);
    QPushButton *btn = nullptr;
    if (cancelar) {
        btn = new QPushButton(QStringLiteral("Cancelar"), &dlg);
        btn->setObjectName(QStringLiteral("BtnCancelarEspera"));
        lay->addWidget(btn);
        dlg.cancelar = btn;
        QObject::connect(btn, &QPushButton::clicked, &dlg, [cancelar, btn] {
            cancelar->store(true);
            btn->setEnabled(false);
        });
        // Space and Return act on it as soon as the dialog shows.
        btn->setDefault(true);
        btn->setFocus();
    }
    QElapsedTimer relogio;
    relogio.start();
    auto atualiza = [&] { lblTempo->setText(Contagem::textoTempo(relogio.elapsed(), limite)); };
    atualiza();
    QTimer relogioTela;
    QObject::connect(&relogioTela, &QTimer::timeout, &dlg, atualiza);
    relogioTela.start(250);
    QTimer::singleShot(g_atraso, &dlg, [&] {
        if (!terminou)
            dlg.show();
    });

    FiltroEntrada filtro;
    filtro.permitido = &dlg;
    qApp->installEventFilter(&filtro);

    ThreadDispositivo::instancia().executa(
        [&] {
            try {
                chamada();
            } catch (...) {
                excecao = std::current_exception();
            }
        },
        &loop,
        [&] {
            terminou = true;
            loop.quit();
        });
    if (!terminou)
        loop.exec();
    qApp->removeEventFilter(&filtro);
    dlg.hide();
    if (excecao)
        std::rethrow_exception(excecao);
}

} // namespace Espera
