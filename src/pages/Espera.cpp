#include "Espera.h"

#include "ThreadDispositivo.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace Espera {

namespace {
int g_atraso = 400;

// Keeps mouse and keyboard away from everything but the wait dialog while a call is in flight.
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
        case QEvent::Close: {
            auto *w = qobject_cast<QWidget *>(o);
            if (permitido && permitido->isVisible() && w && (w == permitido || permitido->isAncestorOf(w)) &&
                e->type() != QEvent::Close)
                return false;
            return true;
        }
        default:
            return false;
        }
    }
};

QString segundos(qint64 ms) {
    return QStringLiteral("%1 s").arg((ms + 999) / 1000);
}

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

QByteArray executa(QWidget *pai, const QString &operacao, std::function<QByteArray()> chamada,
                   std::optional<QDateTime> prazo, std::atomic<bool> *cancelar) {
    QEventLoop loop;
    bool terminou = false;
    QByteArray resultado;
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
    }
    QElapsedTimer relogio;
    relogio.start();
    auto atualiza = [&] {
        QString t = QStringLiteral("Tempo decorrido: %1").arg(segundos(relogio.elapsed()));
        if (prazo)
            t += QStringLiteral("\nTempo restante: %1")
                     .arg(segundos(std::max<qint64>(0, QDateTime::currentDateTime().msecsTo(*prazo))));
        lblTempo->setText(t);
    };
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
                resultado = chamada();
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
    return resultado;
}

} // namespace Espera
