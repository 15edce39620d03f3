// Binding to the driver library: its seventeen entries and how each is called.
#pragma once

#include "access/Catalogo.h"

#include <QByteArray>
#include <QLibrary>
#include <QString>
#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

#if defined(_WIN32) && !defined(_WIN64)
#define QV_STDCALL __stdcall
#else
#define QV_STDCALL
#endif

// One argument after numeroSessao: an int or an 8-bit text.
struct Argumento {
    bool inteiro = false;
    int numero = 0;
    QByteArray texto;
    static Argumento Int(int n) { return {true, n, {}}; }
    static Argumento Txt(const QByteArray &t) { return {false, 0, t}; }
};

// An entry that the library does not export was asked for.
class ErroEntradaAusente : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FuncoesDLL {
public:
    static constexpr int Total = 17;

    // Loads the library from its full path and resolves the seventeen names in the fixed order.
    // Returns false (and the loader's message in 'erro') when the library will not load.
    bool carrega(const QString &caminho, QString *erro = nullptr);

    QFunctionPointer entrada(const QString &nome) const;
    QFunctionPointer entrada(int posicao) const { return entradas_.at(static_cast<size_t>(posicao)); }

    // Calls the operation's entry with the session number and the other arguments in parameter order and
    // returns a copy of the reply. Raises ErroEntradaAusente, naming the function, when the entry is empty.
    QByteArray chama(const Catalogo::Operacao &op, int numeroSessao,
                     const std::vector<Argumento> &args) const;

private:
    std::array<QFunctionPointer, Total> entradas_{};
    std::unique_ptr<QLibrary> biblioteca_;
};
