// The chat row's texts and the sidebar's empty states and subtitles, as tables of cases.

#include "features/workspace/presentation/widgets/lista/textos_de_la_lista.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Checks the functions that turn counts, flags, widths and modes into the sidebar's words and
// choices, with plain values and no controller or panel. Most tests walk a local table whose rows
// sit on both sides of a limit or show which condition wins when several hold. Texts are compared
// whole, so a changed space, accent or ellipsis character fails a case. The rules are independent
// of each other and the tests can run in any order.
TEST(FilaDeChat, ElIndicadorDeNoLeidos) {
    struct Caso {
        int64_t cuenta;
        bool marcado;
        IndicadorDeNoLeidos indicador;
        const char* texto;
    };
    // A count above zero wins over the manual mark: 999 with the mark shows "999", and the mark
    // gives a dot only at 0. The number is capped from 1000 on, so 1000 and 123456 both read
    // "999+".
    const Caso casos[] = {
        {0, false, IndicadorDeNoLeidos::nada, nullptr},       {0, true, IndicadorDeNoLeidos::punto, nullptr},
        {1, false, IndicadorDeNoLeidos::cantidad, "1"},       {999, true, IndicadorDeNoLeidos::cantidad, "999"},
        {1000, false, IndicadorDeNoLeidos::cantidad, "999+"}, {123456, false, IndicadorDeNoLeidos::cantidad, "999+"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(indicadorDeNoLeidos(c.cuenta, c.marcado), c.indicador) << c.cuenta;
        // A null text marks the rows with no number to show, where only the indicator is checked.
        if (c.texto) {
            EXPECT_EQ(textoDeNoLeidos(c.cuenta), QString::fromUtf8(c.texto)) << c.cuenta;
        }
    }
}

TEST(FilaDeChat, LaEtiquetaDeTareasYSuLecturaAccesible) {
    EXPECT_EQ(MilestonesBadge::etiqueta(1), QStringLiteral("1 tarea"));
    EXPECT_EQ(MilestonesBadge::etiqueta(2), QStringLiteral("2 tareas"));
    EXPECT_EQ(MilestonesBadge::etiqueta(15), QStringLiteral("15 tareas"));
    EXPECT_EQ(MilestonesBadge::etiquetaAccesible(2), QStringLiteral("2 tareas. Abrir el tablero del grupo"));
    // With true the tooltip carries the count and equals the accessible text; with false it leaves
    // the count out.
    EXPECT_EQ(MilestonesBadge::tooltip(2, true), QStringLiteral("2 tareas. Abrir el tablero del grupo"));
    EXPECT_EQ(MilestonesBadge::tooltip(2, false), QStringLiteral("Abrir el tablero del grupo"));
}

TEST(FilaDeChat, ElIndicadorSeCompactaCuandoNoEntra) {
    // A long name (150) with the label (50) needs 234; pinned and muted add 17 each.
    struct Caso {
        // Filled by position: the name's width, the label's width, the visit tag's width if there
        // is one, then the pinned and muted flags.
        MedidasDelTitulo medidas;
        double disponible;
        bool compacto;
    };
    // The widths 150 and 50 leave 34 of fixed room in the 234. Pinned and muted together make 234
    // + 17 + 17 = 268, and a visit tag of 40 makes 234 + 18 + 40 = 292. An exact fit keeps the
    // full label; half a unit less, 233.5, already compacts it, so widths must not be rounded
    // before the comparison.
    const Caso casos[] = {
        {{150, 50, std::nullopt, false, false}, 234, false},
        {{150, 50, std::nullopt, false, false}, 233.5, true},
        {{150, 50, std::nullopt, true, true}, 268, false},
        {{150, 50, std::nullopt, true, true}, 250, true},  // a narrow list: pinned and muted do not fit
        {{150, 50, 40.0, false, false}, 291, true},        // a visit adds 18 and the tag
        {{150, 50, 40.0, false, false}, 292, false},
    };
    for (const auto& c : casos) EXPECT_EQ(indicadorCompacto(c.medidas, c.disponible), c.compacto) << c.disponible;
}

TEST(FilaDeChat, QuienEscribe) {
    // The same name goes into both calls, so the flag alone decides whether it is shown.
    EXPECT_EQ(textoDeEscritura(QStringLiteral("Ana"), true), QStringLiteral("Ana está escribiendo…"));
    // A direct chat never names anyone, whatever the label.
    EXPECT_EQ(textoDeEscritura(QStringLiteral("Ana"), false), QStringLiteral("escribiendo…"));
}

TEST(ListaDeChats, LosEstadosVacios) {
    struct Caso {
        // The cases fill this by position and several neighbouring fields are bools, so reordering
        // them would still compile while changing what each case means.
        EntradaDeVacio entrada;
        const char* clave;
        const char* titulo;
        AccionDeVacio accion;
    };
    // The first case sets a search and a filter too, and the archived panel's own state still
    // wins. A search text is quoted as typed, so "zz " keeps its space. An own filter is named in
    // its title, while the app's filters have fixed ones. The last two cases differ only in the
    // final flag: true gives a plain notice with no action, false offers a new chat.
    const Caso casos[] = {
        {{true, true, true, QStringLiteral("x"), QStringLiteral("grupos"), std::nullopt, true},
         "vacio-archivados",
         "No tenés chats archivados",
         AccionDeVacio::volverALosChats},
        {{false, true, true, {}, QStringLiteral("todos"), std::nullopt, true},
         "vacio-todo-archivado",
         "Todos tus chats están archivados",
         AccionDeVacio::ninguna},
        {{false, true, true, QStringLiteral("zz "), QStringLiteral("todos"), std::nullopt, true},
         "vacio-sin-resultados",
         "Sin resultados para \"zz \"",
         AccionDeVacio::nuevoChat},
        {{false, true, false, {}, QStringLiteral("filtro:f1"), QStringLiteral("Equipo"), true},
         "vacio-filtro",
         "Todavía no hay chats con los contactos de \"Equipo\"",
         AccionDeVacio::verTodos},
        {{false, true, true, {}, QStringLiteral("no_leidos"), std::nullopt, true},
         "vacio-filtro",
         "No tenés mensajes sin leer",
         AccionDeVacio::verTodos},
        {{false, true, false, {}, QStringLiteral("grupos"), std::nullopt, false},
         "vacio-filtro",
         "No tenés grupos",
         AccionDeVacio::verTodos},
        {{false, false, false, {}, QStringLiteral("todos"), std::nullopt, true},
         "vacio-sin-chats",
         "Sin conversaciones",
         AccionDeVacio::ninguna},
        {{false, false, false, {}, QStringLiteral("todos"), std::nullopt, false},
         "vacio-sin-chats",
         "Todavía no tenés chats",
         AccionDeVacio::nuevoChat},
    };
    for (const auto& c : casos) {
        const EstadoVacioDeLista e = estadoVacioDeLista(c.entrada);
        EXPECT_EQ(e.clave, QString::fromUtf8(c.clave)) << c.titulo;
        EXPECT_EQ(e.titulo, QString::fromUtf8(c.titulo));
        EXPECT_EQ(e.alAccion, c.accion) << c.titulo;
    }
    // The table has no column for the second action, so the search state's extra way out is
    // checked apart.
    const auto busqueda =
        estadoVacioDeLista({false, true, false, QStringLiteral("zz"), QStringLiteral("todos"), std::nullopt, true});
    EXPECT_EQ(busqueda.segunda, QStringLiteral("Borrar búsqueda"));
    EXPECT_EQ(busqueda.alSegunda, AccionDeVacio::borrarBusqueda);
}

TEST(Paneles, LosTitulos) {
    // These keys are the modes panels ask for: the archived row, for one, emits "archived" when
    // clicked.
    const std::pair<const char*, const char*> casos[] = {
        {"new_chat", "Nuevo chat"},
        {"archived", "Archivados"},
        {"settings", "Configuración"},
        {"profile", "Perfil"},
        {"destacados", "Mensajes destacados"},
    };
    for (const auto& [modo, titulo] : casos)
        EXPECT_EQ(tituloDePanel(QString::fromUtf8(modo)), QString::fromUtf8(titulo)) << modo;
    // The chat list itself has no panel title, and an empty or unknown mode gets the same nullopt,
    // so a caller cannot tell them apart by this result.
    for (const char* modo : {"chats", "", "otro"}) EXPECT_EQ(tituloDePanel(QString::fromUtf8(modo)), std::nullopt);
}

TEST(Paneles, ElSubtituloDelPerfilYElDelFondo) {
    // A missing status and an empty one count the same, and the separator appears only when both
    // parts have text, with the status first.
    EXPECT_EQ(subtituloDeTarjetaDePerfil(std::nullopt, QString()), QString());
    EXPECT_EQ(subtituloDeTarjetaDePerfil(QStringLiteral(""), QString()), QString());
    EXPECT_EQ(subtituloDeTarjetaDePerfil(QStringLiteral("Disponible"), QString()), QStringLiteral("Disponible"));
    EXPECT_EQ(subtituloDeTarjetaDePerfil(std::nullopt, QStringLiteral("En la obra")), QStringLiteral("En la obra"));
    EXPECT_EQ(subtituloDeTarjetaDePerfil(QStringLiteral("Ocupado"), QStringLiteral("En la obra")),
              QStringLiteral("Ocupado · En la obra"));
    EXPECT_EQ(subtituloDeFondo(QStringLiteral("predeterminado")), QStringLiteral("Fondo predeterminado"));
    EXPECT_EQ(subtituloDeFondo(QStringLiteral("verde")), QStringLiteral("Personalizado (verde)"));
    // Only "predeterminado" has its own wording in these cases; "personalizado" goes through the
    // general form and so appears twice.
    EXPECT_EQ(subtituloDeFondo(QStringLiteral("personalizado")), QStringLiteral("Personalizado (personalizado)"));
}

// The text ends at the count; the ", sin leer" heard in the row's accessible name is not part of
// it.
TEST(ListaDeChats, LaFilaDeArchivados) { EXPECT_EQ(textoDeArchivados(3), QStringLiteral("Archivados (3)")); }

}  // namespace
}  // namespace tolvan
