// Setting the emulated device up and looking after it, in both access modes: network configuration,
// signature, code change by the emergency code, blocking, the log and an earlier session's reply.
#include "e2e/ConsoleEmulado.h"
#include "pages/PaginaOperacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>

namespace {

// Each test runs once per access parameter. The helpers drive a page through its own buttons, then
// read the reply either from the page's memo or from the console's state.
class ConfiguracaoEmulada : public ConsoleNosDoisAcessos {
protected:
    // Opens the page, fills it, runs Mostrar and Executar; returns the reply string as the memo shows it
    // (after the Integrador reply block, if any).
    QString executa(TFQuilora &j, const char *botao, int p, const std::function<void()> &entradas = {}) {
        // The page's button opens the page first; only then are its entries filled, and then
        // Mostrar and Executar run.
        clica(&j, botao);
        if (entradas)
            entradas();
        clica(&j, QStringLiteral("BtnMostra_%1").arg(p));
        clica(&j, QStringLiteral("BtnExecuta_%1").arg(p));
        const QStringList l = linhas(j.pagina(p)->MemoResposta()->toPlainText());
        const qsizetype fim = l.indexOf(QString(54, QLatin1Char('-')));
        return l.value(l.value(0).startsWith(QLatin1String("---- Resposta XML Integrador")) ? fim + 1 : 0);
    }
    QLineEdit *edicao(TFQuilora &j, const char *nome) { return achar<QLineEdit>(&j, nome); }
    // The reply's fields, counted from 0.
    QStringList campos(TFQuilora &j) {
        // Field 1 is the result code the tests compare. value() on a missing field gives an empty
        // string instead of failing.
        return QString::fromUtf8(j.estado.RetornoMFE).split(QLatin1Char('|'));
    }
};

} // namespace

