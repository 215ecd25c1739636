// The ticket's subtasks card over an edit session whose host the test plays: a long list
// has rows only near the view (Tab still walks them row by row into the new-subtask field,
// and the focused row stays), and a newer version of the task updates the rows in place,
// keeping the rows still there and what is typed in the field.

#include "core/clock.h"
#include "features/workspace/presentation/viewmodels/tarea/anfitrion_de_tarea.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/tareas/milestone_details_widget.h"
#include "features/workspace/presentation/widgets/tareas/seccion_de_subtareas.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QScrollBar>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

namespace tolvan::test {
namespace {

class AnfitrionDeSubtareas : public AnfitrionDeTarea {
public:
    std::vector<Json> updates;
    QCoro::Task<bool> onUpdate(Json tarea) override {
        updates.push_back(std::move(tarea));
        co_return true;
    }
    QCoro::Task<bool> onAddPhoto(QByteArray, QString, QString) override { co_return true; }
    QCoro::Task<bool> onRemovePhoto(Json) override { co_return true; }
    QCoro::Task<std::optional<QString>> onStatusChange(std::optional<QString>) override { co_return std::nullopt; }
    QCoro::Task<std::optional<Json>> responderPregunta(QString, bool) override { co_return std::nullopt; }
    bool puedeIrAlChat() const override { return false; }
    void onIrAlChat() override {}
};

// A task whose subtask i is "Paso i", done when i is a multiple of 3.
Json tareaCon(int subtareas) {
    Json lista = Json::array();
    for (int i = 0; i < subtareas; ++i)
        lista.push_back({{"id", "s" + std::to_string(i)},
                         {"title", "Paso " + std::to_string(i)},
                         {"isDone", i % 3 == 0},
                         {"assignee", Json()}});
    return Json{{"id", "t1"}, {"title", "Mudanza"}, {"notes", ""}, {"assignees", Json::array()}, {"checklist", lista}};
}

class SubtareasDelTicket : public ::testing::Test {
protected:
    void abrir(Json t) {
        anfitrion = std::make_shared<AnfitrionDeSubtareas>();
        sesion = SesionDeTarea::crear(std::move(t), QStringLiteral("Bea"), anfitrion, clock);
        panel = std::make_unique<MilestoneDetailsWidget>(sesion, FichaDeTicket{}, MilestoneDetailsWidget::Opciones{});
        panel->resize(1200, 800);
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    }
    SeccionDeSubtareas* seccion() const {
        return panel->findChild<SeccionDeSubtareas*>(QStringLiteral("ticket-subtareas"));
    }
    template <typename T = QWidget>
    T* w(const QString& clave) const {
        return panel->findChild<T*>(clave);
    }
    // Row i as the card shows it: its title, its tick, and whether it exists.
    struct Fila {
        QString titulo;
        bool hecha = false;
    };
    std::vector<Fila> filas() const {
        std::vector<Fila> r;
        for (int i = 0;; ++i) {
            auto* tilde = w<QCheckBox>(QStringLiteral("subtarea-tilde-%1").arg(i));
            auto* titulo = w<QAbstractButton>(QStringLiteral("subtarea-titulo-%1").arg(i));
            if (!tilde || !titulo) return r;
            r.push_back({titulo->text(), tilde->isChecked()});
        }
    }

    ManualClock clock;
    std::shared_ptr<AnfitrionDeSubtareas> anfitrion;
    std::shared_ptr<SesionDeTarea> sesion;
    std::unique_ptr<MilestoneDetailsWidget> panel;
};

// The page's scroll area around the card.
QAbstractScrollArea* paginaDe(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* a = qobject_cast<QAbstractScrollArea*>(p)) return a;
    return nullptr;
}

// A long list is as tall as all its rows but builds only those near the view, from the top;
// scrolling the page to any place shows the right subtasks there with a handful of row
// widgets that pass from one subtask to another; the body is built once meanwhile.
TEST_F(SubtareasDelTicket, UnaListaLargaSoloTieneFilasCercaDeLaVista) {
    const int total = 300;
    const int paso = SeccionDeSubtareas::kAltoDeFila + SeccionDeSubtareas::kEspacio;
    abrir(tareaCon(total));
    ASSERT_NE(seccion(), nullptr);
    QApplication::processEvents();
    auto* lista = w(QStringLiteral("subtareas-lista"));
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->height(), total * paso - SeccionDeSubtareas::kEspacio);
    // At most a window's worth of rows and the margins, with no gap, from the first one.
    const int tope = panel->height() / paso + 2 * SeccionDeSubtareas::kFilasDeMargen + 2;
    const std::vector<int> alAbrir = seccion()->indicesConFila();
    ASSERT_FALSE(alAbrir.empty());
    EXPECT_EQ(alAbrir.front(), 0);
    EXPECT_EQ(alAbrir.back() - alAbrir.front() + 1, static_cast<int>(alAbrir.size()));
    EXPECT_LE(static_cast<int>(alAbrir.size()), tope);
    EXPECT_EQ(static_cast<int>(filas().size()), static_cast<int>(alAbrir.size()));

