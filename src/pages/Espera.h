// Runs one device call on the device thread while the window keeps painting: wait cursor, user input
// held back, and after a moment a modal wait dialog with the elapsed time (and for Integrador requests
// the time left and "Cancelar").
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

class QWidget;

namespace Espera {

// Returns the call's result; an exception raised by the call is raised again here, on the window's thread.
QByteArray executa(QWidget *pai, const QString &operacao, std::function<QByteArray()> chamada,
                   std::optional<QDateTime> prazo = std::nullopt, std::atomic<bool> *cancelar = nullptr);

// How long the call waits before the dialog shows (tests set 0 to see it at once). Returns the delay it
// replaces.
int defineAtrasoDialogo(int ms);

} // namespace Espera
