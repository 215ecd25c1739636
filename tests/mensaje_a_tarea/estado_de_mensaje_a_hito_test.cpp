// The sheet's state without its widgets: what is preselected and when creating is allowed, the
// destination modes and what choosing a destination does to the assignees, subtasks and
// photos, the unsaved-changes signature, the texts that follow the choices, and the result.

#include "features/workspace/presentation/widgets/mensaje_a_tarea/estado_de_mensaje_a_hito.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Ana belongs to both groups, Beto to Ventas but not to Compras, and Caro the other way round. The
// tests that change destination rest on this overlap: going from Ventas to Compras has to drop
// Beto and keep Ana, so changing a member list here changes what they expect.
const GrupoDestino kVentas{QStringLiteral("g1"),
                           QStringLiteral("Ventas"),
                           {QStringLiteral("Yo"), QStringLiteral("Ana"), QStringLiteral("Beto")},
                           {{QStringLiteral("Ana"), QStringLiteral("/a.png")}},
                           false};
const GrupoDestino kCompras{QStringLiteral("g2"),
                            QStringLiteral("Compras"),
                            {QStringLiteral("Yo"), QStringLiteral("Caro"), QStringLiteral("Ana")},
                            {{QStringLiteral("Caro"), QStringLiteral("/c.png")}},
                            false};
// The last field, true here and false in the groups above, marks a conversation between two
// people. It is what turns the help text into "Queda entre vos y Beto" instead of naming a group's
// board.
const GrupoDestino kBeto{
    QStringLiteral("d"), QStringLiteral("Beto"), {QStringLiteral("Yo"), QStringLiteral("Beto")}, {}, true};

// Builds the parameters the tests share, with every destination mode off and no column, suggestion
// or assignee set; each test then switches on what it needs.
ParametrosDeMensajeAHito hoja(std::vector<GrupoDestino> grupos) {
    ParametrosDeMensajeAHito h;
    h.tituloDeHoja = QStringLiteral("Convertir en tarea");
    // The blanks around the name matter: the tests toggle "Yo" and expect it to be recognised as
    // me, which works only if the state trims this value before comparing.
    h.miNombre = QStringLiteral(" Yo ");
    h.grupos = std::move(grupos);
    return h;
}

// Each row sets a destination mode and its groups, then follows one state from no title to a
// creatable one. A single group is preselected even when the user is asked to choose, two groups
// to choose from leave the choice open, and a changeable destination starts at the first group,
// kBeto in the last such row.
TEST(EstadoDeMensajeAHito, QueSePreeligeYCuandoSePuedeCrear) {
    const struct {
        const char* caso;
        std::vector<GrupoDestino> grupos;
        bool elegirGrupo, cambiarGrupo, variosDestinos;
        QString preelegido;  // empty: none
        bool cambiable;
    } casos[] = {
        {"un grupo", {kVentas}, false, false, false, QStringLiteral("g1"), false},
        {"dos grupos a elegir", {kVentas, kCompras}, true, false, false, {}, false},
        {"un grupo a elegir", {kVentas}, true, false, false, QStringLiteral("g1"), false},
        {"cambiable con uno", {kVentas}, false, true, false, QStringLiteral("g1"), false},
        {"cambiable con dos", {kBeto, kVentas}, false, true, false, QStringLiteral("d"), true},
        {"varios destinos", {kVentas, kCompras}, false, false, true, {}, false},
        {"sin grupos", {}, true, false, false, {}, false},
    };
    for (const auto& c : casos) {
        ParametrosDeMensajeAHito h = hoja(c.grupos);
        h.elegirGrupo = c.elegirGrupo;
        h.cambiarGrupo = c.cambiarGrupo;
        h.variosDestinos = c.variosDestinos;
        MensajeAHitoSheetState e(h);
        EXPECT_EQ(e._grupo ? e._grupo->id : QString(), c.preelegido) << c.caso;
        // Changing needs both the mode and an alternative: with cambiarGrupo on, one group gives
        // false and two give true.
        EXPECT_EQ(e._sePuedeCambiar(), c.cambiable) << c.caso;
        EXPECT_FALSE(e._sePuedeCrear()) << c.caso << ": no title yet";
        e._titulo = QStringLiteral("   ");
        EXPECT_FALSE(e._sePuedeCrear()) << c.caso << ": a blank title";
        e._titulo = QStringLiteral("x");
        // With several destinations an empty choice is already valid, because it means my own
        // board. In the other modes a title is not enough without a preselected group.
        const bool conDestino = !c.preelegido.isEmpty() || c.variosDestinos;
        EXPECT_EQ(e._sePuedeCrear(), conDestino) << c.caso;
        // The row with two groups to choose from is the one that gets here. The row without groups
        // also lacks a destination, but calling back() on its empty vector would be undefined,
        // hence the second condition.
        if (!conDestino && !c.grupos.empty()) {
            e._elegirGrupo(c.grupos.back());
            EXPECT_TRUE(e._sePuedeCrear()) << c.caso << ": once chosen";
        }
    }
}