    QAbstractScrollArea* pagina = paginaDe(seccion());
    ASSERT_NE(pagina, nullptr);
    QScrollBar* barra = pagina->verticalScrollBar();
    // Down the page a wheel step at a time, then a page at a time, then to either end.
    std::vector<int> posiciones;
    for (int v = 0; v <= barra->maximum(); v += 120) posiciones.push_back(v);
    for (int v = barra->maximum(); v >= 0; v -= barra->pageStep()) posiciones.push_back(v);
    posiciones.push_back(barra->maximum());
    posiciones.push_back(0);
    for (int v : posiciones) {
        SCOPED_TRACE(v);
        barra->setValue(v);
        const QRect vista(lista->mapFrom(pagina->viewport(), QPoint(0, 0)), pagina->viewport()->size());
        const QRect enLista = vista & lista->rect();
        const std::vector<int> con = seccion()->indicesConFila();
        if (enLista.isEmpty()) continue;
        // Every row the viewport shows is there, in its place, showing its subtask.
        for (int i = enLista.top() / paso; i <= std::min(total - 1, enLista.bottom() / paso); ++i) {
            auto* titulo = w<QAbstractButton>(QStringLiteral("subtarea-titulo-%1").arg(i));
            ASSERT_NE(titulo, nullptr) << "row " << i;
            EXPECT_EQ(titulo->text(), QStringLiteral("Paso %1").arg(i));
            EXPECT_EQ(w<QCheckBox>(QStringLiteral("subtarea-tilde-%1").arg(i))->isChecked(), i % 3 == 0);
            EXPECT_EQ(w(QStringLiteral("subtarea-%1").arg(i))->y(), i * paso);
            EXPECT_TRUE(titulo->isVisibleTo(panel.get()));
        }
        EXPECT_LE(static_cast<int>(con.size()), tope);
    }
    // No more row widgets than a view needs, however far the page went.
    EXPECT_LE(static_cast<int>(seccion()->findChildren<QCheckBox*>().size()), tope);
    EXPECT_EQ(panel->construcciones(), 1);
}

// Tab goes through every row, tick, title and responsible, in order and into the
// new-subtask field, the page following the focus down; Shift+Tab comes back up from the
// field. A focused row stays while the page scrolls away from it, and its tick still works.
TEST_F(SubtareasDelTicket, TabRecorreTodasLasFilasYElFocoNoSePierde) {
    const int total = 60;
    abrir(tareaCon(total));
    QApplication::processEvents();
    ASSERT_NE(w(QStringLiteral("subtarea-tilde-0")), nullptr);
    w(QStringLiteral("subtarea-tilde-0"))->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < total; ++i) {
        for (const char* parte : {"tilde", "titulo", "responsable"}) {
            const QString clave = QStringLiteral("subtarea-%1-%2").arg(QLatin1String(parte)).arg(i);
            QWidget* esperado = w(clave);
            ASSERT_NE(esperado, nullptr) << clave.toStdString();
            ASSERT_EQ(QApplication::focusWidget(), esperado) << clave.toStdString();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    }
    EXPECT_EQ(QApplication::focusWidget(), w(QStringLiteral("subtarea-campo")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), w(QStringLiteral("subtarea-responsable-%1").arg(total - 1)));

    // Back at the top, the focus on row 1; the page scrolls to its end.
    QAbstractScrollArea* pagina = paginaDe(seccion());
    ASSERT_NE(pagina, nullptr);
    pagina->verticalScrollBar()->setValue(0);
    auto* tilde = w<QCheckBox>(QStringLiteral("subtarea-tilde-1"));
    ASSERT_NE(tilde, nullptr);
    tilde->setFocus(Qt::TabFocusReason);
    pagina->verticalScrollBar()->setValue(pagina->verticalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_EQ(w<QCheckBox>(QStringLiteral("subtarea-tilde-1")), tilde);
    EXPECT_EQ(QApplication::focusWidget(), tilde);
    EXPECT_FALSE(seccion()->indicesConFila().empty());
    EXPECT_NE(seccion()->indicesConFila().back(), 1);  // the rows at the end are there too
    QTest::keyClick(tilde, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return anfitrion->updates.size() == 1; }, 2000));
    EXPECT_TRUE(anfitrion->updates[0]["checklist"][1].value("isDone", false));
    EXPECT_FALSE(anfitrion->updates[0]["checklist"][2].value("isDone", true));
    // From the far row Tab goes on to the next one, which the page brings back into view.
    QTest::keyClick(tilde, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w(QStringLiteral("subtarea-titulo-1")));
    EXPECT_LT(pagina->verticalScrollBar()->value(), pagina->verticalScrollBar()->maximum());
}

