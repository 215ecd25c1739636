// The sheet's request form: which team comes chosen, what choosing a person or a team does to
// the other choice, who can be chosen, when the request may be sent and what it returns, the
// summary's lines; and the real form offscreen, as a dialog and as a bottom sheet.

#include "core/ui/menus/capa_modal.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/mensaje_a_hito_sheet.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/vistas_del_pedido.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

// Ana is in Alfa; Caro in Alfa and Gama; Dani in Gama; Beto in Beta; Delta has nobody.
EquipoDestino equipoDePrueba(const char* id, const char* nombre, std::vector<PersonaDeEquipo> personas,
                             bool mio = false) {
    EquipoDestino e;
    e.id = QString::fromLatin1(id);
    e.nombre = QString::fromUtf8(nombre);
    // The chat id is derived from the team id, so "B" gives "chat-B"; the result test compares
    // against that value, and desdeUnMensaje uses "chat-A" as the chat the message came from.
    e.chatId = QStringLiteral("chat-") + e.id;
    e.personas = std::move(personas);
    e.soyMiembro = mio;
    return e;
}
// People come before the teams because these constants are built in the order they are written,
// and the teams copy them.
const PersonaDeEquipo kAna{QStringLiteral("u-ana"), QStringLiteral("Ana")};
const PersonaDeEquipo kCaro{QStringLiteral("u-caro"), QStringLiteral("Caro")};
const PersonaDeEquipo kDani{QStringLiteral("u-dani"), QStringLiteral("dani")};
const PersonaDeEquipo kBeto{QStringLiteral("u-beto"), QStringLiteral("Beto")};
const EquipoDestino kAlfa = equipoDePrueba("A", "Alfa", {kAna, kCaro}, true);
const EquipoDestino kBeta = equipoDePrueba("B", "Beta", {kBeto});
// Gama lists u-caro as Carolina while Alfa calls the same user Caro, so one id carries two names.
// The tests for the people list and for keeping the chosen person depend on that difference.
const EquipoDestino kGama =
    equipoDePrueba("C", "Gama", {kDani, {QStringLiteral("u-caro"), QStringLiteral("Carolina")}});
const EquipoDestino kDelta = equipoDePrueba("D", "Delta", {});

// A request made from a message quoted in Alfa's chat. The order of destinos matters: Alfa comes
// first and is the team expected when inicial is missing or unknown, and Beta sits at index 1,
// which ElResultado edits directly.
TareaParaEquipo desdeUnMensaje(std::optional<QString> inicial = QStringLiteral("B")) {
    TareaParaEquipo t;
    t.destinos = {kAlfa, kBeta, kGama, kDelta};
    t.citado = MensajeCitado{QStringLiteral("Ana"), QStringLiteral("Revisar precios"), QStringLiteral("Ventas"),
                             QStringLiteral("10:30")};
    t.nombreDelChat = QStringLiteral("Ventas");
    // This equals kAlfa's chatId, and the origin team below is Alfa too, so choosing team A is the
    // "own team" case and B, C or D is another team.
    t.chatDeOrigen = QStringLiteral("chat-A");
    t.equipoDeOrigen = EquipoRef{QStringLiteral("A"), QStringLiteral("Alfa"), QStringLiteral("#112233")};
    t.equipoInicial = std::move(inicial);
    return t;
}

// The suggested title fills the form from the start, so a test can create a task without typing
// one. With nullopt the sheet has no request and no team is chosen.
ParametrosDeMensajeAHito hojaDePedido(std::optional<TareaParaEquipo> t) {
    ParametrosDeMensajeAHito h;
    h.tituloDeHoja = QStringLiteral("Crear tarea");
    h.miNombre = QStringLiteral("Yo");
    h.tituloSugerido = QStringLiteral("Revisar precios");
    h.descripcionInicial = QStringLiteral("Revisar precios");
    h.paraEquipo = std::move(t);
    return h;
}

QStringList nombres(const std::vector<PersonaDeEquipo>& ps) {
    QStringList r;
    for (const auto& p : ps) r << p.nombre;
    return r;
}