TEST_P(ConfiguracaoEmulada, PreparaECuidaDoEquipamento) {
    TFQuilora &j = abre();
    // The console opens without showing any box, so every box counted later comes from the steps
    // below.
    ASSERT_TRUE(dlg.caixas.isEmpty());
    ativa(j);
    ASSERT_EQ(campos(j).value(1), "04000");
    const QString decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");

    // One network: the device keeps it in the first slot, the others "NA".
    EXPECT_EQ(executa(j, "BtnConfInterface", 1,
                      [&] {
                          // The proxy combo gets a click and then two Down keys, so the choice
                          // moves down two entries. The status below reads it back as
                          // <proxy>2</proxy>.
                          edicao(j, "LblEdtCodRede")->setText("codigo123");
                          auto *proxy = achar<QComboBox>(&j, "cboProxy");
                          clica(proxy);
                          tecla(proxy, Qt::Key_Down);
                          tecla(proxy, Qt::Key_Down);
                      })
                  .section('|', 1, 1),
              "12000");
    // Runs the status page and checks code 10000. It turns the reply's escaped quotes (\") back
    // into plain quotes so the slots can be compared with the XML literals. It returns fields 33
    // to 36, the four network slots.
    auto status = [&] {
        executa(j, "BtnConsultarStatusMFE", 15, [&] { edicao(j, "EdtCodAtiv_15")->setText("codigo123"); });
        QStringList c = campos(j);
        EXPECT_EQ(c.value(1), "10000");
        for (QString &x : c)
            x.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        return c.mid(33, 4);
    };
    EXPECT_EQ(status(), (QStringList{decl + "<config><tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan>"
                                            "<proxy>2</proxy></config>",
                                     "NA", "NA", "NA"}));

    // Both networks: a fixed address typed after choosing "IP FIXO", the carrier's dial-up data.
    EXPECT_EQ(executa(j, "BtnConfInterfaceMFE", 16,
                      [&] {
                          auto *rede = achar<QComboBox>(&j, "CboMFERede1");
                          clica(rede);
                          tecla(rede, Qt::Key_Down);
                          edicao(j, "EdtMFEIP1")->setText("192.168.0.50");
                          edicao(j, "EdtMFEMask1")->setText("255.255.255.0");
                          edicao(j, "EdtMFEGW1")->setText("192.168.0.1");
                          edicao(j, "EdtMFEDNS11")->setText("8.8.8.8");
                          edicao(j, "EdtMFEDNS21")->setText("8.8.4.4");
                          // Choosing the carrier is what fills the second slot with its dial-up
                          // data, shown in the expected status.
                          clica(&j, "BitVIVO");
                          edicao(j, "LblEdtMFECodRede")->setText("codigo123");
                      })
                  .section('|', 1, 1),
              "12000");
    EXPECT_EQ(
        status(),
        (QStringList{decl + "<config><tipoInter>ETHE</tipoInter><tipoLan>IPFIX</tipoLan>"
                            "<lanIP>192.168.0.50</lanIP><lanMask>255.255.255.0</lanMask>"
                            "<lanGW>192.168.0.1</lanGW><lanDNS1>8.8.8.8</lanDNS1><lanDNS2>8.8.4.4</lanDNS2>"
                            "<proxy>0</proxy><prioridade>0</prioridade></config>",
                     decl + "<config><tipoInter>GPR1</tipoInter><tipoLan>DHCP</tipoLan><proxy>0</proxy>"
                            "<prioridade>1</prioridade><usuario>kyzo</usuario><senha>********</senha>"
                            "<phone>*99#</phone><APN>zap.vivo.com.br</APN></config>",
                     "NA", "NA"}));
    // The APN also appears in the status page's memo, not only in the parsed fields.
    EXPECT_TRUE(j.pagina(15)->MemoResposta()->toPlainText().contains("zap.vivo.com.br"));

    // The application's signature (the one the example sale carries), pasted over several lines.
    QFile arquivoAssinatura(QStringLiteral(QV_DADOS "/exemplos/assinatura.txt"));
    ASSERT_TRUE(arquivoAssinatura.open(QIODevice::ReadOnly));
    const QString assinatura = QString::fromLatin1(arquivoAssinatura.readAll().trimmed());
    // The signature is split into 100, 200 and 44 characters with CR LF and LF between the parts.
    // The association must still succeed with the breaks pasted in.
    ASSERT_EQ(assinatura.size(), 344);
    EXPECT_EQ(executa(j, "BtnAssocAssin", 3,
                      [&] {
                          edicao(j, "EdtCodAtiv3")->setText("codigo123");
                          edicao(j, "EdtCNPJSw")->setText("12345678000195");
                          edicao(j, "EdtCNPJContrib2")->setText("11222333000181");
                          achar<QPlainTextEdit>(&j, "MemoSign")
                              ->setPlainText(assinatura.left(100) + "\r\n" + assinatura.mid(100, 200) + "\n" +
                                             assinatura.mid(300));
                      })
                  .section('|', 1, 2),
              "13000|Assinatura do AC Registrada");

    // A new code authorised by the emergency code; from then on only the new code works.
    EXPECT_EQ(executa(j, "BtnTrocarCodigo", 6,
                      [&] {
                          // A click toggles the check, so it is clicked only when unchecked; the
                          // box ends up checked whatever state it started in.
                          if (!achar<QCheckBox>(&j, "CheckEmergencia")->isChecked())
                              clica(&j, "CheckEmergencia");
                          edicao(j, "EdtCodAtual")->setText("EMERGENCIA123");
                          edicao(j, "EdtNovoCodigo")->setText("novo4567");
                          edicao(j, "EdtNovoCodigo2")->setText("novo4567");
                      })
                  .section('|', 1, 1),
              "18000");
    // Fills the page's EdtCodAtiv_<p> field with the code given and returns only the result code.
    // The qPrintable buffer lasts for the whole call.
    auto comCodigo = [&](const char *botao, int p, const QString &c) {
        return executa(j, botao, p,
                       [&] { edicao(j, qPrintable(QStringLiteral("EdtCodAtiv_%1").arg(p)))->setText(c); })
            .section('|', 1, 1);
    };
    // After the change the old code is answered with 10001 and the new one with 10000.
    EXPECT_EQ(comCodigo("BtnConsultarStatus", 5, "codigo123"), "10001");
    EXPECT_EQ(comCodigo("BtnConsultarStatus", 5, "novo4567"), "10000");

    // Blocked, the device refuses a sale; unblocked, it answers again.
    EXPECT_EQ(comCodigo("BtnBloquearSAT", 11, "novo4567"), "16000");
    // Blocking an already blocked device gives a different code than the first block.
    EXPECT_EQ(comCodigo("BtnBloquearSAT", 11, "novo4567"), "16002");
    auto venda = [&] {
        return executa(j, "BtnEnviarDadosVenda", 8,
                       [&] {
                           edicao(j, "EdtCodAtiv_8")->setText("novo4567");
                           // The recorded file dialog returns this path when BtnEscolhe_8 asks for
                           // a file.
                           dlg.proximoArquivo = QStringLiteral(QV_DADOS "/exemplos/venda.xml");
                           clica(&j, "BtnEscolhe_8");
                       })
            .section('|', 1, 1);
    };
    EXPECT_EQ(venda(), "06006");
    EXPECT_EQ(comCodigo("BtnDesbloquearSAT", 12, "novo4567"), "17000");
    EXPECT_EQ(venda(), "06000");
    // Since the check at the start, only the accepted sale has shown a box; the refused sale
    // showed none.
    ASSERT_EQ(dlg.caixas.size(), 1);
    EXPECT_EQ(dlg.caixas[0].texto, "CFe de retorno salvo na pasta Retornos com nome: Resp_venda.xml");
    // Cleared so that the final check sees only boxes raised after this point.
    dlg.caixas.clear();
    EXPECT_EQ(comCodigo("BtnAtualizarSoft", 13, "novo4567"), "14000");

    // The log, decoded under the reply and scrolled to its end.
    EXPECT_EQ(comCodigo("BtnExtrairLogs", 7, "novo4567"), "15000");
    const QStringList log = linhas(j.pagina(7)->MemoResposta()->toPlainText());
    // The decoded block must follow the reply lines, so its header is never at index 0.
    const qsizetype inicio = log.indexOf("---- Log Decodificado --------------------------------");
    ASSERT_GT(inicio, 0);
    EXPECT_EQ(log.last(), QString(54, '-'));
    // Each event appears exactly once in the decoded part.
    EXPECT_EQ(log.mid(inicio).filter("|SAT|info|equipamento bloqueado pelo contribuinte").size(), 1);
    EXPECT_EQ(log.mid(inicio).filter("|SAT|info|software básico atualizado").size(), 1);

    // The reply of an earlier session, asked for afterwards: the page offers the last session drawn.
    EXPECT_EQ(comCodigo("BtnDesbloquearSAT", 12, "novo4567"), "17099");
    const QString anterior = QString::fromUtf8(j.estado.RetornoMFE);
    const QString sessaoAnterior = j.estado.NumSessao;
    // Opening page 10 fills EdtSessao with the last session drawn.
    clica(&j, "BtnConsNumSessao");
    EXPECT_EQ(edicao(j, "EdtSessao")->text(), sessaoAnterior);
    edicao(j, "EdtCodAtiv_10")->setText("novo4567");
    clica(&j, "BtnMostra_10");
    clica(&j, "BtnExecuta_10");
    // Page 10 must fetch exactly the reply of that earlier session.
    EXPECT_EQ(QString::fromUtf8(j.estado.RetornoMFE), anterior);
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

// The DLL run uses the emulator library. The INTEGRADOR run also starts the emulator process,
// which must exit with code 0 in TearDown.
INSTANTIATE_TEST_SUITE_P(Acessos, ConfiguracaoEmulada, ::testing::Values("DLL", "INTEGRADOR"));
