// The console as a process of its own, for the tests that kill it in the middle of a call. It opens on a
// program folder prepared by the test, drives its own window, and says on its standard output what it has
// done:
//   console_filho PASTA venda CODIGO ARQUIVO   one sale of ARQUIVO on its page ("vendendo" before it)
//   console_filho PASTA laco CODIGO            calls one after another, without end; "concluida ID" after
//                                              each, ID being its row in the history
#include "access/Plataforma.h"
#include "comum/Apoio.h"
#include "xmlutil/XmlDoc.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <iostream>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    xmlutil::inicializa();
    const QString pasta = QString::fromLocal8Bit(argv[1]);
    const QString modo = QString::fromLocal8Bit(argv[2]);
    const QString codigo = QString::fromLocal8Bit(argv[3]);
    Plataforma::defineExecutavel(QDir(pasta).filePath(QStringLiteral("QuiloraVoda")));
    QDir::setCurrent(pasta);
    GravadorDialogos dialogos; // message boxes are recorded, never shown
    TFQuilora j;
    j.show();
    if (modo == QLatin1String("venda") && argc > 4) {
        clica(&j, "BtnEnviarDadosVenda");
        achar<QLineEdit>(&j, "EdtCodAtiv_8")->setText(codigo);
        achar<QLineEdit>(&j, "EdtCFe")->setText(QString::fromLocal8Bit(argv[4]));
        clica(&j, "BtnMostra_8");
        std::cout << "vendendo" << std::endl;
        clica(&j, "BtnExecuta_8");
        std::cout << "respondida" << std::endl;
        return 0;
    }
    const struct {
        const char *botao, *codigo;
        int pagina;
    } chamadas[] = {{"BtnConsultarSAT", nullptr, 0},
                    {"BtnConsultarStatus", "EdtCodAtiv_5", 5},
                    {"BtnFimAFim", "EdtCodAtiv_4", 4}};
    for (unsigned i = 0;; ++i) {
        const auto &c = chamadas[i % 3];
        clica(&j, c.botao);
        if (c.codigo)
            achar<QLineEdit>(&j, c.codigo)->setText(codigo);
        clica(&j, QStringLiteral("BtnMostra_%1").arg(c.pagina));
        clica(&j, QStringLiteral("BtnExecuta_%1").arg(c.pagina));
        const auto ultima = j.estado.historico.linhas({}, 0, 1);
        if (ultima.isEmpty())
            return 1;
        std::cout << "concluida " << ultima.first().id << std::endl;
        dialogos.caixas.clear();
    }
}