// In the several-destinations mode, choosing no group yields a result marked personal, whose group
// is the miTablero() value and whose list of groups is empty. Code that reads the result has to
// look at personal before treating grupo as a real group.
TEST(EstadoDeMensajeAHito, VariosDestinosSinElegirEsMiTablero) {
    ParametrosDeMensajeAHito h = hoja({kVentas, kCompras});
    h.variosDestinos = true;
    MensajeAHitoSheetState e(h);
    e._titulo = QStringLiteral("Pagar la luz");
    EXPECT_TRUE(e._personal());
    EXPECT_EQ(e.etiquetaDeResponsables(), QStringLiteral("Responsable"));
    const std::optional<DatosDeHito> d = e._crear();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->personal);
    EXPECT_EQ(d->grupo, GrupoDestino::miTablero());
    EXPECT_EQ(d->grupo.nombre, QStringLiteral("Mi tablero"));
    EXPECT_TRUE(d->grupos.empty());
}

TEST(EstadoDeMensajeAHito, ElegirOtroGrupoDejaSoloASusMiembrosYAMi) {
    ParametrosDeMensajeAHito h = hoja({kVentas, kCompras});
    h.variosDestinos = true;
    h.responsablesIniciales = {QStringLiteral("Beto"), QStringLiteral("Yo"), QStringLiteral("Ana"),
                               QStringLiteral("Zoe")};
    MensajeAHitoSheetState e(h);
    // The filter keeps the order of the remaining assignees: Beto, Yo, Ana, Zoe becomes Beto, Yo,
    // Ana.
    e._alternarGrupo(kVentas);
    // Zoe is in no chosen group.
    EXPECT_EQ(e._responsables, (QStringList{QStringLiteral("Beto"), QStringLiteral("Yo"), QStringLiteral("Ana")}));
    // Choosing a second group replaces the first instead of adding to it, so the set holds g2
    // alone. Beto then falls out for not being in Compras, and the candidates and their photos
    // become those of Compras.
    e._alternarGrupo(kCompras);
    EXPECT_EQ(e._idsElegidos, std::set<QString>{QStringLiteral("g2")});
    EXPECT_EQ(e._responsables, (QStringList{QStringLiteral("Yo"), QStringLiteral("Ana")}));
    EXPECT_EQ(e.candidatos(), kCompras.miembros);
    EXPECT_EQ(e.fotosDeCandidatos(), kCompras.fotos);
    e._titulo = QStringLiteral("t");
    const std::optional<DatosDeHito> d = e._crear();
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->personal);
    EXPECT_EQ(d->grupo.id, QStringLiteral("g2"));
    // The chosen group arrives twice, as grupo and as the one element of grupos.
    ASSERT_EQ(d->grupos.size(), 1u);

    // A fresh state from the same parameters starts again with the four initial assignees. Going
    // back to "only for me" empties the assignees as well as the chosen ids, so nobody from Ventas
    // lingers on a personal task.
    MensajeAHitoSheetState solo(h);
    solo._alternarGrupo(kVentas);
    solo._soloParaMi();
    EXPECT_TRUE(solo._idsElegidos.empty());
    EXPECT_TRUE(solo._responsables.isEmpty());
}

