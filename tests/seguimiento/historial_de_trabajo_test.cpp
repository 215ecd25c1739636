// The work history and the ticket's work log over a fake server side: what the filter and the
// paging show, the event icons, the work cards' edit rules, images before files with the viewer
// over all of them, and the form that shows only where work may be logged.

#include "features/workspace/presentation/widgets/seguimiento/historial_de_trabajo.h"

#include "core/net/api_config.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "features/workspace/presentation/viewmodels/tarea/textos_del_trabajo.h"
#include "features/workspace/presentation/widgets/seguimiento/seguimiento_de_ticket.h"
#include "features/workspace/presentation/widgets/seguimiento/tarjeta_de_trabajo.h"
#include "seguimiento/acceso_falso.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tolvan {
namespace {

using prueba::AccesoFalso;
using prueba::entradaMapa;

// An event carries its words in details and has no userId, so AccionesFalsas never lets it be
// edited.
EntradaDeHistorial evento(const QString& id, const QString& details, int64_t creada) {
    EntradaDeHistorial e;
    e.id = id;
    e.kind = QStringLiteral("evento");
    e.userName = QStringLiteral("Beto");
    e.details = details;
    e.createdAt = creada;
    return e;
}

// Work carries its words in text. The default author is "u-yo", the one user AccionesFalsas lets
// edit; pass another to get a card without the menu.
EntradaDeHistorial trabajo(const QString& id, const QString& texto, int64_t creada, const QString& autor = "u-yo") {
    EntradaDeHistorial e;
    e.id = id;
    e.kind = QStringLiteral("trabajo");
    e.userId = autor;
    e.userName = QStringLiteral("Ana");
    e.text = texto;
    e.createdAt = creada;
    return e;
}

// The type decides how the card draws it: "foto" and "captura" come out as images, "archivo" as a
// file row. Without a size the file row has no size label.
AdjuntoDeEntrada adjunto(const QString& id, const QString& name, const QString& type, const QString& url,
                         std::optional<int64_t> size = std::nullopt) {
    AdjuntoDeEntrada a;
    a.id = id;
    a.name = name;
    a.type = type;
    a.mediaUrl = url;
    a.size = size;
    return a;
}

// Edits and deletions wait until the test answers; only "u-yo"'s work may be edited.
class AccionesFalsas : public AccionesDelHistorial {
public:
    bool puedeEditar(const EntradaDeHistorial& e) const override { return e.userId == QStringLiteral("u-yo"); }
    QCoro::Task<bool> alEditar(EntradaDeHistorial e, QString texto) override {
        ediciones.push_back(e.id + QLatin1Char(':') + texto);
        // The edit stays pending until the test completes this result, which is what keeps a card
        // in its saving state long enough to be looked at.
        auto espera = edicion.esperar();
        co_return co_await espera;
    }
    // Unlike an edit, this one answers true at once, so there is no result for the test to
    // complete.
    QCoro::Task<bool> alBorrar(EntradaDeHistorial e) override {
        borrados.push_back(e.id);
        co_return true;
    }
    QStringList ediciones;
    QStringList borrados;
    ResultadoCompartido<bool> edicion;
};

// Walks the entries in the order the history holds them, so the result tells which rows show, not
// where they stand on screen. A row that was never made counts as not visible.
QStringList filasVisibles(const HistorialDeTrabajo& h) {
    QStringList ids;
    for (const EntradaDeHistorial& e : h.entradas()) {
        auto* fila = h.findChild<QWidget*>(QStringLiteral("entrada-") + e.id);
        if (fila && fila->isVisibleTo(&h)) ids << e.id;
    }
    return ids;
}

// The actions are declared before the history that uses them, so they are built first and
// destroyed last. The helpers look the widgets up by name on each call, because mostrar may have
// made or removed some since the last one.
class Historial : public ::testing::Test {
protected:
    Historial() {
        historial.resize(640, 480);
        historial.show();
    }
    AccionesFalsas acciones;
    HistorialDeTrabajo historial{acciones};
    QLabel* vacio() { return historial.findChild<QLabel*>(QStringLiteral("historial-vacio")); }
    QPushButton* anteriores() { return historial.findChild<QPushButton*>(QStringLiteral("historial-ver-anteriores")); }
    // Null both when the entry has no row and when its row has no card yet.
    TarjetaDeTrabajo* tarjeta(const QString& id) {
        auto* fila = historial.findChild<QWidget*>(QStringLiteral("entrada-") + id);
        return fila ? fila->findChild<TarjetaDeTrabajo*>() : nullptr;
    }
};

TEST(HistorialIconos, TheFirstMatchingRuleOnTheDetailsCaseSensitive) {
    struct Caso {
        const char* details;
        NombreDeIcono esperado;
    };
    // Several texts share a verb or a noun on purpose, so the order of the rules matters: "quitó
    // una foto" is an image and "quitó una subtarea" a checklist, while "la cambió de columna" is
    // a move and "cambió la fecha" an event.
    const Caso casos[] = {
        {"pasó la tarea a Hecho", "swap_horiz"},
        {"movió la fecha de entrega", "swap_horiz"},  // "movió" wins over "fecha"
        {"la cambió de columna", "swap_horiz"},
        {"asignó a Beto", "person_add"},
        {"cambió el responsable", "person_add"},
        {"adjuntó una foto", "image"},
        {"quitó una foto", "image"},
        {"quitó una subtarea", "checklist"},
        {"creó la tarea", "add_task"},
        {"cambió la fecha", "event"},
        {"cerró la tarea", "check_circle_outline"},
        {"completó la tarea", "check_circle_outline"},
        {"marcó una subtarea", "checklist"},
        {"Movió la tarea", "history"},  // capitalised: no rule matches
        {"renombró la tarea", "history"},
    };
    for (const Caso& c : casos)
        EXPECT_TRUE(HistorialDeTrabajo::iconoPara(QString::fromUtf8(c.details)) == c.esperado) << c.details;
}

TEST(HistorialHora, CreationMomentThenTheServersTextThenAhora) {
    // The clock is fixed at 12:00 UTC and the entry is made at 09:05 the same day, so the label
    // depends neither on when nor on where the test runs.
    const RelojLocal reloj{QDateTime(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch(),
                           QTimeZone::utc()};
    EntradaDeHistorial e =
        trabajo("x", "", QDateTime(QDate(2026, 3, 5), QTime(9, 5), QTimeZone::utc()).toMSecsSinceEpoch());
    // Set while createdAt is still there, to show that the creation moment wins over the server's
    // text. Clearing one source after the other then uncovers the next.
    e.time = QStringLiteral("hace un rato");
    EXPECT_EQ(HistorialDeTrabajo::hora(e, reloj), momentoLabel(e.createdAt, {}, reloj));
    e.createdAt.reset();
    EXPECT_EQ(HistorialDeTrabajo::hora(e, reloj), QStringLiteral("hace un rato"));
    e.time.clear();
    EXPECT_EQ(HistorialDeTrabajo::hora(e, reloj), QStringLiteral("Ahora"));
}

TEST_F(Historial, TheFilterNarrowsTheTimelineAndSaysWhyItIsEmpty) {
    // The arguments after the entries are whether older ones remain to be loaded, whether that
    // load is under way, and the id of the entry just registered, if there is one.
    historial.mostrar({}, false, false, std::nullopt);
    EXPECT_TRUE(vacio()->isVisibleTo(&historial));
    EXPECT_EQ(vacio()->text(), QStringLiteral("Todavía no hay trabajo ni cambios registrados."));

    historial.mostrar({trabajo("t1", "hice", 30), evento("e1", "creó la tarea", 20), evento("e2", "cerró", 10)}, false,
                      false, std::nullopt);
    struct Caso {
        FiltroDeHistorial filtro;
        QStringList visibles;
    };
    // Each filter is chosen by clicking its button, which also checks that the button's name
    // matches claveDe.
    for (const Caso& c : {Caso{FiltroDeHistorial::todo, {"t1", "e1", "e2"}}, Caso{FiltroDeHistorial::trabajo, {"t1"}},
                          Caso{FiltroDeHistorial::cambios, {"e1", "e2"}}}) {
        QTest::mouseClick(historial.findChild<QPushButton*>(QStringLiteral("historial-filtro-") +
                                                            HistorialDeTrabajo::claveDe(c.filtro)),
                          Qt::LeftButton);
        EXPECT_EQ(historial.filtro(), c.filtro);
        EXPECT_EQ(filasVisibles(historial), c.visibles) << HistorialDeTrabajo::claveDe(c.filtro).toStdString();
        EXPECT_FALSE(vacio()->isVisibleTo(&historial));
    }
    // One event and no work: the history isn't empty but the filter leaves nothing, so the message
    // must speak of the filter and not say that nothing was registered.
    historial.mostrar({evento("e1", "creó la tarea", 20)}, false, false, std::nullopt);
    historial.ponerFiltro(FiltroDeHistorial::trabajo);
    EXPECT_TRUE(vacio()->isVisibleTo(&historial));
    EXPECT_EQ(vacio()->text(), QStringLiteral("Nada todavía con este filtro."));
}

TEST_F(Historial, VerAnterioresShowsWithMoreAndCannotBePressedWhileLoading) {
    QSignalSpy pedidos(&historial, &HistorialDeTrabajo::verAnteriores);
    historial.mostrar({evento("e1", "creó la tarea", 20)}, false, false, std::nullopt);
    EXPECT_FALSE(anteriores()->isVisibleTo(&historial));
    historial.mostrar({evento("e1", "creó la tarea", 20)}, true, false, std::nullopt);
    ASSERT_TRUE(anteriores()->isVisibleTo(&historial));
    QTest::mouseClick(anteriores(), Qt::LeftButton);
    EXPECT_EQ(pedidos.count(), 1);
    // Same entries, now with the load under way. The button stays but is disabled, so the second
    // click must leave the count at 1 and no page is asked for twice.
    historial.mostrar({evento("e1", "creó la tarea", 20)}, true, true, std::nullopt);
    EXPECT_FALSE(anteriores()->isEnabled());
    QTest::mouseClick(anteriores(), Qt::LeftButton);
    EXPECT_EQ(pedidos.count(), 1);
}

// After logging work the user must see it. The filter that would hide it gives way to the whole
// timeline, but only once for each new entry, so a later choice by the user is respected.
TEST_F(Historial, ANewlyRegisteredEntryLeavesCambiosButNotTrabajo) {
    const std::vector<EntradaDeHistorial> antes = {evento("e1", "creó la tarea", 20)};
    const std::vector<EntradaDeHistorial> despues = {trabajo("r1", "listo", 30), evento("e1", "creó la tarea", 20)};
    historial.mostrar(antes, false, false, std::nullopt);
    historial.ponerFiltro(FiltroDeHistorial::cambios);
    // "r1" is a new id and the changes filter would hide it, so the filter goes back to
    // everything.
    historial.mostrar(despues, false, false, QStringLiteral("r1"));
    EXPECT_EQ(historial.filtro(), FiltroDeHistorial::todo);
    // The same last entry again changes nothing.
    historial.ponerFiltro(FiltroDeHistorial::cambios);
    // mostrar runs again for other reasons while "r1" is still the last registered entry; without
    // remembering the id, the user could never return to the changes filter.
    historial.mostrar(despues, false, false, QStringLiteral("r1"));
    EXPECT_EQ(historial.filtro(), FiltroDeHistorial::cambios);
    historial.ponerFiltro(FiltroDeHistorial::trabajo);
    // "r2" is again a new id, but this filter already shows work, so there is no reason to move.
    historial.mostrar(despues, false, false, QStringLiteral("r2"));
    EXPECT_EQ(historial.filtro(), FiltroDeHistorial::trabajo);
}

// The menu depends on puedeEditar and the edited mark on editedAt. One card has both and the other
// neither, so each look-up is checked in both directions.
TEST_F(Historial, OnlyTheAuthorsCardsHaveTheMenuAndEditedOnesSaySo) {
    EntradaDeHistorial mia = trabajo("m", "mío", 30);
    mia.editedAt = 40;
    historial.mostrar({mia, trabajo("o", "de otro", 20, "u-otro")}, false, false, std::nullopt);
    ASSERT_TRUE(tarjeta("m") && tarjeta("o"));
    EXPECT_TRUE(tarjeta("m")->findChild<QToolButton*>(QStringLiteral("entrada-menu")));
    EXPECT_FALSE(tarjeta("o")->findChild<QToolButton*>(QStringLiteral("entrada-menu")));
    EXPECT_TRUE(tarjeta("m")->findChild<QLabel*>(QStringLiteral("entrada-editada")));
    EXPECT_FALSE(tarjeta("o")->findChild<QLabel*>(QStringLiteral("entrada-editada")));
}

// Follows one card through the ways a save can end: closed with no request when nothing changed,
// refused when empty, failed with the text kept, and done. The fake's list of edits shows which of
// them reached the server.
TEST_F(Historial, SavingAnEditAsksOnlyForARealChangeAndKeepsTheTextOnFailure) {
    historial.mostrar({trabajo("m", "antes", 30)}, false, false, std::nullopt);
    TarjetaDeTrabajo* t = tarjeta("m");
    ASSERT_TRUE(t);
    const auto escribir = [&](const QString& texto) {
        // The field is looked up on each call, since it belongs to the edit under way and a new
        // edit may have made another.
        t->findChild<QPlainTextEdit*>(QStringLiteral("entrada-edicion"))->setPlainText(texto);
    };

    t->empezarEdicion();
    escribir(QStringLiteral("  antes  "));  // unchanged once trimmed
    t->guardar();
    EXPECT_FALSE(t->editando());
    t->empezarEdicion();
    escribir(QStringLiteral("   "));  // empty, and the entry has no attachments
    t->guardar();
    // An entry with neither text nor attachments may not be saved, so the editor stays open and
    // nothing is sent.
    EXPECT_TRUE(t->editando());
    EXPECT_TRUE(acciones.ediciones.isEmpty());

    // An entry arriving above keeps the card and what is typed in it.
    escribir(QStringLiteral(" después "));
    historial.mostrar({trabajo("n", "otra", 40), trabajo("m", "antes", 30)}, false, false, std::nullopt);
    // The same pointer, not just an equal card: t is used until the end of the test, and a rebuilt
    // card would lose the typed text, the focus and any save in progress.
    ASSERT_EQ(tarjeta("m"), t);
    ASSERT_TRUE(t->editando());
    EXPECT_EQ(t->findChild<QPlainTextEdit*>(QStringLiteral("entrada-edicion"))->toPlainText(),
              QStringLiteral(" después "));

    t->guardar();
    // The request carries the trimmed text, while the field keeps the spaces as typed until the
    // save succeeds.
    EXPECT_EQ(acciones.ediciones, QStringList{QStringLiteral("m:después")});
    EXPECT_TRUE(t->guardando());
    EXPECT_FALSE(t->findChild<QPushButton*>(QStringLiteral("entrada-guardar"))->isEnabled());
    // The answer resumes the save inside this call, so the next line can already see it finished.
    // The result is renewed too, which the second save below needs.
    AccesoFalso::responder(acciones.edicion, false);
    EXPECT_FALSE(t->guardando());
    ASSERT_TRUE(t->editando());
    EXPECT_EQ(t->findChild<QPlainTextEdit*>(QStringLiteral("entrada-edicion"))->toPlainText(),
              QStringLiteral(" después "));
    // Trying again after the failure needs no retyping: the same text goes out and this time the
    // edit closes.
    t->guardar();
    AccesoFalso::responder(acciones.edicion, true);
    EXPECT_FALSE(t->editando());
}

// The counterpart of the refused empty edit: an attachment is content enough, so clearing the text
// is a real change and goes out as "m:" with nothing after the colon.
TEST_F(Historial, AnEmptyTextIsSavedWhenTheEntryHasAttachments) {
    EntradaDeHistorial e = trabajo("m", "con foto", 30);
    e.adjuntos = {adjunto("f", "a.png", "foto", "/media/a.png")};
    historial.mostrar({e}, false, false, std::nullopt);
    tarjeta("m")->empezarEdicion();
    tarjeta("m")->findChild<QPlainTextEdit*>(QStringLiteral("entrada-edicion"))->clear();
    tarjeta("m")->guardar();
    EXPECT_EQ(acciones.ediciones, QStringList{QStringLiteral("m:")});
    acciones.edicion.completar(true);  // the save ends, so no waiting edit outlives the test
}

TEST_F(Historial, ImagesComeBeforeFilesAndOpenTheViewerOverAllOfThem) {
    EntradaDeHistorial e = trabajo("m", "", 30);
    // Files and images are interleaved, so the test can tell a grouping that keeps each kind's own
    // order from a mere reversal: pdf, i1, sin, i2 must become i1, i2, pdf, sin.
    e.adjuntos = {adjunto("pdf", "informe.pdf", "archivo", "/media/informe.pdf", 2048),
                  adjunto("i1", "uno.png", "foto", "/media/uno.png"),
                  adjunto("sin", "notas.txt", "archivo", "/media/notas.txt"),
                  adjunto("i2", "dos.jpg", "captura", "https://cdn.example/dos.jpg")};
    historial.mostrar({e}, false, false, std::nullopt);
    QWidget* grupo = tarjeta("m")->findChild<QWidget*>(QStringLiteral("entrada-adjuntos"));
    ASSERT_TRUE(grupo);
    QStringList orden;
    // Only direct children are read. A search through all descendants would also pick up inner
    // widgets whose names start the same way, such as the size label.
    for (QObject* o : grupo->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->objectName().startsWith(QLatin1String("entrada-")))
            orden << w->objectName();
    EXPECT_EQ(orden,
              (QStringList{"entrada-imagen-i1", "entrada-imagen-i2", "entrada-archivo-pdf", "entrada-archivo-sin"}));
    auto* pdf = grupo->findChild<QWidget*>(QStringLiteral("entrada-archivo-pdf"));
    ASSERT_TRUE(pdf->findChild<QLabel*>(QStringLiteral("entrada-archivo-tamano")));
    EXPECT_EQ(pdf->findChild<QLabel*>(QStringLiteral("entrada-archivo-tamano"))->text(), tamanoLegible(2048));
    EXPECT_FALSE(grupo->findChild<QWidget*>(QStringLiteral("entrada-archivo-sin"))
                     ->findChild<QLabel*>(QStringLiteral("entrada-archivo-tamano")));

    // Index 3 is "i2", the second image. The viewer starts on it, but its gallery holds both
    // images and neither of the files.
    const DatosDelVisor d = HistorialDeTrabajo::datosDelVisor(e, e.adjuntos[3]);
    EXPECT_EQ(d.idInicial, QStringLiteral("i2"));
    EXPECT_EQ(d.name, QStringLiteral("dos.jpg"));
    ASSERT_EQ(d.galeria.size(), 2u);
    EXPECT_EQ(d.galeria[0].id, QStringLiteral("i1"));
    // A path relative to the server gets the API base in front; an address that is already
    // complete is passed on as it is.
    EXPECT_EQ(d.galeria[0].mediaUrl, ApiConfig::apiBase() + QStringLiteral("/media/uno.png"));
    EXPECT_EQ(d.galeria[1].mediaUrl, QStringLiteral("https://cdn.example/dos.jpg"));
    EXPECT_EQ(d.galeria[1].titulo, QStringLiteral("dos.jpg"));
}

// ---- The ticket's work log ----

class LogDeTrabajo : public ::testing::Test {
protected:
    // The state is built as a member before this runs, with nothing but the id "A". Its entries
    // can only come from these maps, looked up by id later on, so a test may still change a map
    // before it makes its view.
    void SetUp() override {
        acceso.tareas["A"] = {{"id", "A"}, {"activityLog", Json::array({entradaMapa("a1", 300, "hice algo")})}};
        acceso.tareas["B"] = {{"id", "B"}, {"activityLog", Json::array()}};
    }
    AccesoFalso acceso;
    EstadoDeSeguimiento estado{acceso, Json{{"id", "A"}}};
};

// In a scrolling page a long history makes only the work rows near the view: the rows in view
// always show with their card, the far ones are neither built nor shown yet, scrolling makes those it reaches, and an
// edit under way survives new entries arriving while its row is far off.
TEST(HistorialLargo, SoloLasFilasCercaDeLaVistaTienenSuTarjeta) {
    AccionesFalsas acciones;
    QScrollArea pagina;
    // The content follows the page's width and grows in height with its rows, so the history
    // itself never scrolls: it has to work out what is in view from the page around it.
    pagina.setWidgetResizable(true);
    pagina.resize(640, 600);
    auto* contenido = new QWidget;
    auto* columna = new QVBoxLayout(contenido);
    auto* historial = new HistorialDeTrabajo(acciones, contenido);
    columna->addWidget(historial);
    columna->addStretch(1);
    pagina.setWidget(contenido);
    pagina.show();
    std::vector<EntradaDeHistorial> entradas;
    // Newest first, one second apart, from 1,000,000 down to 881,000. Odd entries are one's own
    // and can be edited; every third has an image, so the rows don't all have the same height.
    for (int i = 0; i < 120; ++i) {
        EntradaDeHistorial e =
            trabajo(QStringLiteral("t%1").arg(i), QStringLiteral("Avance número %1 del plano").arg(i),
                    1'000'000 - i * 1000, i % 2 ? "u-yo" : "u-otro");
        if (i % 3 == 0) e.adjuntos.push_back(adjunto(QStringLiteral("i%1").arg(i), "a.png", "foto", "/uploads/a.png"));
        entradas.push_back(e);
    }
    historial->mostrar(entradas, false, false, std::nullopt);
    QCoreApplication::processEvents();
    const auto tarjetaDe = [&](int i) {
        auto* fila = historial->findChild<QWidget*>(QStringLiteral("entrada-t%1").arg(i));
        return fila ? fila->findChild<TarjetaDeTrabajo*>() : nullptr;
    };
    // Goes through the 120 rows and demands a shown row with its card wherever the row's box
    // touches the viewport. An ASSERT in here leaves only this lambda, not the test.
    const auto revisarLaVista = [&](const char* donde) {
        SCOPED_TRACE(donde);
        // Lets the layout and the reaction to scrolling happen before anything is measured.
        QCoreApplication::processEvents();
        QWidget* vista = pagina.viewport();
        int enVista = 0;
        for (int i = 0; i < 120; ++i) {
            auto* fila = historial->findChild<QWidget*>(QStringLiteral("entrada-t%1").arg(i));
            ASSERT_TRUE(fila);
            // The row's box in viewport coordinates; this works for rows not shown yet too, as
            // they already have their place in the page.
            const QRect caja(fila->mapTo(vista, QPoint(0, 0)), fila->size());
            if (!caja.intersects(vista->rect())) continue;
            ++enVista;
            EXPECT_TRUE(fila->isVisible()) << "row " << i << " is in view but not shown";
            EXPECT_TRUE(tarjetaDe(i)) << "row " << i << " shows without its card";
        }
        // Without this the loop would pass when no row at all was found in view.
        EXPECT_GT(enVista, 0);
    };
    revisarLaVista("opened");
    const long hechas = historial->findChildren<TarjetaDeTrabajo*>().size();
    EXPECT_GT(hechas, 0);
    // A loose bound: how many cards are made ahead of the view may change, but it must stay well
    // under the 120 rows.
    EXPECT_LT(hechas, 40) << "the far rows wait";
    EXPECT_FALSE(tarjetaDe(119));
    EXPECT_FALSE(historial->findChild<QWidget*>(QStringLiteral("entrada-t119"))->isVisible()) << "nor are they shown";

    // An edit under way near the top.
    ASSERT_TRUE(tarjetaDe(1));
    // Row 1 is odd, hence by "u-yo", whose work may be edited.
    tarjetaDe(1)->empezarEdicion();
    tarjetaDe(1)->findChild<QPlainTextEdit*>(QStringLiteral("entrada-edicion"))->setPlainText("a medio escribir");

    QScrollBar* barra = pagina.verticalScrollBar();
    // Scrolls in two jumps, so the rows in the middle have to be made on arrival as well, not just
    // the ones at the end.
    barra->setValue(barra->maximum() / 2);
    revisarLaVista("halfway");
    barra->setValue(barra->maximum());
    revisarLaVista("at the end");
    EXPECT_TRUE(tarjetaDe(119));

    // A newer entry arrives while the edited row is far from the view.
    entradas.insert(entradas.begin(), trabajo(QStringLiteral("nueva"), QStringLiteral("Recién"), 2'000'000));
    historial->mostrar(entradas, false, false, std::nullopt);
    QCoreApplication::processEvents();
    // The view is at the end of the page here, so this card exists only because it was kept:
    // dropping far cards without regard to an edit would lose the typed text.
    ASSERT_TRUE(tarjetaDe(1));
    ASSERT_TRUE(tarjetaDe(1)->editando());
    EXPECT_EQ(tarjetaDe(1)->findChild<QPlainTextEdit*>(QStringLiteral("entrada-edicion"))->toPlainText(),
              QStringLiteral("a medio escribir"));
    barra->setValue(0);
    revisarLaVista("back at the top");
}

// Editing a card at the foot of the page: the page scrolls so the field and its buttons are in
// view, the text being edited stands where the card's text stood, and the field is as tall as
// its text, from 2 to 10 lines.
TEST(HistorialLargo, UnaEdicionSeVeEnteraConSuTextoEnSuLugar) {
    AccionesFalsas acciones;
    QScrollArea pagina;
    pagina.setWidgetResizable(true);
    pagina.resize(640, 420);
    auto* contenido = new QWidget;
    auto* columna = new QVBoxLayout(contenido);
    // With 300 of the page's 420 pixels taken before the history starts, the last card lies at the
    // foot or below it, and its editor can only be seen whole if the page scrolls.
    columna->addSpacing(300);
    auto* historial = new HistorialDeTrabajo(acciones, contenido);
    columna->addWidget(historial);
    columna->addStretch(1);
    pagina.setWidget(contenido);
    pagina.show();
    historial->mostrar({trabajo("t0", "Primero", 3000), trabajo("t1", "Segundo", 2000),
                        trabajo("t2", "Probé el flujo de pago en staging", 1000)},
                       false, false, std::nullopt);
    QCoreApplication::processEvents();
    auto* fila = historial->findChild<QWidget*>(QStringLiteral("entrada-t2"));
    ASSERT_TRUE(fila);
    auto* tarjeta = fila->findChild<TarjetaDeTrabajo*>();
    ASSERT_TRUE(tarjeta);
    auto* texto = tarjeta->findChild<QWidget*>(QStringLiteral("entrada-texto"));
    ASSERT_TRUE(texto);
    // Measured before the edit starts, because the text widget gives way to the field. Taken
    // relative to the card, so the page's scrolling doesn't change it.
    const int xDelTexto = texto->mapTo(tarjeta, QPoint(0, 0)).x();

    tarjeta->empezarEdicion();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    auto* campo = tarjeta->findChild<QPlainTextEdit*>(QStringLiteral("entrada-edicion"));
    auto* guardar = tarjeta->findChild<QPushButton*>(QStringLiteral("entrada-guardar"));
    ASSERT_TRUE(campo);
    ASSERT_TRUE(guardar);
    EXPECT_TRUE(campo->hasFocus());
    const QRect botonEnVista(guardar->mapTo(pagina.viewport(), QPoint(0, 0)), guardar->size());
    EXPECT_TRUE(pagina.viewport()->rect().contains(botonEnVista)) << "the save button is out of view";
    // The caret at the start of the document shows where the first letter is drawn, inside the
    // field's frame and margins. Comparing the field's own left edge would miss that inset.
    const QRect caret = campo->cursorRect(QTextCursor(campo->document()));
    EXPECT_NEAR(campo->viewport()->mapTo(tarjeta, caret.topLeft()).x(), xDelTexto, 2);

    const int linea = campo->fontMetrics().lineSpacing();
    // The height follows the lines between two limits: 1 line still gets room for 2, 6 get 6, and
    // 15 stop at 10, after which the field scrolls.
    const struct {
        int lineasEscritas;
        int lineasDelCampo;
    } casos[] = {{1, 2}, {2, 2}, {6, 6}, {10, 10}, {15, 10}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.lineasEscritas);
        QStringList lineas;
        for (int i = 0; i < k.lineasEscritas; ++i) lineas << QStringLiteral("línea %1").arg(i);
        campo->setPlainText(lineas.join(QLatin1Char('\n')));
        QCoreApplication::processEvents();
        // The 6 pixels allow for the frame and rounding, yet are less than a line at usual font
        // sizes, so a field one line too tall or too short still fails.
        EXPECT_NEAR(campo->height(), k.lineasDelCampo * linea, 6);
    }
}

// A work row's height before its card is built is the height the built card takes, for real
// text that wraps (sentences, line breaks, a long address, a word longer than the line) and
// attachments that flow onto more lines, wide and narrow, with and without the author's menu.
TEST(HistorialEstimado, ElAltoEstimadoEsElDeLaTarjetaHecha) {
    const QString parrafo = QStringLiteral(
        "Revisé con el equipo de soporte los tres casos que quedaban abiertos: dos eran el mismo error de "
        "sincronización y el tercero una configuración vieja del cliente. Dejé las notas en el documento "
        "compartido y avisé por el chat del grupo.");
    const QString conSaltos = QStringLiteral(
        "Pasos de hoy:\n- migré la tabla de pagos\n- corrí las pruebas de carga, que tardaron más de lo "
        "previsto por el servidor de staging\n\nMañana sigo con los informes.");
    const QString conDireccion = QStringLiteral(
        "Subí el acta a https://ejemplo.org/proyectos/tolvan/actas/2026/diciembre/reunion-de-planificacion"
        "?version=3&formato=pdf para que la revisen antes del viernes.");
    // 140 characters with no place to break, wider than the card, so the estimate has to break
    // inside a word just as the drawn text does.
    const QString palabraLarga = QStringLiteral("Referencia: ") + QString(QStringLiteral("ABCDEFGHIJ")).repeated(14);
    struct Caso {
        const char* nombre;
        QString texto;
        int imagenes;
        bool conArchivo;
    };
    const std::vector<Caso> casos = {
        {"short", QStringLiteral("Listo."), 0, false},
        {"paragraph", parrafo, 0, false},
        {"line breaks", conSaltos, 0, false},
        {"address", conDireccion, 0, false},
        {"long word", palabraLarga, 0, false},
        {"paragraph and images", parrafo, 3, false},
        {"images and a file", QStringLiteral("Adjunto las capturas y el informe."), 2, true},
        {"only a file", QString(), 0, true},
    };
    // A history of its own for each width, so no height measured at 720 can be carried over to
    // 420.
    for (const int ancho : {720, 420}) {
        AccionesFalsas acciones;
        HistorialDeTrabajo historial(acciones);
        historial.resize(ancho, 600);
        historial.show();
        std::vector<EntradaDeHistorial> entradas;
        for (std::size_t i = 0; i < casos.size(); ++i) {
            // Every other entry is one's own, so half have the menu.
            EntradaDeHistorial e = trabajo(QStringLiteral("c%1").arg(i), casos[i].texto, 1'000'000 - int64_t(i),
                                           i % 2 ? "u-yo" : "u-otro");
            // Three images need more than one line at the narrow width if they don't fit side by
            // side, which the estimate must foresee from the width alone.
            for (int k = 0; k < casos[i].imagenes; ++k)
                e.adjuntos.push_back(adjunto(QStringLiteral("i%1-%2").arg(i).arg(k), "captura.png", "foto",
                                             "/uploads/captura.png"));
            if (casos[i].conArchivo)
                e.adjuntos.push_back(
                    adjunto(QStringLiteral("f%1").arg(i), "informe-trimestral.pdf", "archivo", "/uploads/i.pdf", 48'213));
            entradas.push_back(e);
        }
        historial.mostrar(entradas, false, false, std::nullopt);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        for (std::size_t i = 0; i < casos.size(); ++i) {
            SCOPED_TRACE(std::string(casos[i].nombre) + " at " + std::to_string(ancho) + " px");
            auto* fila = historial.findChild<QWidget*>(QStringLiteral("entrada-c%1").arg(i));
            ASSERT_TRUE(fila);
            ASSERT_TRUE(fila->findChild<TarjetaDeTrabajo*>()) << "outside a scrolling page every card is built";
            // The row's real width goes in, not the window's, since the margins around the row are
            // already taken off. The menu flag must follow the same odd and even rule that chose
            // the author above. Equality is exact: any difference would move the rows below when a
            // card is built while scrolling.
            EXPECT_EQ(HistorialDeTrabajo::altoEstimado(entradas[i], i % 2 == 1, fila->width(), fila->font()),
                      fila->height());
        }
    }
}

TEST_F(LogDeTrabajo, TheFormShowsOnlyWhereWorkMayBeLogged) {
    struct Caso {
        bool puedeRegistrar, cerrada, capacidad, conFormulario;
    };
    // The first case meets the three conditions and shows the form; each of the others breaks just
    // one of them, so none can be dropped unnoticed.
    for (const Caso c : {Caso{true, false, true, true}, Caso{false, false, true, false}, Caso{true, true, true, false},
                         Caso{true, false, false, false}}) {
        // Both are set before the view is made, as it decides on the form from them while it is
        // being built.
        acceso.tareas["A"]["closed"] = c.cerrada;
        acceso.conCapacidad = c.capacidad;
        SeguimientoDeTicket vista(estado, c.puedeRegistrar, nullptr);
        EXPECT_EQ(vista.formulario() != nullptr, c.conFormulario) << c.puedeRegistrar << c.cerrada << c.capacidad;
        // The log is there in all four cases: losing the right to add work doesn't hide what was
        // logged.
        EXPECT_TRUE(vista.historial()->findChild<QWidget*>(QStringLiteral("entrada-a1")));
    }
}

TEST_F(LogDeTrabajo, WorkLoggedShowsAtOnceAndAnotherTaskGetsAnEmptyForm) {
    SeguimientoDeTicket vista(estado, true, nullptr);
    RegistrarTrabajo* form = vista.formulario();
    ASSERT_TRUE(form);
    form->findChild<QPlainTextEdit*>(QStringLiteral("registrar-texto"))->setPlainText(QStringLiteral("probé"));
    form->registrar();
    // The entry must be on screen when this returns; no event loop runs and no page of the history
    // is answered.
    AccesoFalso::responder(acceso.registro, std::optional(prueba::entrada("r1", 400, "probé")));
    EXPECT_TRUE(vista.historial()->findChild<QWidget*>(QStringLiteral("entrada-r1")));
    // Being the first request also shows that opening the view asked the server for nothing.
    EXPECT_EQ(acceso.pedidos.front(), QStringLiteral("registrar A probé"));

    // A draft left unsent on task A, which must not turn up in the form for task B and be logged
    // there.
    form->findChild<QPlainTextEdit*>(QStringLiteral("registrar-texto"))->setPlainText(QStringLiteral("a medias"));
    estado.ponerTarea(Json{{"id", "B"}});
    ASSERT_TRUE(vista.formulario());
    // A form made anew, not the old one emptied. The old pointer is only compared from here on, as
    // its widget belongs to the previous task.
    EXPECT_NE(vista.formulario(), form);
    EXPECT_TRUE(vista.formulario()->texto().isEmpty());
    EXPECT_FALSE(vista.historial()->findChild<QWidget*>(QStringLiteral("entrada-r1")));
}

}  // namespace
}  // namespace tolvan
