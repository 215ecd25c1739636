// The demo recording panel: the count, its bars and time, stop, dismissal and layout.

#include "features/workspace/presentation/widgets/dialogs/audio_recorder_dialog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

// Drives the recording panel with a manual clock, so seconds pass by advance() and without
// waiting. abrir() opens a panel on that clock and stores its answer in resultado, which a test
// must reset before expecting another.
class Grabadora : public ::testing::Test {
protected:
    void SetUp() override {
        ventana.resize(900, 700);
        ventana.show();
        abrir();
    }
    void abrir() {
        dialogo = new AudioRecorderDialog(&ventana, reloj);
        QObject::connect(dialogo, &AudioRecorderDialog::terminado, [this](auto r) { resultado = r; });
        dialogo->show();
    }
    // Null if the panel has already deleted itself, and deleting null does nothing.
    void TearDown() override { delete dialogo.data(); }

    ManualClock reloj;
    QWidget ventana;
    QPointer<AudioRecorderDialog> dialogo;
    // Outer empty: no answer yet. Inner empty: dismissed.
    std::optional<std::optional<int>> resultado;
};

TEST_F(Grabadora, StopReturnsTheWholeSecondsCounted) {
    struct Caso {
        int64_t ms;
        int segundos;
    } casos[] = {{999, 0}, {3000, 3}};
    for (const auto& caso : casos) {
        // The first round uses SetUp's panel; its deferred deletion clears the pointer, so the
        // second opens another.
        if (!dialogo) abrir();
        reloj.advance(caso.ms);
        dialogo->findChild<QToolButton*>(QStringLiteral("grabadora-detener"))->click();
        ASSERT_TRUE(resultado.has_value() && resultado->has_value());
        EXPECT_EQ(**resultado, caso.segundos) << caso.ms;
        resultado.reset();
        reloj.advance(5000);
        EXPECT_FALSE(resultado.has_value()) << "the count stops with the panel";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Grabadora, ATapOutsideDismissesWithNothing) {
    QTest::mouseClick(dialogo, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(resultado.has_value());
    EXPECT_FALSE(resultado->has_value());
}

TEST_F(Grabadora, BarsTimeAndLayout) {
    EXPECT_EQ(AudioRecorderDialog::altoDeBarra(1, 5), 16);
    // At level 0 the bar keeps the same height whatever the second.
    for (int s : {0, 7, 123}) EXPECT_EQ(AudioRecorderDialog::altoDeBarra(s, 0), 6);
    struct T {
        int s;
        const char* texto;
    } tiempos[] = {{0, "00:00"}, {75, "01:15"}, {6000, "100:00"}};
    // Minutes do not roll over into hours: 6000 / 60 = 100.
    for (const auto& t : tiempos) EXPECT_EQ(AudioRecorderDialog::tiempo(t.s), QString::fromLatin1(t.texto));

    ventana.resize(599, 700);
    QCoreApplication::processEvents();
    // Below 600 the panel fills the width less 20: 599 - 20 = 579. QRect::bottom() is one short of
    // the edge, hence the + 1.
    EXPECT_EQ(dialogo->panel().width(), 579);
    EXPECT_EQ(dialogo->panel().bottom() + 1, 680);
    ventana.resize(600, 700);
    QCoreApplication::processEvents();
    // From 600 on it is 340 wide and centred: (600 - 340) / 2 = 130.
    EXPECT_EQ(dialogo->panel().width(), 340);
    EXPECT_EQ(dialogo->panel().left(), 130);
}

}  // namespace
}  // namespace tolvan::test
