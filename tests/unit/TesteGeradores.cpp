/*
 * Checks the session number and identifier that Geradores derives from a time of day. Both come
 * from sorteia, seeded from the time, so equal times give equal values. The session number has six
 * digits and the identifier eight, each at least 1.
 */
#include "access/Geradores.h"
#include "comum/Impressao.h"

#include <gtest/gtest.h>

// These are fixed outputs for three times, so any change to the draw shows up here.
TEST(Geradores, NumeroDeSessaoSegueAHoraDoDia) {
    struct {
        QTime hora;
        const char *esperado;
    } casos[] = {
        {QTime(0, 0, 0, 0), "000001"}, {QTime(8, 0, 0, 0), "788474"}, {QTime(12, 34, 56, 789), "020756"}};
    for (const auto &c : casos)
        EXPECT_EQ(Geradores::geranumsessao(c.hora), QString::fromLatin1(c.esperado))
            << c.hora.toString().toStdString();
}

TEST(Geradores, TodosOsValoresTemSeisEOitoDigitosDentroDaFaixa) {
    // Every millisecond of a day maps to one of 65536 seeds: walking the seeds covers every value drawn.
    for (int ms = 0; ms < 86400000; ms += 997) {
        QTime h = QTime::fromMSecsSinceStartOfDay(ms);
        QString s = Geradores::geranumsessao(h);
        QString i = Geradores::GeraIdentificador(h);
        ASSERT_EQ(s.size(), 6);
        ASSERT_EQ(i.size(), 8);
        ASSERT_GE(s.toInt(), 1);
        ASSERT_LE(s.toInt(), 999998);
        ASSERT_GE(i.toInt(), 1);
        ASSERT_LE(i.toInt(), 99999998);
    }
    // Limits of the draw itself: the smallest and the largest states.
    EXPECT_EQ(Geradores::sorteia(0, 99999998u) + 1, 1u);
    EXPECT_LE(Geradores::sorteia(0xFFFFFFFFu, 99999998u) + 1, 99999998u);
}

TEST(Geradores, MesmoMilissegundoMesmoNumero) {
    QTime h(10, 11, 12, 13);
    EXPECT_EQ(Geradores::geranumsessao(h), Geradores::geranumsessao(h));
    EXPECT_EQ(Geradores::GeraIdentificador(h), Geradores::GeraIdentificador(h));
    // One millisecond later gives another seed and another number.
    EXPECT_NE(Geradores::geranumsessao(h), Geradores::geranumsessao(h.addMSecs(1)));
}