TEST(FormularioDePedido, ElEquipoQueVieneElegido) {
    TareaParaEquipo vacia;
    const struct {
        const char* caso;
        std::optional<TareaParaEquipo> t;
        const char* esperado;  // nullptr: none
    } casos[] = {
        {"el pedido", desdeUnMensaje(QStringLiteral("B")), "B"},
        {"uno que no está", desdeUnMensaje(QStringLiteral("Z")), "A"},
        {"sin pedido", desdeUnMensaje(std::nullopt), "A"},
        {"sin equipos", vacia, nullptr},
        {"sin formulario", std::nullopt, nullptr},
    };
    for (const auto& caso : casos) {
        MensajeAHitoSheetState e(hojaDePedido(caso.t));
        // A missing team is turned into "-" on both sides, so an unexpected empty value shows up
        // as a failed comparison instead of being dereferenced.
        EXPECT_EQ(e._equipo ? e._equipo->id : QStringLiteral("-"),
                  caso.esperado ? QString::fromLatin1(caso.esperado) : QStringLiteral("-"))
            << caso.caso;
        EXPECT_FALSE(e._paraPersona);
        EXPECT_FALSE(e._persona);
        // A team chosen by the form, even the fallback to A when "Z" is not in the list, does not
        // count as a change made by the user.
        EXPECT_FALSE(e._hayCambios()) << caso.caso;
    }
}

TEST(FormularioDePedido, QuienesSePuedenElegir) {
    MensajeAHitoSheetState e(hojaDePedido(desdeUnMensaje()));
    // Once each, the name of the last team that lists them, by name regardless of case.
    EXPECT_EQ(nombres(e._personas()), (QStringList{"Ana", "Beto", "Carolina", "dani"}));
    QStringList deCaro;
    // kCaro says "Caro" and Gama says "Carolina", yet both A and C are found: the match does not
    // need equal names. The teams come back in the order of destinos.
    for (const auto& t : e._equiposDe(kCaro)) deCaro << t.id;
    EXPECT_EQ(deCaro, (QStringList{"A", "C"}));
    // From a team's page only that team's people.
    TareaParaEquipo fija = desdeUnMensaje(QStringLiteral("C"));
    // With the destination fixed to C the list shrinks from four people to Gama's two. They are
    // still sorted, since Gama itself lists dani first.
    fija.destinoFijo = true;
    EXPECT_EQ(nombres(MensajeAHitoSheetState(hojaDePedido(fija))._personas()), (QStringList{"Carolina", "dani"}));
}

TEST(FormularioDePedido, ElegirUnaPersonaMueveElEquipoSiNoEsDelElegido) {
    const struct {
        const char* caso;
        const char* antes;  // the team chosen before
        PersonaDeEquipo persona;
        // The team stays when it already has the person: Caro with Alfa remains in A. Otherwise
        // the first team in destinos that has the person is taken, so Caro with Beta goes to A and
        // not to C. Someone in no team leaves no team chosen.
        const char* despues;  // nullptr: none
    } casos[] = {
        {"solo en Gama", "A", kDani, "C"},
        {"en Alfa y Gama con Alfa", "A", kCaro, "A"},
        {"en Alfa y Gama con Beta", "B", kCaro, "A"},
        {"en ningún equipo", "A", {QStringLiteral("u-x"), QStringLiteral("X")}, nullptr},
    };
    for (const auto& caso : casos) {
        MensajeAHitoSheetState e(hojaDePedido(desdeUnMensaje(QString::fromLatin1(caso.antes))));
        e._paraPersona = true;
        // The list starts open so that the check below proves that choosing a person folds it.
        e._personasAbiertas = true;
        e._elegirPersona(caso.persona);
        EXPECT_EQ(e._persona, std::optional(caso.persona)) << caso.caso;
        EXPECT_FALSE(e._personasAbiertas);
        EXPECT_EQ(e._equipo ? e._equipo->id : QStringLiteral("-"),
                  caso.despues ? QString::fromLatin1(caso.despues) : QStringLiteral("-"))
            << caso.caso;
    }
}

