/*
 * Checks how the folded activity list shortens itself, with a builder that turns each folded line
 * into a plain label so the tests can read the lines back as text. The view is never shown and no
 * event loop runs between steps: entries go in through the constructor or setEntradas, a click
 * flips the button, and the labels are read straight away.
 */
#include "features/workspace/presentation/widgets/seguimiento/actividad_resumida.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Draws each line as a label with its details and counts the lines it built.
class Lineas : public ConstructorDeEntradas {
public:
    // The label goes under the parent it is given, which is how lineas finds it again and who
    // deletes it.
    QWidget* construirEntrada(const EntradaResumida& e, QWidget* parent) override {
        auto* l = new QLabel(e.entrada.details, parent);
        l->setObjectName(QStringLiteral("linea"));
        return l;
    }
};

ActivityLogEntry entrada(const char* user, const char* details) {
    ActivityLogEntry e;
    e.user = QString::fromUtf8(user);
    e.details = QString::fromUtf8(details);
    return e;
}

// Counts each label that exists under the view, hidden or not. Replaced lines must therefore be
// gone as soon as the view rebuilds, or they would be counted twice.
QStringList lineas(const ActividadResumida& v) {
    QStringList r;
    for (const QLabel* l : v.findChildren<QLabel*>(QStringLiteral("linea"))) r << l->text();
    return r;
}

TEST(ActividadResumida, TextoDelBoton) {
    EXPECT_EQ(ActividadResumida::textoDelBoton(1, false), QStringLiteral("Ver 1 más"));
    EXPECT_EQ(ActividadResumida::textoDelBoton(12, false), QStringLiteral("Ver 12 más"));
    EXPECT_EQ(ActividadResumida::textoDelBoton(12, true), QStringLiteral("Ver menos"));
}

// Folded lines are what counts: five entries that fold into three show whole, with no
// button; four lines show three and "Ver 1 más", and the button flips between the two.
TEST(ActividadResumida, MuestraTresLineasPlegadasHastaQueSePideElResto) {
    Lineas constructor;
    // The three photos in a row by "ana" fold into one line, so 5 entries give 1 + 1 + 1 = 3
    // lines.
    ActividadResumida vista(
        {entrada("ana", "creó la tarea"), entrada("ana", "adjuntó foto: a.png"), entrada("ana", "adjuntó foto: b.png"),
         entrada("ana", "adjuntó foto: c.png"), entrada("beto", "la movió")},
        constructor);
    auto* boton = vista.findChild<QPushButton*>(QStringLiteral("actividad-ver-mas"));
    ASSERT_NE(boton, nullptr);
    EXPECT_EQ(lineas(vista), (QStringList{QStringLiteral("creó la tarea"), QStringLiteral("adjuntó 3 fotos"),
                                          QStringLiteral("la movió")}));
    // isVisibleTo tells whether the button would show if the view did; isVisible would be false
    // here in any case.
    EXPECT_FALSE(boton->isVisibleTo(&vista));

    // The two photos now have different users and don't fold: 4 lines, 3 shown, 4 - 3 = 1 behind
    // the button.
    vista.setEntradas({entrada("ana", "creó la tarea"), entrada("ana", "adjuntó foto: a.png"),
                       entrada("beto", "adjuntó foto: b.png"), entrada("ana", "la movió")});
    EXPECT_EQ(lineas(vista).size(), 3);
    ASSERT_TRUE(boton->isVisibleTo(&vista));
    EXPECT_EQ(boton->text(), QStringLiteral("Ver 1 más"));
    EXPECT_GE(boton->minimumHeight(), 36);

    QTest::mouseClick(boton, Qt::LeftButton);
    EXPECT_TRUE(vista.expandida());
    EXPECT_EQ(lineas(vista).last(), QStringLiteral("la movió"));
    EXPECT_EQ(lineas(vista).size(), 4);
    EXPECT_EQ(boton->text(), QStringLiteral("Ver menos"));

    QTest::mouseClick(boton, Qt::LeftButton);
    EXPECT_EQ(lineas(vista).size(), 3);
    EXPECT_EQ(boton->text(), QStringLiteral("Ver 1 más"));
}

}  // namespace
}  // namespace tolvan
