// The call history against the real emulator: a console killed in the middle of a sale, in either access
// mode, and started again gets the sale's reply back with one click; a console killed at random points of
// a run of calls leaves a sound database with every completed call in it.
#include "e2e/ConsoleEmulado.h"
#include "historico/Historico.h"
#include "pages/FormHistorico.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>

namespace {
// The console as a process of its own (console_filho.cpp), killed with SIGKILL when the test says so.
class ConsoleFilho {
public:
    explicit ConsoleFilho(const QStringList &argumentos) {
        p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p_.start(QStringLiteral(QV_CONSOLE_FILHO), argumentos);
        p_.waitForStarted();
    }
    ~ConsoleFilho() { mata(); }
    ConsoleFilho(const ConsoleFilho &) = delete;
    ConsoleFilho &operator=(const ConsoleFilho &) = delete;
    void mata() {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished();
        }
    }
    // The rows it said it completed, so far.
    QList<qint64> concluidas() {
        saida_ += p_.readAllStandardOutput();
        QList<qint64> r;
        for (const QByteArray &l : saida_.split('\n'))
            if (l.startsWith("concluida "))
                r << l.mid(10).toLongLong();
        return r;
    }

    QByteArray saida() {
        concluidas();
        return saida_;
    }

private:
    QProcess p_;
    QByteArray saida_;
};

// The history's row of a call in flight: its id and session.
struct EmAndamento {
    qint64 id = 0;
    int sessao = 0;
};
EmAndamento emAndamento(const QString &banco, const char *operacao) {
    if (!QFile::exists(banco))
        return {};
    ConexaoDeTeste c(banco);
    const QString onde = QStringLiteral("FROM chamadas WHERE desfecho = 'em andamento' AND operacao = '%1'")
                             .arg(QLatin1String(operacao));
    return {c.valor("SELECT id " + onde).toLongLong(), c.valor("SELECT sessao " + onde).toInt()};
}

// Whether the emulated device has recorded the session (its state lists it once the call is processed).
bool dispositivoRegistrou(const QString &dispositivo, int sessao) {
    return leArquivo(dispositivo + "/mfe-emulador.estado")
        .contains("\nsessao=" + QByteArray::number(sessao) + "\n");
}
} // namespace

class HistoricoEmulado : public ConsoleEmulado {
protected:
    QString banco() const { return pasta.caminho(Historico::NomeArquivo); }
    // Activated and associated through the console in DLL access, then closed.
    void preparaDispositivo() {
        ini("DLL");
        TFQuilora &j = abre();
        ativa(j);
        associa(j);
        janela.reset();
        QFile::copy(QStringLiteral(QV_DADOS "/exemplos/venda.xml"), pasta.caminho("venda.xml"));
    }
    // A sale made by a console of its own, killed once the device has processed it but before the reply
    // reached the console. Returns the sale's session.
    int vendaInterrompida() {
        ConsoleFilho filho({pasta.caminho(), "venda", "codigo123", pasta.caminho("venda.xml")});
        EmAndamento venda;
        const bool processada = QTest::qWaitFor(
            [&] {
                venda = emAndamento(banco(), "EnviarDadosVenda");
                return venda.id && dispositivoRegistrou(dispositivo, venda.sessao);
            },
            60000);
        filho.mata();
        EXPECT_TRUE(processada)
            << filho.saida().toStdString()
            << ConexaoDeTeste(banco())
                   .valor("SELECT group_concat(operacao || ' ' || desfecho, ', ') FROM chamadas")
                   .toString()
                   .toStdString();
        return venda.sessao;
    }
    // The console started again: the sale counted, then recovered from the history window with one click.
    void recupera(int sessao) {
        TFQuilora &j = abre();
        auto *pendentes = achar<QLabel>(&j, "LblPendentes");
        EXPECT_FALSE(pendentes->isHidden());
        EXPECT_EQ(pendentes->text(), "1 chamada(s) sem resposta — ver Histórico");
        clica(&j, "BtnHistorico");
        FormHistorico &f = *achar<FormHistorico>(&j, "FormHistorico");
        const Historico::Linha linha = f.modelo()->linha(0); // a copy: the model reloads after the recovery
        EXPECT_EQ(linha.operacao, "EnviarDadosVenda");
        EXPECT_EQ(linha.sessao, sessao);
        EXPECT_EQ(linha.situacao, "interrompido");
        EXPECT_EQ(f.selecionado(), linha.id);
        digita(achar<QLineEdit>(&f, "EdtCodigoHistorico"), "codigo123");
        clica(&f, "BtnRecuperar");
        const QString detalhe = f.MemoDetalheHistorico()->toPlainText();
        EXPECT_TRUE(detalhe.contains("CFe de retorno salvo na pasta Retornos com nome: Resp_venda.xml"))
            << detalhe.toStdString();
        const QByteArray original = leArquivo(dispositivo + "/sessoes/" + QString::number(sessao));
        ASSERT_TRUE(original.contains("|06000|")) << original.toStdString();
        EXPECT_EQ(leArquivo(pasta.caminho("Retornos/Resp_venda.xml")), documentoDaResposta(original, 6));
        EXPECT_TRUE(pendentes->isHidden());
        EXPECT_EQ(f.modelo()->linha(f.modelo()->linhaDe(linha.id)).situacao, "recuperado");
        EXPECT_FALSE(bytesDoHistorico().contains("codigo123"));
    }
    QByteArray bytesDoHistorico() const {
        return leArquivo(banco()) + leArquivo(banco() + "-wal") + leArquivo(banco() + "-shm");
    }
};