TEST(FormularioDePedido, ElegirUnEquipoSinLaPersonaLaDejaSinElegir) {
    MensajeAHitoSheetState e(hojaDePedido(desdeUnMensaje()));
    e._titulo = QStringLiteral("Revisar precios");
    e._paraPersona = true;
    // "Una persona" without a person: nothing to send, even with a title.
    EXPECT_FALSE(e._sePuedeCrearParaEquipo());
    EXPECT_EQ(e.textoDelBotonParaEquipo(), QStringLiteral("Crear tarea para Beta"));
    // The form starts on Beta, which does not have Caro, so this also moves the team to Alfa. That
    // is why the detail below reads "de Alfa".
    e._elegirPersona(kCaro);
    EXPECT_TRUE(e._sePuedeCrearParaEquipo());
    EXPECT_EQ(e.textoDelBotonParaEquipo(), QStringLiteral("Crear tarea para Caro"));
    EXPECT_EQ(e.detalleDeLaPersona(), QStringLiteral("de Alfa"));
    // Gama has Caro too: she stays.
    e._elegirEquipo(kGama);
    EXPECT_EQ(e._persona, std::optional(kCaro));
    // Back on "Un equipo" the person stays chosen but the request goes to the team.
    e._paraPersona = false;
    EXPECT_EQ(e._paraQuien(), QStringLiteral("Gama"));
    e._equiposAbiertos = true;
    // Delta has nobody, so Caro is dropped here even though the form is on "Un equipo" at this
    // moment and the person is not in use.
    e._elegirEquipo(kDelta);
    EXPECT_FALSE(e._equiposAbiertos);
    EXPECT_FALSE(e._persona);
    e._paraPersona = true;
    // With no person left the button falls back to the team's name, but the label says nothing
    // about readiness: the request still can't be sent.
    EXPECT_EQ(e.textoDelBotonParaEquipo(), QStringLiteral("Crear tarea para Delta"));
    EXPECT_TRUE(e.detalleDeLaPersona().isEmpty());
    EXPECT_FALSE(e._sePuedeCrearParaEquipo());
    EXPECT_TRUE(e._hayCambios());
    // A blank title, or no team at all, also keeps it from being sent.
    e._paraPersona = false;
    EXPECT_TRUE(e._sePuedeCrearParaEquipo());
    e._titulo = QStringLiteral("   ");
    EXPECT_FALSE(e._sePuedeCrearParaEquipo());
    // _crear checks the same condition itself and returns nothing, so a call that does not come
    // from the enabled button creates no task either.
    EXPECT_FALSE(e._crear());
    MensajeAHitoSheetState sinEquipos(hojaDePedido(TareaParaEquipo{}));
    sinEquipos._titulo = QStringLiteral("Algo");
    EXPECT_FALSE(sinEquipos._sePuedeCrearParaEquipo());
    EXPECT_EQ(sinEquipos.textoDelBotonParaEquipo(), QStringLiteral("Crear tarea"));
}

TEST(FormularioDePedido, ElResultado) {
    const struct {
        const char* caso;
        bool paraPersona;
        const char* descripcion;
        // Empty text and the suggested description both give no description. " Revisar precios "
        // is trimmed before it is compared with the initial text, so it counts as unchanged; a
        // different text is returned trimmed.
        std::optional<QString> descripcionEsperada;
    } casos[] = {
        {"al equipo, sin descripción", false, "", std::nullopt},
        {"al equipo, la sugerida", false, " Revisar precios ", std::nullopt},
        {"a una persona, otra descripción", true, "  Antes del viernes ", QStringLiteral("Antes del viernes")},
    };
    for (const auto& caso : casos) {
        MensajeAHitoSheetState e(hojaDePedido(desdeUnMensaje()));
        e._titulo = QStringLiteral("  Revisar precios  ");
        e._descripcion = QString::fromUtf8(caso.descripcion);
        e._fecha = QStringLiteral("Mañana");
        // Nothing of the normal form goes with a request.
        e._tipo = TipoDeTicket::pregunta;
        e._importante = true;
        e._nuevaSubtarea = QStringLiteral("Una subtarea");
        e._agregarSubtarea();
        // Beto is in Beta, so the team does not move. He is chosen in all the cases, including
        // those for the team, which shows that _paraPersona and not _persona decides whether he
        // goes in the result.
        e._elegirPersona(kBeto);
        e._paraPersona = caso.paraPersona;
        // The first successful call sets _creando and later calls return nothing, so the data has
        // to be kept from this one.
        const std::optional<DatosDeHito> d = e._crear();
        ASSERT_TRUE(d) << caso.caso;
        EXPECT_TRUE(e._creando);
        EXPECT_FALSE(e._crear()) << "only once";
        EXPECT_EQ(d->titulo, QStringLiteral("Revisar precios"));
        EXPECT_EQ(d->fecha, QStringLiteral("Mañana"));
        EXPECT_EQ(d->descripcion, caso.descripcionEsperada) << caso.caso;
        ASSERT_TRUE(d->equipo);
        EXPECT_EQ(d->equipo->id, QStringLiteral("B"));
        // The destination group is built from the chosen team: its id is the team's chatId and its
        // name the team's name. It is also the single entry of grupos.
        EXPECT_EQ(d->grupo.id, QStringLiteral("chat-B"));
        EXPECT_EQ(d->grupo.nombre, QStringLiteral("Beta"));
        EXPECT_FALSE(d->grupo.privado);
        EXPECT_TRUE(d->grupo.miembros.isEmpty());
        EXPECT_EQ(d->grupos, std::vector<GrupoDestino>{d->grupo});
        EXPECT_FALSE(d->personal);
        EXPECT_EQ(d->persona, caso.paraPersona ? std::optional(kBeto) : std::nullopt) << caso.caso;
        EXPECT_EQ(d->responsables, caso.paraPersona ? QStringList{QStringLiteral("Beto")} : QStringList()) << caso.caso;
        EXPECT_TRUE(d->copiarFoto);
        EXPECT_TRUE(d->subtareas.isEmpty());
        EXPECT_TRUE(d->fotos.empty());
        EXPECT_EQ(d->ticket.tipo, TipoDeTicket::tarea);
        EXPECT_FALSE(d->ticket.importante);
    }
    // A team without a group goes with an empty destination id.
    TareaParaEquipo t = desdeUnMensaje(QStringLiteral("B"));
    t.destinos[1].chatId.reset();
    // No title is set here; the suggested one is enough for _crear to return a value.
    MensajeAHitoSheetState e(hojaDePedido(t));
    EXPECT_EQ(e._crear()->grupo.id, QString());
}

