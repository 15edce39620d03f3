// The one thread on which every driver call and every Integrador request runs, one at a time, so the
// window keeps painting while the device works. Vendor libraries may keep thread-bound state, so it is
// always the same thread.
#pragma once

#include <QObject>
#include <QThread>
#include <functional>

class ThreadDispositivo {
public:
    static ThreadDispositivo &instancia();
    ~ThreadDispositivo();

    // Runs 'tarefa' on the device thread; 'depois' then runs on the thread of 'contexto' (dropped when the
    // context object is gone first).
    void executa(std::function<void()> tarefa, QObject *contexto, std::function<void()> depois);

private:
    ThreadDispositivo();
    QThread thread_;
    QObject *trabalhador_ = nullptr;
};
