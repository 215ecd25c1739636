// Where the keyboard goes when a task's page closes over a board (FocoDeLaTarea): back to the
// task's card, also when the board made that card anew; to the board when the card is gone;
// and nowhere when something else took the keyboard while the page was open.

#include "features/workspace/presentation/widgets/tableros/foco_de_la_tarea.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace tolvan {
namespace {

// A window with a board of two task cards, and a field beside the board.
struct PantallaConTablero {
    QWidget ventana;
    QWidget* tablero = nullptr;
    QPointer<TaskCard> primera;
    QPointer<TaskCard> segunda;
    QLineEdit* campo = nullptr;

    PantallaConTablero() {
        auto* capa = new QVBoxLayout(&ventana);
        tablero = new QWidget(&ventana);
        tablero->setObjectName(QStringLiteral("tablero"));
        auto* columna = new QVBoxLayout(tablero);
        primera = tarjeta("t1");
        segunda = tarjeta("t2");
        columna->addWidget(primera);
        columna->addWidget(segunda);
        capa->addWidget(tablero);
        campo = new QLineEdit(&ventana);
        campo->setObjectName(QStringLiteral("campo"));
        capa->addWidget(campo);
        ventana.resize(400, 400);
        ventana.show();
        QApplication::setActiveWindow(&ventana);
    }

    TaskCard* tarjeta(const char* id) {
        TaskCard::Opciones o;
        o.taskId = QString::fromLatin1(id);
        auto* t = new TaskCard(TaskCardData{}, o, tablero);
        t->setObjectName(QStringLiteral("tarjeta-") + QString::fromLatin1(id));
        return t;
    }
};

std::string conElTeclado() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName().toStdString() : std::string("(nada)");
}

TEST(FocoDeLaTarea, VuelveALaTarjetaDeLaTareaOAlTablero) {
    const struct {
        const char* caso;
        // What happens while the page is open, after the keyboard was noted on the first card.
        std::function<void(PantallaConTablero&)> mientras;
        bool devuelve;
        const char* despues;
    } kCasos[] = {
        {"the card is still there", [](PantallaConTablero&) {}, true, "tarjeta-t1"},
        {"the board made the task's card anew after the second",
         [](PantallaConTablero& p) {
             delete p.primera;
             TaskCard* nueva = p.tarjeta("t1");
             nueva->setObjectName(QStringLiteral("tarjeta-t1-nueva"));
             p.tablero->layout()->addWidget(nueva);
             nueva->show();
         },
         true, "tarjeta-t1-nueva"},
        {"the task's card is gone: the board's first control", [](PantallaConTablero& p) { delete p.primera; }, true,
         "tarjeta-t2"},
        {"another control took the keyboard", [](PantallaConTablero& p) { p.campo->setFocus(); }, false, "campo"},
    };
    for (const auto& c : kCasos) {
        SCOPED_TRACE(c.caso);
        PantallaConTablero p;
        p.primera->setFocus();
        ASSERT_EQ(conElTeclado(), "tarjeta-t1");
        const FocoDeLaTarea foco(QStringLiteral("t1"));
        // The page over the board takes the keyboard; its close leaves it on the screen.
        p.ventana.setFocus();
        c.mientras(p);
        EXPECT_EQ(foco.devolver(), c.devuelve);
        EXPECT_EQ(conElTeclado(), c.despues);
    }
}

}  // namespace
}  // namespace tolvan