// Versions of the task arriving from the host: the rows still there are the same widgets,
// showing the new titles and ticks; rows past the new end go; new ones come; the counter
// follows; what is typed in the new-subtask field stays there with the keyboard.
TEST_F(SubtareasDelTicket, UnaVersionNuevaActualizaLasFilasEnSuLugar) {
    abrir(tareaCon(5));
    ASSERT_TRUE(waitUntil([&] { return filas().size() == 5; }, 3000));
    auto* campo = w<QLineEdit>(QStringLiteral("subtarea-campo"));
    ASSERT_NE(campo, nullptr);
    campo->setFocus();
    QTest::keyClicks(campo, QStringLiteral("Emba"));
    std::vector<QWidget*> antes;
    for (int i = 0; i < 5; ++i) antes.push_back(w(QStringLiteral("subtarea-%1").arg(i)));

    const struct {
        const char* caso;
        std::vector<std::pair<const char*, bool>> lista;
        const char* contador;
    } casos[] = {
        {"another person ticks one and renames another",
         {{"Paso 0", true}, {"Paso 1", true}, {"Embalar", false}, {"Paso 3", true}, {"Paso 4", false}},
         "3 de 5"},
        {"the last two are removed", {{"Paso 0", false}, {"Paso 1", true}, {"Embalar", false}}, "1 de 3"},
        {"two are added at the end",
         {{"Paso 0", false}, {"Paso 1", true}, {"Embalar", false}, {"Cargar", false}, {"Descargar", true}},
         "2 de 5"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Json t = sesion->milestone();
        Json lista = Json::array();
        for (const auto& [titulo, hecha] : c.lista) lista.push_back({{"title", titulo}, {"isDone", hecha}});
        t["checklist"] = lista;
        sesion->ponerTarea(t);
        ASSERT_TRUE(
            waitUntil([&] { return static_cast<int>(filas().size()) == static_cast<int>(c.lista.size()); }, 2000));
        QApplication::processEvents();
        const std::vector<Fila> vistas = filas();
        for (size_t i = 0; i < c.lista.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(vistas[i].titulo, QString::fromUtf8(c.lista[i].first));
            EXPECT_EQ(vistas[i].hecha, c.lista[i].second);
        }
        for (size_t i = 0; i < std::min<size_t>(3, c.lista.size()); ++i)
            EXPECT_EQ(w(QStringLiteral("subtarea-%1").arg(i)), antes[i]) << "row " << i << " was rebuilt";
        EXPECT_EQ(w<QLabel>(QStringLiteral("subtareas-contador"))->text(), QString::fromUtf8(c.contador));
        EXPECT_EQ(w<QLineEdit>(QStringLiteral("subtarea-campo")), campo);
        EXPECT_EQ(campo->text(), QStringLiteral("Emba"));
        EXPECT_EQ(QApplication::focusWidget(), campo);
    }
}

// A click on a title ticks it through the session, and the row, not a new one, shows it.
TEST_F(SubtareasDelTicket, ElTituloMarcaLaSubtareaEnLaMismaFila) {
    abrir(tareaCon(3));
    ASSERT_TRUE(waitUntil([&] { return filas().size() == 3; }, 3000));
    QWidget* fila = w(QStringLiteral("subtarea-1"));
    auto* titulo = w<QAbstractButton>(QStringLiteral("subtarea-titulo-1"));
    ASSERT_NE(titulo, nullptr);
    titulo->click();
    ASSERT_TRUE(waitUntil([&] { return anfitrion->updates.size() == 1; }, 2000));
    EXPECT_TRUE(anfitrion->updates[0]["checklist"][1].value("isDone", false));
    const auto contador = [&] { return w<QLabel>(QStringLiteral("subtareas-contador"))->text(); };
    ASSERT_TRUE(waitUntil([&] { return contador() == QStringLiteral("2 de 3"); }, 2000));
    EXPECT_TRUE(filas()[1].hecha);
    EXPECT_EQ(w(QStringLiteral("subtarea-1")), fila);
    // Unticked from the box and at once clicked on the title again, before the card is shown
    // again: the title flips what the box shows now.
    w<QCheckBox>(QStringLiteral("subtarea-tilde-1"))->click();
    titulo->click();
    ASSERT_TRUE(waitUntil([&] { return anfitrion->updates.size() == 3; }, 2000));
    EXPECT_FALSE(anfitrion->updates[1]["checklist"][1].value("isDone", true));
    EXPECT_TRUE(anfitrion->updates[2]["checklist"][1].value("isDone", false));
    QApplication::processEvents();
    EXPECT_EQ(contador(), QStringLiteral("2 de 3"));
    EXPECT_TRUE(filas()[1].hecha);
}

}  // namespace
}  // namespace tolvan::test