TEST_F(HistoricoEmulado, VendaInterrompidaNaDLLRecuperada) {
    preparaDispositivo();
    // The device takes the sale, then holds its reply far longer than the test lasts.
    escreveArquivo(dispositivo + "/mfe-emulador.ini", "[emulador]\natraso_ms=600000\n");
    const int sessao = vendaInterrompida();
    QFile::remove(dispositivo + "/mfe-emulador.ini");
    recupera(sessao);
}

TEST_F(HistoricoEmulado, VendaInterrompidaNoIntegradorRecuperada) {
    preparaDispositivo();
    ini("INTEGRADOR");
    int sessao = 0;
    {
        // The Integrador answers after the console died.
        ProcessoIntegrador lento(raiz, dispositivo, {"--atraso-ms", "3000"});
        sessao = vendaInterrompida();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !QDir(raiz + "/Output").entryList({"*.xml"}).isEmpty(); }, 30000));
    }
    ProcessoIntegrador integrador(raiz, dispositivo);
    recupera(sessao);
}

TEST_F(HistoricoEmulado, VinteMortesAoAcaso) {
    ini("DLL");
    ativa(abre());
    janela.reset();
    const quint32 semente = QRandomGenerator::global()->generate();
    SCOPED_TRACE("semente " + std::to_string(semente));
    QRandomGenerator acaso(semente);
    QSet<qint64> concluidas;
    for (int morte = 1; morte <= 20; ++morte) {
        SCOPED_TRACE("morte " + std::to_string(morte));
        ConsoleFilho filho({pasta.caminho(), "laco", "codigo123"});
        // A few calls completed (none: the kill may land while the console starts), then the kill lands
        // wherever the next call happens to be after a chance delay.
        const int antes = acaso.bounded(4);
        ASSERT_TRUE(QTest::qWaitFor([&] { return filho.concluidas().size() >= antes; }, 60000));
        QThread::usleep(acaso.bounded(20000u));
        filho.mata();
        for (qint64 id : filho.concluidas())
            concluidas << id;

        ConexaoDeTeste c(banco());
        ASSERT_EQ(c.valor("PRAGMA integrity_check").toString(), "ok");
        for (qint64 id : concluidas) {
            const QString desfecho =
                c.valor(QStringLiteral("SELECT desfecho FROM chamadas WHERE id = %1").arg(id)).toString();
            EXPECT_EQ(desfecho, "resposta") << "row " << id;
            EXPECT_TRUE(
                c.valor(
                     QStringLiteral("SELECT length(retorno) > 0 FROM respostas WHERE chamada = %1").arg(id))
                    .toBool())
                << "row " << id;
        }
    }
    EXPECT_GT(concluidas.size(), 0);
}
