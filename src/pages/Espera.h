// Runs one device call on the device thread while the window keeps painting: wait cursor, user input
// held back, and after a moment a modal wait dialog with the elapsed time (and for Integrador requests
// the time left and "Cancelar"), counted as Contagem::textoTempo counts.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace Espera {

// Returns once the call has run; an exception raised by the call is raised again here, on the window's
// thread. 'limite' is how long the call waits at most (an Integrador request's wait time): the dialog then
// shows the time left.
void executa(QWidget *pai, const QString &operacao, std::function<void()> chamada,
             std::optional<std::chrono::seconds> limite = std::nullopt,
             std::atomic<bool> *cancelar = nullptr);

// How long the call waits before the dialog shows (tests set 0 to see it at once). Returns the delay it
// replaces.
int defineAtrasoDialogo(int ms);

} // namespace Espera