QStringList textos(const std::vector<LineaDelResumen>& ls) {
    QStringList r;
    for (const auto& l : ls) r << l.texto;
    return r;
}

TEST(FormularioDePedido, LoQueQuedaDelPedido) {
    TareaParaEquipo sinCita = desdeUnMensaje(QStringLiteral("A"));
    sinCita.citado.reset();
    TareaParaEquipo sinNombre = desdeUnMensaje(QStringLiteral("B"));
    sinNombre.nombreDelChat.reset();
    const struct {
        const char* caso;
        TareaParaEquipo t;
        std::optional<PersonaDeEquipo> persona;
        // The expected lines follow from the request. The origin line appears when the team is not
        // the origin team, the link line when there is a quoted message, and the notice names both
        // groups when the team is another one and the chat has a name. Without a chat name it
        // names Beta's group alone, and without teams there is no notice.
        QStringList lineas;
    } casos[] = {
        {"a otro equipo desde un mensaje",
         desdeUnMensaje(),
         std::nullopt,
         {"queda guardado de dónde salió", "la tarea enlaza a este mensaje", "queda anotado que la pediste vos",
          "se avisa en este grupo y en el de Beta"}},
        {"a una persona",
         desdeUnMensaje(),
         kBeto,
         {"queda guardado de dónde salió", "la tarea enlaza a este mensaje",
          "queda asignada a Beto y anotado que la pediste vos", "se avisa en este grupo y en el de Beta"}},
        {"al propio equipo",
         desdeUnMensaje(QStringLiteral("A")),
         std::nullopt,
         {"la tarea enlaza a este mensaje", "queda anotado que la pediste vos", "se avisa en el grupo de Alfa"}},
        {"sin mensaje", sinCita, std::nullopt, {"queda anotado que la pediste vos", "se avisa en el grupo de Alfa"}},
        {"un chat sin nombre",
         sinNombre,
         std::nullopt,
         {"queda guardado de dónde salió", "la tarea enlaza a este mensaje", "queda anotado que la pediste vos",
          "se avisa en el grupo de Beta"}},
        {"sin equipos", TareaParaEquipo{}, std::nullopt, {"queda anotado que la pediste vos"}},
    };
    for (const auto& caso : casos) {
        MensajeAHitoSheetState e(hojaDePedido(caso.t));
        if (caso.persona) {
            e._paraPersona = true;
            e._elegirPersona(*caso.persona);
        }
        EXPECT_EQ(textos(e.lineasDelResumen()), caso.lineas) << caso.caso;
        const bool conPastilla = e._desdeVisible().has_value();
        // The "Desde" pill and the origin line must appear together. value(0) gives an empty
        // string for an empty list, so the comparison is then simply false.
        EXPECT_EQ(conPastilla, caso.lineas.value(0) == QStringLiteral("queda guardado de dónde salió")) << caso.caso;
    }
}

