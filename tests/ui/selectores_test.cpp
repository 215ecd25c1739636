/*
 * Tests the date and time pickers in two layers: first the plain rules for month grids, typed
 * years and wrapping arrows, then the dialogs themselves inside a real window. A dialog is opened
 * by starting its coroutine, which stays suspended while the test finds widgets by object name and
 * clicks them. Accepting or dismissing resumes it, and the answer lands in a nested optional: the
 * outer level says the dialog has finished, the inner one whether a value was chosen. Each round
 * therefore opens, acts, waits for the outer level and only then reads the inner one.
 */
#include "core/ui/menus/capa_modal.h"
#include "core/ui/selectores/custom_calendar_dialog.h"
#include "core/ui/selectores/custom_time_picker_dialog.h"
#include "core/ui/selectores/reglas_de_selectores.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tolvan {
namespace {

TEST(ReglasDelCalendario, FilasDelMes) {
    struct Caso {
        QDate primero;
        int filas;
    };
    const std::vector<Caso> casos = {
        {QDate(2021, 2, 1), 4},  // Monday, 28 days
        {QDate(2021, 8, 1), 6},  // Sunday, 31 days
        {QDate(2025, 6, 1), 6},  // Sunday, 30 days
        {QDate(2024, 2, 1), 5},  // Thursday, leap February
        {QDate(2025, 3, 1), 6},  // Saturday, 31 days
        {QDate(2026, 2, 1), 5},  // Sunday, 28 days
        {QDate(2025, 9, 1), 5},  // Monday, 30 days
    };
    // The rows follow from the blank cells before the 1st, counted from Monday, plus the days of
    // the month, divided by 7 and rounded up. August 2021 has 6 + 31 = 37 cells and needs 6 rows;
    // February 2026 has 6 + 28 = 34 and fits in 5.
    for (const Caso& c : casos) EXPECT_EQ(filasDelMes(c.primero), c.filas) << c.primero.toString().toStdString();
    // August 2021 starts on Sunday: the 1st sits in the last column of the first row.
    EXPECT_EQ(diaEnCelda(QDate(2021, 8, 1), 0, 5), 0);
    EXPECT_EQ(diaEnCelda(QDate(2021, 8, 1), 0, 6), 1);
    // Row and column count from 0. Cell (5, 1) is number 5 * 7 + 1 = 36, and 36 - 6 blanks + 1
    // gives day 31. The next cell would be day 32, so it returns 0, the answer for cells outside
    // the month.
    EXPECT_EQ(diaEnCelda(QDate(2021, 8, 1), 5, 1), 31);
    EXPECT_EQ(diaEnCelda(QDate(2021, 8, 1), 5, 2), 0);
}

TEST(ReglasDelCalendario, FlechasYAnioEscrito) {
    struct Caso {
        QDate desde;
        int anios;
        int meses;
        QDate hasta;
    };
    // The second and third fields are the steps in years and months. Month steps carry into the
    // year, and the moves cross 1900 and 2100 freely, unlike a typed year.
    const std::vector<Caso> casos = {
        {QDate(2024, 12, 1), 0, 1, QDate(2025, 1, 1)}, {QDate(2024, 1, 1), 0, -1, QDate(2023, 12, 1)},
        {QDate(2100, 5, 1), 1, 0, QDate(2101, 5, 1)},  {QDate(1900, 1, 1), 0, -1, QDate(1899, 12, 1)},
        {QDate(1900, 3, 1), -1, 0, QDate(1899, 3, 1)},
    };
    for (const Caso& c : casos) EXPECT_EQ(moverMes(c.desde, c.anios, c.meses), c.hasta);
    struct Anio {
        const char* texto;
        std::optional<int> anio;
    };
    // Both ends of the range, 1900 and 2100, are accepted and surrounding spaces are ignored.
    // Anything else yields no year instead of the nearest valid one.
    for (const Anio a : {Anio{"1899", std::nullopt}, Anio{"2101", std::nullopt}, Anio{"abc", std::nullopt},
                         Anio{"", std::nullopt}, Anio{"1900", 1900}, Anio{"2100", 2100}, Anio{" 2030 ", 2030}}) {
        EXPECT_EQ(anioEscrito(QString::fromLatin1(a.texto)), a.anio) << a.texto;
    }
}

TEST(ReglasDeLaHora, LasFlechasDanLaVuelta) {
    struct Caso {
        int valor;
        int maximo;
        int paso;
        int arriba;
        int abajo;
    };
    // Going past the maximum lands on 0 and does not carry the excess: 58 + 5 gives 0, not 3.
    // Going below 0 lands on a multiple of the step: 2 - 5 gives 55, not 57. Values off the step
    // grid are otherwise kept off it, as 7 goes to 12 or 2.
    const std::vector<Caso> casos = {
        {23, 23, 1, 0, 22}, {0, 23, 1, 1, 23}, {55, 59, 5, 0, 50}, {0, 59, 5, 5, 55},
        {7, 59, 5, 12, 2},  {2, 59, 5, 7, 55}, {58, 59, 5, 0, 53},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(subirValor(c.valor, c.maximo, c.paso), c.arriba) << c.valor;
        EXPECT_EQ(bajarValor(c.valor, c.maximo, c.paso), c.abajo) << c.valor;
    }
    EXPECT_EQ(CustomTimePickerDialog::dosDigitos(5), QStringLiteral("05"));
    EXPECT_EQ(CustomTimePickerDialog::dosDigitos(0), QStringLiteral("00"));
}

// Awaits a task and stores its result where the test can poll for it. QCoro tasks start running at
// once, so the dialog is already open when this returns. The destination is held by reference and
// must outlive the coroutine, so every test brings its dialog to an end before its variable goes
// out of scope.
template <typename T>
QCoro::Task<void> guardarResultadoEn(QCoro::Task<T> tarea, std::optional<T>& destino) {
    destino = co_await tarea;
}

// Owns the window the dialogs open in. It has to be shown, because the lookup below accepts only
// widgets that are visible on screen.
class Selectores : public ::testing::Test {
protected:
    void SetUp() override {
        ventana = std::make_unique<QWidget>();
        ventana->resize(700, 700);
        ventana->show();
    }
    // Finds a descendant by object name and type, skipping hidden ones, so the test acts on the
    // widget a user could reach even if a hidden one has the same name. The type takes part in the
    // search: labels and line edits must be asked for explicitly, as the default matches only
    // buttons. Returns null when nothing visible matches.
    template <typename W = QAbstractButton>
    W* hijo(const QString& clave) const {
        for (W* w : ventana->findChildren<W*>(clave)) {
            if (w->isVisible()) return w;
        }
        return nullptr;
    }
    CustomCalendarDialog* calendario() const { return hijo<CustomCalendarDialog>(QStringLiteral("calendario-caja")); }
    std::unique_ptr<QWidget> ventana;
};

TEST_F(Selectores, CalendarioDevuelveLaFechaInicialOElDiaTocado) {
    const QDateTime inicial(QDate(2025, 3, 12), QTime(9, 30));
    std::optional<std::optional<QDateTime>> r;
    // The last argument fixes which day counts as today, so the marking of the 20th does not
    // depend on the date the test runs.
    auto t1 = guardarResultadoEn(mostrarCalendario(ventana.get(), inicial, QDate(2025, 3, 20)), r);
    ASSERT_NE(calendario(), nullptr);
    EXPECT_EQ(hijo<QLabel>(QStringLiteral("calendario-titulo"))->text(), QStringLiteral("Marzo 2025"));
    EXPECT_EQ(hijo<QLabel>(QStringLiteral("calendario-inicial-0"))->text(), QStringLiteral("L"));
    EXPECT_EQ(hijo<QLabel>(QStringLiteral("calendario-inicial-6"))->text(), QStringLiteral("D"));
    EXPECT_TRUE(hijo(QStringLiteral("calendario-dia-12"))->property("elegido").toBool());
    EXPECT_TRUE(hijo(QStringLiteral("calendario-dia-20"))->property("hoy").toBool());
    // March 2025 starts on a Saturday, after 5 blanks, so the 31st is in cell 5 + 30 = 35, the
    // start of row 35 / 7 = 5. Rows count from 0, which makes it the sixth, and dividing by 40
    // turns the pixel position into that row.
    EXPECT_EQ(hijo(QStringLiteral("calendario-dia-31"))->y() / 40, 5);  // six rows
    hijo<QPushButton>(QStringLiteral("calendario-aceptar"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
    EXPECT_EQ(**r, inicial);  // time of day kept

    // Without the reset the old answer would satisfy the next wait at once.
    r.reset();
    auto t2 = guardarResultadoEn(mostrarCalendario(ventana.get(), inicial, QDate(2025, 3, 20)), r);
    hijo(QStringLiteral("calendario-dia-20"))->click();
    // Today and selected in one cell: the selected style wins.
    EXPECT_TRUE(hijo(QStringLiteral("calendario-dia-20"))->property("elegido").toBool());
    // Another month does not highlight the same day number; coming back does.
    hijo<QToolButton>(QStringLiteral("calendario-mes-siguiente"))->click();
    EXPECT_EQ(hijo<QLabel>(QStringLiteral("calendario-titulo"))->text(), QStringLiteral("Abril 2025"));
    EXPECT_FALSE(hijo(QStringLiteral("calendario-dia-20"))->property("elegido").toBool());
    // From April 2025 this goes to April 2026, back to April 2025 and then to March, so the
    // highlight must depend on the full date and survive the browsing.
    hijo<QToolButton>(QStringLiteral("calendario-anio-siguiente"))->click();
    hijo<QToolButton>(QStringLiteral("calendario-anio-anterior"))->click();
    hijo<QToolButton>(QStringLiteral("calendario-mes-anterior"))->click();
    EXPECT_TRUE(hijo(QStringLiteral("calendario-dia-20"))->property("elegido").toBool());
    hijo<QPushButton>(QStringLiteral("calendario-aceptar"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
    // A tapped day comes back at midnight; the 9:30 of the initial value is kept only when no day
    // was touched.
    EXPECT_EQ(**r, QDateTime(QDate(2025, 3, 20), QTime(0, 0)));

    // Covers both ways to dismiss: the cancel button, and a click near the corner of the modal
    // layer, outside the calendar box. Either one finishes the coroutine with an empty inner
    // value.
    for (const bool cancelar : {true, false}) {
        r.reset();
        auto t3 = guardarResultadoEn(mostrarCalendario(ventana.get(), inicial), r);
        if (cancelar)
            hijo<QPushButton>(QStringLiteral("calendario-cancelar"))->click();
        else
            QTest::mouseClick(CapaModal::arriba(ventana.get()), Qt::LeftButton, {}, QPoint(2, 2));
        ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
        EXPECT_FALSE(r->has_value());
    }
}

TEST_F(Selectores, AnioEscritoSoloEntre1900Y2100) {
    const QDateTime inicial(QDate(2025, 3, 12), QTime(9, 30));
    std::optional<std::optional<QDateTime>> r;
    auto t = guardarResultadoEn(mostrarCalendario(ventana.get(), inicial), r);
    CustomCalendarDialog* cal = calendario();
    ASSERT_NE(cal, nullptr);
    struct Caso {
        const char* texto;
        QDate mes;
    };
    // The rejected texts come first, while the calendar still shows March 2025, so "unchanged" is
    // the same month for each. The accepted years then replace only the year and keep March.
    for (const Caso c :
         {Caso{"1899", QDate(2025, 3, 1)}, Caso{"2101", QDate(2025, 3, 1)}, Caso{"dos mil", QDate(2025, 3, 1)},
          Caso{"", QDate(2025, 3, 1)}, Caso{"2100", QDate(2100, 3, 1)}, Caso{"1900", QDate(1900, 3, 1)}}) {
        QTest::mouseDClick(hijo<QLabel>(QStringLiteral("calendario-titulo")), Qt::LeftButton);
        ASSERT_TRUE(cal->editandoAnio());
        auto* campo = hijo<QLineEdit>(QStringLiteral("calendario-anio"));
        ASSERT_NE(campo, nullptr);
        campo->setText(QString::fromLatin1(c.texto));
        // Return closes the field whether or not the text is accepted; a rejected year is dropped
        // without keeping the user in the editor.
        QTest::keyClick(campo, Qt::Key_Return);
        EXPECT_FALSE(cal->editandoAnio());
        EXPECT_EQ(cal->focusedMonth(), c.mes) << c.texto;
    }
    // A press outside the field ends the edit with what it holds.
    QTest::mouseDClick(hijo<QLabel>(QStringLiteral("calendario-titulo")), Qt::LeftButton);
    hijo<QLineEdit>(QStringLiteral("calendario-anio"))->setText(QStringLiteral("2030"));
    QTest::mouseClick(hijo<QLabel>(QStringLiteral("calendario-inicial-3")), Qt::LeftButton);
    EXPECT_FALSE(cal->editandoAnio());
    EXPECT_EQ(cal->focusedMonth(), QDate(2030, 3, 1));
    EXPECT_EQ(cal->selectedDate(), inicial);  // the typed year never changes the selection
    // The arrows go past the typed range.
    cal->mover(-131, 0);
    EXPECT_EQ(cal->focusedMonth(), QDate(1899, 3, 1));
    // Cancelling lets the coroutine finish while the variable it writes to still exists.
    hijo<QPushButton>(QStringLiteral("calendario-cancelar"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
}

TEST_F(Selectores, HoraConFlechasYDosDigitos) {
    std::optional<std::optional<QTime>> r;
    auto t = guardarResultadoEn(mostrarSelectorDeHora(ventana.get(), 23, 7), r);
    auto* hora = hijo<QLabel>(QStringLiteral("hora-valor"));
    auto* minuto = hijo<QLabel>(QStringLiteral("minuto-valor"));
    ASSERT_NE(hora, nullptr);
    EXPECT_EQ(hora->text(), QStringLiteral("23"));
    EXPECT_EQ(minuto->text(), QStringLiteral("07"));
    hijo<QToolButton>(QStringLiteral("hora-subir"))->click();
    // Hour and minute wrap separately. The hour goes from 23 to 00, and the minute from 7 to 2 and
    // then to 55, without taking an hour away, so the accepted time is 00:55.
    hijo<QToolButton>(QStringLiteral("minuto-bajar"))->click();
    EXPECT_EQ(hora->text(), QStringLiteral("00"));
    EXPECT_EQ(minuto->text(), QStringLiteral("02"));
    hijo<QToolButton>(QStringLiteral("minuto-bajar"))->click();
    EXPECT_EQ(minuto->text(), QStringLiteral("55"));
    hijo<QPushButton>(QStringLiteral("hora-aceptar"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
    EXPECT_EQ(**r, QTime(0, 55));

    r.reset();
    auto t2 = guardarResultadoEn(mostrarSelectorDeHora(ventana.get(), 5, 0), r);
    hijo<QPushButton>(QStringLiteral("hora-cancelar"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
    // Cancelling gives an empty inner value rather than the 5:00 the dialog was opened with.
    EXPECT_FALSE(r->has_value());
}

}  // namespace
}  // namespace tolvan
