#include "access/FuncoesDLL.h"

#include "access/Plataforma.h"

bool FuncoesDLL::carrega(const QString &caminho, QString *erro) {
    QString motivo;
    void *biblioteca = Plataforma::carregaBiblioteca(caminho, motivo);
    if (!biblioteca) {
        if (erro)
            *erro = motivo;
        return false;
    }
    const QStringList &nomes = Catalogo::nomesFuncoesDLL();
    for (int i = 0; i < Total; ++i)
        entradas_[static_cast<size_t>(i)] =
            Plataforma::entradaBiblioteca(biblioteca, nomes.at(i).toLatin1().constData());
    return true;
}

QFunctionPointer FuncoesDLL::entrada(const QString &nome) const {
    int p = Catalogo::posicaoFuncaoDLL(nome);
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
    return r ? QByteArray(r) : QByteArray();
}