// The form itself, as a dialog and as a bottom sheet.
class FormularioEnPantalla : public ::testing::TestWithParam<int> {
protected:
    // The test parameter is the window's width, which is what differs between the two runs. The
    // sheet is opened and its task started before waiting for it to become visible. It has to
    // return void because of the ASSERT inside.
    void abrir(ParametrosDeMensajeAHito h) {
        ventana.resize(GetParam(), 900);
        ventana.show();
        auto tarea = mostrarMensajeAHito(&ventana, std::move(h));
        runner = esperar(std::move(tarea));
        ASSERT_TRUE(waitUntil([&] { return (sheet = w<MensajeAHitoSheet>("mensaje-a-hito")) != nullptr; }));
    }
    // The task is taken by value so that it lives in the coroutine while it is suspended. cerrada
    // is set after resultado, so a test that waits for cerrada can read the result.
    QCoro::Task<void> esperar(QCoro::Task<std::optional<DatosDeHito>> tarea) {
        resultado = co_await tarea;
        cerrada = true;
    }
    // Closes the layers from the top down until none is left, then waits for esperar to finish,
    // because it writes to members of this fixture.
    void TearDown() override {
        while (CapaModal* capa = CapaModal::arriba(&ventana)) {
            capa->cerrar();
            QCoreApplication::processEvents();
        }
        waitUntil([&] { return cerrada; }, 1000);
    }
    template <typename T = QWidget>
    T* w(const QString& clave) const {
        // Pending events run first, so the search sees the form after its latest update. Hidden
        // matches are skipped and the last visible one wins; null means nothing with that name is
        // on screen, which the tests use to check absence.
        QCoreApplication::processEvents();
        T* r = nullptr;
        for (T* x : ventana.findChildren<T*>(clave))
            if (x->isVisible()) r = x;
        return r;
    }
    // Returns false when no visible button has that name. A disabled button still gives true,
    // although click() does nothing on it, so enabled state needs its own check.
    bool clic(const QString& clave) {
        auto* b = w<QAbstractButton>(clave);
        if (!b) return false;
        b->click();
        QCoreApplication::processEvents();
        return true;
    }
    QStringList lineasVisibles() const {
        QStringList r;
        if (QWidget* caja = w(QStringLiteral("tarea-que-queda")))
            for (auto* l : caja->findChildren<RenglonQueQueda*>())
                if (l->isVisible()) r << l->texto();
        return r;
    }

    QWidget ventana;
    MensajeAHitoSheet* sheet = nullptr;
    QCoro::Task<void> runner;
    std::optional<DatosDeHito> resultado;
    bool cerrada = false;
};

TEST_P(FormularioEnPantalla, AOtroEquipoYAUnaPersonaDeDosEquipos) {
    abrir(hojaDePedido(desdeUnMensaje()));
    ASSERT_NE(w(QStringLiteral("hoja-tarea-para-equipo")), nullptr);
    ASSERT_NE(w(QStringLiteral("tarea-mensaje-citado")), nullptr);
    // A quoted message takes the description's place.
    EXPECT_EQ(w(QStringLiteral("hito-descripcion")), nullptr);
    auto* selector = w<Selector>(QStringLiteral("tarea-equipo-selector"));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->accessibleName(), QStringLiteral("Beta · sin asignar"));
    EXPECT_FALSE(selector->fijo());
    // The fourth line is the notice. value(3) gives an empty string if there are fewer lines, so
    // the test fails without reading out of range.
    EXPECT_EQ(lineasVisibles().value(3), QStringLiteral("se avisa en este grupo y en el de Beta"));
    ASSERT_NE(w(QStringLiteral("pastilla-desde-equipo")), nullptr);
    EXPECT_EQ(w(QStringLiteral("pastilla-desde-equipo"))->accessibleName(), QStringLiteral("Desde Alfa"));
    auto* crear = w<QPushButton>(QStringLiteral("hito-crear"));
    EXPECT_EQ(crear->text(), QStringLiteral("Crear tarea para Beta"));
    EXPECT_TRUE(crear->isEnabled());

    // The own team: no "Desde" pill.
    ASSERT_TRUE(clic(QStringLiteral("tarea-equipo-selector")));
    EXPECT_TRUE(w<Selector>(QStringLiteral("tarea-equipo-selector"))->abierto());
    auto* filaAlfa = w<QAbstractButton>(QStringLiteral("tarea-equipo-A"));
    ASSERT_NE(filaAlfa, nullptr);
    EXPECT_EQ(filaAlfa->accessibleName(), QStringLiteral("Alfa, Tu equipo"));
    filaAlfa->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(w(QStringLiteral("tarea-equipo-A")), nullptr) << "the list folds";
    EXPECT_EQ(w(QStringLiteral("pastilla-desde-equipo")), nullptr);

    // A person of two teams asks in which.
    ASSERT_TRUE(clic(QStringLiteral("tarea-para-persona")));
    EXPECT_EQ(w<Selector>(QStringLiteral("tarea-persona-selector"))->text(), QStringLiteral("Elegí a alguien"));
    EXPECT_FALSE(w<QPushButton>(QStringLiteral("hito-crear"))->isEnabled());
    ASSERT_TRUE(clic(QStringLiteral("tarea-persona-selector")));
    ASSERT_TRUE(clic(QStringLiteral("tarea-persona-u-caro")));
    // The name is Carolina because Gama is the last team that lists her, while the team is still
    // Alfa, chosen above, because she belongs to it.
    EXPECT_EQ(w<Selector>(QStringLiteral("tarea-persona-selector"))->accessibleName(),
              QStringLiteral("Carolina · de Alfa"));
    ASSERT_NE(w(QStringLiteral("tarea-persona-equipo-A")), nullptr);
    ASSERT_TRUE(clic(QStringLiteral("tarea-persona-equipo-C")));
    EXPECT_EQ(sheet->estado()._equipo->id, QStringLiteral("C"));
    // The button is looked up again so that the pointer refers to the one visible now, after
    // several changes to the form.
    crear = w<QPushButton>(QStringLiteral("hito-crear"));
    EXPECT_EQ(crear->text(), QStringLiteral("Crear tarea para Carolina"));
    ASSERT_TRUE(crear->isEnabled());
    crear->click();
    ASSERT_TRUE(waitUntil([&] { return cerrada; }));
    ASSERT_TRUE(resultado);
    EXPECT_EQ(resultado->equipo->id, QStringLiteral("C"));
    EXPECT_EQ(resultado->persona->userId, QStringLiteral("u-caro"));
}