// Starts at the private conversation, the first destination given, and moves to a group and then
// to one with no members. The texts, the open list and the assignees all have to follow each move.
TEST(EstadoDeMensajeAHito, CambiarElDestinoDeUnaConversion) {
    ParametrosDeMensajeAHito h = hoja({kBeto, kVentas, kCompras});
    h.cambiarGrupo = true;
    h.responsablesIniciales = kBeto.miembros;
    MensajeAHitoSheetState e(h);
    EXPECT_EQ(e.fraseDeAyuda(),
              QStringLiteral(
                  "Queda entre vos y Beto: solo ustedes dos la ven. Le aparece en Mi tablero a cada responsable."));
    EXPECT_EQ(e.etiquetaDeDestino(), QStringLiteral("Tablero de destino"));
    EXPECT_EQ(e.detalleDelDestino(), QStringLiteral("Solo ustedes dos"));
    // The list of destinations is opened by hand so that the check after the choice can show that
    // choosing closes it.
    e._gruposAbiertos = true;
    e._elegirGrupo(kCompras);
    EXPECT_FALSE(e._gruposAbiertos);
    // True because the destination now differs from the one preselected at the start, kBeto; the
    // detail text "Otro grupo" goes with it.
    EXPECT_TRUE(e._aOtroGrupo());
    // Beto is not in Compras; I stay.
    EXPECT_EQ(e._responsables, QStringList{QStringLiteral("Yo")});
    EXPECT_EQ(e.etiquetaDeResponsables(), QStringLiteral("Responsables (opcional, del grupo Compras)"));
    EXPECT_EQ(e.detalleDelDestino(), QStringLiteral("Otro grupo · se asigna entre sus miembros"));
    EXPECT_EQ(e.fraseDeAyuda(), QStringLiteral("Va al Tablero del grupo Compras, en Pendiente."));
    // A destination without members keeps everyone.
    e._responsables << QStringLiteral("Zoe");
    // An empty member list gives nothing to filter by. If it were taken literally, Zoe, who is in
    // none of the destinations, would be dropped here.
    e._elegirGrupo({QStringLiteral("g9"), QStringLiteral("Vacío"), {}, {}, false});
    EXPECT_EQ(e._responsables, (QStringList{QStringLiteral("Yo"), QStringLiteral("Zoe")}));
}

// The help text, the destination label and the assignees label are computed from the mode, the
// column and the type at the time of the call. The rows differ in the mode and in compacta, which
// shortens the assignees label but leaves the help text whole.
TEST(EstadoDeMensajeAHito, TextosQueSiguenALasElecciones) {
    const struct {
        const char* caso;
        bool variosDestinos, elegirGrupo, compacta;
        QString ayuda, etiquetaDeDestino, responsables;
    } casos[] = {
        {"varios", true, false, false,
         QStringLiteral("Elegí dónde va: solo para vos, o al tablero de un grupo. Nace en Activa."),
         QStringLiteral("Destino"), QStringLiteral("Responsable")},
        {"elegir", false, true, false,
         QStringLiteral("Elegí el grupo. La tarea va al tablero de ese grupo, en Activa."), QStringLiteral("Grupo"),
         QStringLiteral("Responsables (opcional)")},
        {"elegir angosta", false, true, true,
         QStringLiteral("Elegí el grupo. La tarea va al tablero de ese grupo, en Activa."), QStringLiteral("Grupo"),
         QStringLiteral("Responsables")},
    };
    for (const auto& c : casos) {
        ParametrosDeMensajeAHito h = hoja({kVentas, kCompras});
        h.variosDestinos = c.variosDestinos;
        h.elegirGrupo = c.elegirGrupo;
        h.compacta = c.compacta;
        // The column's name ends up in the sentence, as "en Activa". The state without a column
        // further down reads "en Pendiente", which is the default.
        h.columna = QStringLiteral("Activa");
        const MensajeAHitoSheetState e(h);
        EXPECT_EQ(e.fraseDeAyuda(), c.ayuda) << c.caso;
        EXPECT_EQ(e.etiquetaDeDestino(), c.etiquetaDeDestino) << c.caso;
        EXPECT_EQ(e.etiquetaDeResponsables(), c.responsables) << c.caso;
    }
    // One group, no choice: the group's board, and no destination block.
    MensajeAHitoSheetState uno(hoja({kVentas}));
    EXPECT_EQ(uno.fraseDeAyuda(), QStringLiteral("Va al Tablero del grupo Ventas, en Pendiente."));
    EXPECT_EQ(uno.etiquetaDeDestino(), QString());
    EXPECT_EQ(uno.etiquetaDelTitulo(), QStringLiteral("Título de la tarea"));
    // The type alone changes the label of the title; nothing else of the state has to be touched.
    uno._tipo = TipoDeTicket::pregunta;
    EXPECT_EQ(uno.etiquetaDelTitulo(), QStringLiteral("Tu pregunta"));
    EXPECT_EQ(uno.etiquetaDeSubtareas(), QStringLiteral("Subtareas"));
    // The count is appended from the first element on: no subtasks gives "Subtareas" and one gives
    // "Subtareas · 1". The photos label below follows the same rule.
    uno._nuevaSubtarea = QStringLiteral("una");
    uno._agregarSubtarea();
    EXPECT_EQ(uno.etiquetaDeSubtareas(), QStringLiteral("Subtareas · 1"));
    EXPECT_EQ(uno.etiquetaDeFotos(), QStringLiteral("Fotos"));
    uno._agregarFoto(QByteArray("x"), QStringLiteral("foto_1.png"), QStringLiteral("foto"));
    EXPECT_EQ(uno.etiquetaDeFotos(), QStringLiteral("Fotos · 1"));
}

