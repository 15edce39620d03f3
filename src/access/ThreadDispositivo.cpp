/*
 * Lazily built singleton that owns one worker thread and a plain QObject living on it. executa
 * queues each task to that object, so tasks run one at a time, in submission order. It then posts
 * the follow-up to the caller's context.
 */
#include "access/ThreadDispositivo.h"

#include <QMetaObject>
#include <QPointer>

ThreadDispositivo &ThreadDispositivo::instancia() {
    static ThreadDispositivo t;
    return t;
}

ThreadDispositivo::ThreadDispositivo() {
    thread_.setObjectName(QStringLiteral("dispositivo"));
    trabalhador_ = new QObject;
    trabalhador_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, trabalhador_, &QObject::deleteLater);
    thread_.start();
}

ThreadDispositivo::~ThreadDispositivo() {
    thread_.quit();
    thread_.wait();
}

void ThreadDispositivo::executa(std::function<void()> tarefa, QObject *contexto,
                                std::function<void()> depois) {
    QMetaObject::invokeMethod(
        trabalhador_,
        [tarefa = std::move(tarefa), alvo = QPointer<QObject>(contexto),
         depois = std::move(depois)]() mutable {
            tarefa();
            // The QPointer is null once contexto is destroyed, so 'depois' is dropped rather than
            // posted to a dead object.
            if (QObject *c = alvo.data())
                QMetaObject::invokeMethod(c, std::move(depois), Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