TEST_P(FormularioEnPantalla, DesdeLaPaginaDeUnEquipo) {
    TareaParaEquipo t;
    t.destinos = {kGama};
    t.equipoDeOrigen = EquipoRef{QStringLiteral("A"), QStringLiteral("Alfa"), QStringLiteral("#112233")};
    t.equipoInicial = QStringLiteral("C");
    t.destinoFijo = true;
    ParametrosDeMensajeAHito h = hojaDePedido(t);
    // Without a suggested title the field starts empty, which is what keeps the create button
    // disabled below.
    h.tituloSugerido.clear();
    h.descripcionInicial.clear();
    abrir(h);
    EXPECT_EQ(w(QStringLiteral("tarea-mensaje-citado")), nullptr);
    ASSERT_NE(w(QStringLiteral("hito-descripcion")), nullptr);
    auto* selector = w<Selector>(QStringLiteral("tarea-equipo-selector"));
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->fijo());
    // A real mouse press and release is sent to the selector, and with a fixed destination it must
    // not open the list.
    QTest::mouseClick(selector, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->estado()._equiposAbiertos);
    EXPECT_EQ(w(QStringLiteral("tarea-equipo-C")), nullptr);
    EXPECT_FALSE(w<QPushButton>(QStringLiteral("hito-crear"))->isEnabled()) << "no title yet";
    // Nobody in the team yet: the people list says so.
    t.destinos = {kDelta};
    t.equipoInicial = QStringLiteral("D");
    // Called by hand to close the first sheet and let its coroutine end before a second one opens.
    // cerrada is then reset; otherwise the final TearDown would see the old true value and not
    // wait for the second sheet.
    TearDown();
    cerrada = false;
    abrir(hojaDePedido(t));
    ASSERT_TRUE(clic(QStringLiteral("tarea-para-persona")));
    ASSERT_TRUE(clic(QStringLiteral("tarea-persona-selector")));
    auto* vacia = w<QLabel>(QStringLiteral("tarea-personas-vacia"));
    ASSERT_NE(vacia, nullptr);
    EXPECT_EQ(vacia->text(), QStringLiteral("Estos equipos todavía no tienen integrantes."));
}

// 1200 becomes "Ancha" and 420 "Angosta" in the test names. The 900 here only picks the name; the
// form gets its width from the window.
INSTANTIATE_TEST_SUITE_P(Marcos, FormularioEnPantalla, ::testing::Values(1200, 420),
                         [](const auto& info) { return info.param > 900 ? "Ancha" : "Angosta"; });

}  // namespace
}  // namespace tolvan::test