TEST(EstadoDeMensajeAHito, Responsables) {
    ParametrosDeMensajeAHito h = hoja({kVentas});
    MensajeAHitoSheetState e(h);
    EXPECT_FALSE(e._meEncargo());
    // Toggling appends a name that is not there and removes one that is, so the order of the list
    // is the order of choosing: Ana, then Yo.
    e._alternar(QStringLiteral("Ana"));
    e._alternar(QStringLiteral("Yo"));
    EXPECT_TRUE(e._meEncargo());
    EXPECT_EQ(e._responsables, (QStringList{QStringLiteral("Ana"), QStringLiteral("Yo")}));
    e._alternar(QStringLiteral("Yo"));
    EXPECT_FALSE(e._meEncargo());
    EXPECT_EQ(e._responsables, QStringList{QStringLiteral("Ana")});
    // A blank name of mine is never "me".
    h.miNombre = QStringLiteral("  ");
    // Once trimmed, my name is empty, and so is the name toggled next. A plain comparison would
    // find me among the assignees, so the blank name has to be ruled out first.
    MensajeAHitoSheetState sinNombre(h);
    sinNombre._alternar(QString());
    EXPECT_FALSE(sinNombre._meEncargo());
}

TEST(EstadoDeMensajeAHito, Subtareas) {
    MensajeAHitoSheetState e(hoja({kVentas}));
    e._nuevaSubtarea = QStringLiteral("   ");
    // Blank text is refused and adds no row, so the first real subtask below gets index 0.
    EXPECT_FALSE(e._agregarSubtarea());
    // Each addition trims the text and clears the input, which is why the input has to be set
    // again on every turn.
    for (const char* t : {" uno ", "dos", "tres"}) {
        e._nuevaSubtarea = QString::fromLatin1(t);
        EXPECT_TRUE(e._agregarSubtarea());
        EXPECT_TRUE(e._nuevaSubtarea.isEmpty());
    }
    EXPECT_EQ(e._subtareas[0].texto, QStringLiteral("uno"));
    // The numbers start at 0, so the third subtask has number 2.
    EXPECT_EQ(e._subtareas[2].numero, 2);
    // A row can be edited to blank after it was added. It stays in _subtareas and is left out when
    // the final list is made.
    e._subtareas[1].texto = QStringLiteral("  ");
    e._nuevaSubtarea = QStringLiteral(" sin agregar ");
    // Blank rows are skipped; a typed one not yet added is kept.
    EXPECT_EQ(e._subtareasFinales(),
              (QStringList{QStringLiteral("uno"), QStringLiteral("tres"), QStringLiteral("sin agregar")}));
    e._subtareas[1].texto = QStringLiteral("dos");

    const struct {
        // The target is a position in the list as it was before the move, with 3 meaning after the
        // last. Moving 0 to 2 puts "uno" before "tres", which is index 1 once it has left its old
        // place; reading the target as the final index would give "dos,tres,uno" instead.
        int desde, hasta;
        const char* orden;
    } movidas[] = {{0, 3, "dos,tres,uno"}, {2, 0, "tres,uno,dos"}, {0, 2, "dos,uno,tres"}, {1, 1, "uno,dos,tres"}};
    for (const auto& m : movidas) {
        MensajeAHitoSheetState f = e;
        // The copy still carries " sin agregar " in its input, which _subtareasFinales would
        // append as a fourth entry to every expected order.
        f._nuevaSubtarea.clear();
        f._moverSubtarea(m.desde, m.hasta);
        EXPECT_EQ(f._subtareasFinales().join(','), QString::fromLatin1(m.orden)) << m.desde << "->" << m.hasta;
    }
    e._quitarSubtarea(0);
    EXPECT_EQ(e._subtareas.size(), 2u);
    EXPECT_EQ(e._subtareas[0].texto, QStringLiteral("dos"));

    // Fifty subtasks is the limit, and it also holds for text still in the input: "la 51" is
    // neither added nor included in the final list.
    MensajeAHitoSheetState lleno(hoja({kVentas}));
    for (int i = 0; i < 50; ++i) {
        lleno._nuevaSubtarea = QStringLiteral("s%1").arg(i);
        ASSERT_TRUE(lleno._agregarSubtarea());
    }
    lleno._nuevaSubtarea = QStringLiteral("la 51");
    EXPECT_TRUE(lleno.subtareasLlenas());
    EXPECT_FALSE(lleno._agregarSubtarea());
    EXPECT_EQ(lleno._subtareasFinales().size(), 50);
    EXPECT_FALSE(lleno._subtareasFinales().contains(QStringLiteral("la 51")));
    lleno._quitarSubtarea(0);
    // The input was not set again, so this succeeds only because the refused "la 51" was left in
    // it, ready for when a row is freed.
    EXPECT_TRUE(lleno._agregarSubtarea());
}

