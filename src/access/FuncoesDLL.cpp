/*
 * Binds the driver library. carrega loads it and fills a fixed table with one entry per catalog
 * name, in catalog order. chama finds an operation's entry by name and calls it with the session
 * number and up to four more arguments, picking the signature from the argument kinds and copying
 * the reply. Until carrega succeeds, every entry is null.
 */
#include "access/FuncoesDLL.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

bool FuncoesDLL::carrega(const QString &caminho, QString *erro) {
    auto lib = std::make_unique<QLibrary>(caminho);
#ifdef Q_OS_WIN
    // While the library loads, the system shows no critical-error dialog; the previous mode is put
    // back right after.
    UINT anterior = SetErrorMode(SEM_FAILCRITICALERRORS);
#endif
    bool ok = lib->load();
#ifdef Q_OS_WIN
    SetErrorMode(anterior);
    SetErrorMode(0);
#endif
    if (!ok) {
        if (erro)
            *erro = lib->errorString();
        return false;
    }
    const QStringList &nomes = Catalogo::nomesFuncoesDLL();
    // A name the library does not export resolves to null, but the rest of the table still fills.
    // chama only reports it when that entry is called.
    for (int i = 0; i < Total; ++i)
        entradas_[static_cast<size_t>(i)] = lib->resolve(nomes.at(i).toLatin1().constData());
    // The library stays loaded for the life of the process; QLibrary does not unload on destruction.
    biblioteca_ = std::move(lib);
    return true;
}

QFunctionPointer FuncoesDLL::entrada(const QString &nome) const {
    int p = Catalogo::posicaoFuncaoDLL(nome);
    // A name the catalog does not know gives -1, so the result is null just as for an unexported
    // entry.
    return p < 0 ? nullptr : entradas_[static_cast<size_t>(p)];
}

namespace {
char *txt(const Argumento &a) {
    return const_cast<char *>(a.texto.constData());
}
} // namespace

QByteArray FuncoesDLL::chama(const Catalogo::Operacao &op, int ns, const std::vector<Argumento> &a) const {
    QFunctionPointer f = entrada(QLatin1String(op.nome));
    if (!f)
        throw ErroEntradaAusente(
            QStringLiteral("A biblioteca do driver não exporta a função \"%1\"; a chamada não "
                           "foi feita.")
                .arg(QLatin1String(op.nome))
                .toStdString());
    // The shape of the call follows the kinds of the parameters after numeroSessao.
    QByteArray forma;
    // Each argument adds one letter, e.g. a text then an int gives "TI". Only the seven shapes
    // below are callable.
    for (const auto &x : a)
        forma += x.inteiro ? 'I' : 'T';
    const char *r = nullptr;
    using RT = char *;
    if (forma.isEmpty())
        r = reinterpret_cast<RT(QV_STDCALL *)(int)>(f)(ns);
    else if (forma == "T")
        r = reinterpret_cast<RT(QV_STDCALL *)(int, char *)>(f)(ns, txt(a[0]));
    else if (forma == "TT")
        r = reinterpret_cast<RT(QV_STDCALL *)(int, char *, char *)>(f)(ns, txt(a[0]), txt(a[1]));
    else if (forma == "TTT")
        r = reinterpret_cast<RT(QV_STDCALL *)(int, char *, char *, char *)>(f)(ns, txt(a[0]), txt(a[1]),
                                                                               txt(a[2]));
    else if (forma == "TI")
        r = reinterpret_cast<RT(QV_STDCALL *)(int, char *, int)>(f)(ns, txt(a[0]), a[1].numero);
    else if (forma == "TITT")
        r = reinterpret_cast<RT(QV_STDCALL *)(int, char *, int, char *, char *)>(f)(
            ns, txt(a[0]), a[1].numero, txt(a[2]), txt(a[3]));
    else if (forma == "ITTI")
        r = reinterpret_cast<RT(QV_STDCALL *)(int, int, char *, char *, int)>(f)(ns, a[0].numero, txt(a[1]),
                                                                                 txt(a[2]), a[3].numero);
    else
        throw std::logic_error("forma de chamada desconhecida");
    // The reply is copied up to its first NUL byte; a null reply gives an empty array.
    return r ? QByteArray(r) : QByteArray();
}
