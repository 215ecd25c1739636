// The video trim strip: taps seek, handles drag and step, and an unknown length does nothing.

#include "partes/vista_previa_de_video/tira_de_recorte.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

// Drives the trim strip with mouse and keyboard and reads the result from its two signals, one for
// seeking and one for new limits. The strip is 432 px wide for a 10-second video, which leaves a
// 400 px track, so 40 px stand for one second.
class Tira : public ::testing::Test {
protected:
    void SetUp() override {
        tira.resize(432, 56);
        tira.setDuracion(10'000);
        tira.setLimites(0, 10'000);
        tira.show();
    }
    QWidget* manija(const char* nombre) { return tira.findChild<QWidget*>(QString::fromLatin1(nombre)); }

    TiraDeRecorte tira;
};

TEST_F(Tira, ATapOnTheThumbnailsSeeksThere) {
    QSignalSpy irA(&tira, &TiraDeRecorte::irA);
    // The track starts at 16, so x = 116 is 100 px into it, a quarter of 10,000 ms.
    QTest::mouseClick(&tira, Qt::LeftButton, {}, QPoint(116, 28));
    ASSERT_EQ(irA.size(), 1);
    EXPECT_EQ(irA[0][0].toLongLong(), 2500);

    tira.setDuracion(0);
    // Created after the length is cleared, so it counts only what the key press causes.
    QSignalSpy cambios(&tira, &TiraDeRecorte::alCambiar);
    QTest::mouseClick(&tira, Qt::LeftButton, {}, QPoint(116, 28));
    QTest::keyClick(manija("recorte-barra-fin"), Qt::Key_Left);
    EXPECT_EQ(irA.size(), 1) << "no length: a tap does nothing";
    EXPECT_TRUE(cambios.isEmpty()) << "no length: a handle does nothing";
}

TEST_F(Tira, HandlesDragAndStepWithinTheVideo) {
    QSignalSpy cambios(&tira, &TiraDeRecorte::alCambiar);
    QWidget* fin = manija("recorte-barra-fin");
    ASSERT_NE(fin, nullptr);
    // The end of the video lies at 416, and the handle starts 6 px to its left.
    EXPECT_EQ(fin->x(), 416 - 6);
    // Dragging the end handle 40 px to the left moves the end by a second.
    QTest::mousePress(fin, Qt::LeftButton, {}, QPoint(20, 28));
    QTest::mouseMove(fin, QPoint(-20, 28));
    ASSERT_FALSE(cambios.isEmpty());
    EXPECT_DOUBLE_EQ(cambios.last()[1].toDouble(), 9000);
    QTest::mouseRelease(fin, Qt::LeftButton, {}, QPoint(-20, 28));

    struct Caso {
        const char* manija;
        Qt::Key tecla;
        double inicio;
        double fin;
    } casos[] = {{"recorte-barra-inicio", Qt::Key_Left, 0, 10'000},
                 {"recorte-barra-fin", Qt::Key_Right, 0, 10'000},
                 {"recorte-barra-inicio", Qt::Key_Right, 1000, 10'000},
                 {"recorte-barra-fin", Qt::Key_Left, 0, 9000}};
    // The strip reports new limits without adopting them. Each row therefore starts from 0 and
    // 10,000 again, despite the earlier drag to 9000. A step blocked at the edge still emits one
    // signal with unchanged limits.
    for (const auto& caso : casos) {
        cambios.clear();
        QTest::keyClick(manija(caso.manija), caso.tecla);
        ASSERT_EQ(cambios.size(), 1) << caso.manija;
        EXPECT_DOUBLE_EQ(cambios[0][0].toDouble(), caso.inicio) << caso.manija;
        EXPECT_DOUBLE_EQ(cambios[0][1].toDouble(), caso.fin) << caso.manija;
    }
}

}  // namespace
}  // namespace tolvan::test