TEST(EstadoDeMensajeAHito, FotosYResultado) {
    ParametrosDeMensajeAHito h = hoja({kVentas});
    h.descripcionInicial = QStringLiteral("Sugerida");
    h.fotoDelMensaje = FotoDeHito{QStringLiteral("foto"), QStringLiteral("Foto del mensaje"),
                                  QStringLiteral("/uploads/m.jpg"), std::nullopt};
    MensajeAHitoSheetState e(h);
    // The message's own photo counts among the photos from the start, although it was not pasted.
    ASSERT_EQ(e._fotos().size(), 1u);
    // Removing the message's photo works by switching off _copiarFoto, whereas a pasted photo is
    // taken out of its list. The result then tells the flow not to copy it.
    e._quitarFoto(*h.fotoDelMensaje);
    EXPECT_FALSE(e._copiarFoto);
    EXPECT_TRUE(e._fotos().empty());
    e._agregarFoto(QByteArray("jpg"), QStringLiteral("captura_17.jpg"), QStringLiteral("captura"));
    // The format comes from the file name's extension, so captura_17.jpg gives "jpg"; a name
    // without a dot falls back to "png".
    e._agregarFoto(QByteArray("raw"), QStringLiteral("sinpunto"), QStringLiteral("foto"));
    e._titulo = QStringLiteral("  Llamar al proveedor ");
    e._fecha = QStringLiteral("Mañana");
    e._tipo = TipoDeTicket::pregunta;
    e._importante = true;
    const std::optional<DatosDeHito> d = e._crear();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->titulo, QStringLiteral("Llamar al proveedor"));
    EXPECT_FALSE(d->copiarFoto);
    ASSERT_EQ(d->fotos.size(), 2u);
    EXPECT_EQ(d->fotos[0].formato, QStringLiteral("jpg"));
    EXPECT_EQ(d->fotos[0].bytes, QByteArray("jpg"));
    EXPECT_EQ(d->fotos[1].formato, QStringLiteral("png"));
    EXPECT_EQ(d->fecha, QStringLiteral("Mañana"));
    EXPECT_EQ(d->ticket, (EleccionDeTicket{TipoDeTicket::pregunta, true}));
    // Left as suggested: no description is sent.
    EXPECT_EQ(d->descripcion, std::nullopt);
    EXPECT_EQ(d->grupo.id, QStringLiteral("g1"));
    // Only once.
    EXPECT_FALSE(e._crear());
    // Having created, the state counts as having nothing unsaved, despite all the fields changed
    // above, and refuses to create again. A second press therefore cannot produce a second task.
    EXPECT_FALSE(e._hayCambios());
    EXPECT_FALSE(e._sePuedeCrear());

    // The text is trimmed and then compared with the suggestion. No value means "as suggested",
    // while an empty string means that the user cleared it, so the two must not be merged.
    const struct {
        QString escrito;
        std::optional<QString> enviado;
    } descripciones[] = {
        {QStringLiteral(" Sugerida "), std::nullopt},
        {QString(), QString()},
        {QStringLiteral("Otra cosa "), QStringLiteral("Otra cosa")},
    };
    for (const auto& c : descripciones) {
        // Each row needs its own state, since one state yields a result once. The title and the
        // single preselected group make the result present, which the dereference below relies on.
        MensajeAHitoSheetState f(h);
        f._titulo = QStringLiteral("t");
        f._descripcion = c.escrito;
        EXPECT_EQ(f._crear()->descripcion, c.enviado) << c.escrito.toStdString();
    }
}

// The signature is compared with the one taken at the start, so what counts is the difference in
// the end and not whether something was touched. Each row edits a copy of the same initial state.
TEST(EstadoDeMensajeAHito, LaFirmaSoloCambiaConLoQueSeEnviaria) {
    ParametrosDeMensajeAHito h = hoja({kBeto, kVentas});
    h.cambiarGrupo = true;
    h.tituloSugerido = QStringLiteral("Título");
    const MensajeAHitoSheetState inicial(h);
    ASSERT_FALSE(inicial._hayCambios());
    const struct {
        const char* caso;
        std::function<void(MensajeAHitoSheetState&)> editar;
        bool cambia;
    } casos[] = {
        {"una letra y su borrado",
         [](auto& e) {
             e._titulo += QStringLiteral("x");
             e._titulo.chop(1);
         },
         false},
        {"blancos alrededor", [](auto& e) { e._titulo = QStringLiteral("  Título "); }, false},
        {"otro título", [](auto& e) { e._titulo = QStringLiteral("Otro"); }, true},
        {"otro grupo y de vuelta",
         [](auto& e) {
             // There are no assignees here, so passing through Ventas drops nobody and coming back
             // restores the same signature.
             e._elegirGrupo(kVentas);
             e._elegirGrupo(kBeto);
         },
         false},
        {"otro grupo", [](auto& e) { e._elegirGrupo(kVentas); }, true},
        {"foto y su quita",
         [](auto& e) {
             e._agregarFoto(QByteArray("x"), QStringLiteral("f.png"), QStringLiteral("foto"));
             e._quitarFoto(e._fotosPegadas.front());
         },
         false},
        {"responsables en otro orden",
         [](auto& e) {
             // This is a change because the initial state has no assignees at all; the order of
             // the names is compared separately after the loop.
             e._responsables = {QStringLiteral("Ana"), QStringLiteral("Yo")};
         },
         true},
        {"fecha", [](auto& e) { e._fecha = QStringLiteral("Hoy"); }, true},
        {"importante", [](auto& e) { e._importante = true; }, true},
        {"subtarea escrita", [](auto& e) { e._nuevaSubtarea = QStringLiteral("algo"); }, true},
    };
    for (const auto& c : casos) {
        MensajeAHitoSheetState e = inicial;
        c.editar(e);
        EXPECT_EQ(e._hayCambios(), c.cambia) << c.caso;
    }
    // Assignees in another order are the same assignees; subtasks in another order are not.
    MensajeAHitoSheetState a = inicial;
    a._responsables = {QStringLiteral("Ana"), QStringLiteral("Yo")};
    MensajeAHitoSheetState b = inicial;
    b._responsables = {QStringLiteral("Yo"), QStringLiteral("Ana")};
    EXPECT_EQ(a._firma(), b._firma());
    for (const char* t : {"uno", "dos"}) {
        a._nuevaSubtarea = QString::fromLatin1(t);
        a._agregarSubtarea();
    }
    // The copy is taken after both subtasks were added, so the two states differ in nothing but
    // the order: moving 0 to 2, past the end, turns "uno, dos" into "dos, uno".
    MensajeAHitoSheetState movida = a;
    movida._moverSubtarea(0, 2);
    EXPECT_NE(movida._firma(), a._firma());
}

}  // namespace
}  // namespace tolvan
