// The chat-filter dialogs' rules: the name's emoji insertion at its 30-character limit, the
// contacts listed and saved, and the order dialog's working copy.

#include "features/workspace/presentation/viewmodels/reglas_de_filtros.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

QString letras(int n) { return QString(n, QLatin1Char('a')); }

TEST(NombreDelFiltro, InsertarUnEmoji) {
    const QString cara = QStringLiteral("😀");                      // two UTF-16 units
    const QString familia = QStringLiteral("👨‍👩‍👧");  // one character of many units
    struct Caso {
        const char* que;
        ValorDeTexto valor;
        QString emoji;
        std::optional<ValorDeTexto> esperado;
    };
    const Caso casos[] = {
        {"29 letras aceptan uno", {letras(29), 29, 29}, cara, ValorDeTexto{letras(29) + cara, 31, 31}},
        {"30 letras no aceptan más", {letras(30), 30, 30}, cara, std::nullopt},
        {"30 letras con el cursor al medio", {letras(30), 3, 3}, cara, std::nullopt},
        {"un emoji compuesto cuenta uno",
         {letras(29), 29, 29},
         familia,
         ValorDeTexto{letras(29) + familia, 29 + static_cast<int>(familia.size()),
                      29 + static_cast<int>(familia.size())}},
        {"en el medio, el cursor queda detrás",
         {QStringLiteral("abcd"), 2, 2},
         cara,
         ValorDeTexto{QStringLiteral("ab") + cara + QStringLiteral("cd"), 4, 4}},
        {"una selección se reemplaza",
         {QStringLiteral("abcdef"), 1, 4},
         cara,
         ValorDeTexto{QStringLiteral("a") + cara + QStringLiteral("ef"), 3, 3}},
        {"una selección hacia atrás también",
         {QStringLiteral("abcdef"), 4, 1},
         cara,
         ValorDeTexto{QStringLiteral("a") + cara + QStringLiteral("ef"), 3, 3}},
        {"30 con una selección que libera lugar", {letras(30), 0, 2}, cara, ValorDeTexto{cara + letras(28), 2, 2}},
        {"sin cursor va al final",
         {QStringLiteral("ab"), -1, -1},
         cara,
         ValorDeTexto{QStringLiteral("ab") + cara, 4, 4}},
    };
    for (const auto& c : casos) EXPECT_EQ(insertarEnNombre(c.valor, c.emoji), c.esperado) << c.que;
    // 29 emojis take a 30th and refuse a 31st.
    ValorDeTexto emojis{QString(), -1, -1};
    for (int i = 0; i < 29; ++i) emojis.texto += cara;
    const auto treinta = insertarEnNombre(emojis, cara);
    ASSERT_TRUE(treinta);
    EXPECT_EQ(contarCaracteres(treinta->texto), 30);
    EXPECT_FALSE(insertarEnNombre(*treinta, cara));
}

std::vector<ContactoDeFiltro> contactos() {
    return contactosParaFiltro({
        Json{{"id", "u1"}, {"name", "beto"}, {"username", "bvera"}},
        Json{{"id", "u7"}, {"name", "Ana"}, {"username", "anita"}, {"info", "Obra"}},
        Json{{"name", "Carla"}, {"username", "CARLITA"}},  // no id: keyed by name
    });
}

TEST(ContactosDelFiltro, ClavesBusquedaYOrden) {
    const auto cs = contactos();
    ASSERT_EQ(cs.size(), 3u);
    EXPECT_EQ(cs[1].clave, QStringLiteral("u7"));
    EXPECT_EQ(cs[2].clave, QStringLiteral("Carla"));
    struct Caso {
        const char* busqueda;
        std::vector<int> listados;
    };
    const Caso casos[] = {
        {"", {1, 0, 2}},                 // sorted by name in lower case
        {"  ", {1, 0, 2}}, {"AN", {1}},  // by name, case ignored
        {"carlita", {2}},                // by user name when the name lacks it
        {"vera", {0}},     {"nadie", {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(contactosListados(cs, QString::fromUtf8(c.busqueda)), c.listados) << c.busqueda;
}

TEST(ContactosDelFiltro, GuardarDejaAfueraLoQueNoEsContacto) {
    const auto cs = contactos();
    // Editing a filter whose members include someone who is no longer a contact: the count
    // shows two chosen, saving keeps only the contact, in the contacts' order.
    const QStringList elegidos = {QStringLiteral("ya-no-esta"), QStringLiteral("Carla"), QStringLiteral("u1")};
    EXPECT_EQ(textoDeElegidos(static_cast<int>(elegidos.size())), QStringLiteral("3 elegidos"));
    EXPECT_EQ(miembrosAGuardar(cs, elegidos), (QStringList{QStringLiteral("u1"), QStringLiteral("Carla")}));
    EXPECT_EQ(textoDeElegidos(0), QStringLiteral("Elegí al menos uno"));
    EXPECT_EQ(textoDeElegidos(1), QStringLiteral("1 elegido"));
    EXPECT_FALSE(puedeGuardarFiltro(QStringLiteral("   "), elegidos));
    EXPECT_FALSE(puedeGuardarFiltro(QStringLiteral("Obra"), {}));
    EXPECT_TRUE(puedeGuardarFiltro(QStringLiteral(" Obra "), elegidos));
}

TEST(OrdenDeLaBarra, QuitarPonerBorrarYDeshacer) {
    OrdenDeFiltros o({QStringLiteral("no_leidos"), QStringLiteral("grupos"), QStringLiteral("filtro:f1"),
                      QStringLiteral("filtro:f2")});
    // A removed app entry comes back at the end, not at its old place.
    o.quitar(QStringLiteral("no_leidos"));
    EXPECT_EQ(o.paraVolverAPoner(), QStringList{QStringLiteral("no_leidos")});
    EXPECT_TRUE(o.aBorrar().isEmpty());
    o.poner(QStringLiteral("no_leidos"));
    EXPECT_EQ(o.orden(), (QStringList{QStringLiteral("grupos"), QStringLiteral("filtro:f1"),
                                      QStringLiteral("filtro:f2"), QStringLiteral("no_leidos")}));
    // An own filter is marked for deletion; undoing puts it back at the end.
    o.quitar(QStringLiteral("filtro:f1"));
    o.quitar(QStringLiteral("filtro:f2"));
    EXPECT_EQ(o.aBorrar(), (QStringList{QStringLiteral("filtro:f1"), QStringLiteral("filtro:f2")}));
    o.deshacer(QStringLiteral("filtro:f1"));
    EXPECT_EQ(o.orden(),
              (QStringList{QStringLiteral("grupos"), QStringLiteral("no_leidos"), QStringLiteral("filtro:f1")}));
    const BarraDeFiltros r = o.resultado();
    EXPECT_EQ(r.orden, o.orden());
    EXPECT_EQ(r.borrar, QSet<QString>{QStringLiteral("f2")});
}

TEST(OrdenDeLaBarra, MoverComoLaListaLoInforma) {
    const QStringList base = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    struct Caso {
        int desde, hasta;
        QStringList esperado;
    };
    const Caso casos[] = {
        {0, 2, {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}},
        {0, 4, {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("a")}},
        {3, 0, {QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {2, 2, base},
    };
    for (const auto& c : casos) {
        OrdenDeFiltros o(base);
        o.mover(c.desde, c.hasta);
        EXPECT_EQ(o.orden(), c.esperado) << c.desde << "→" << c.hasta;
    }
    OrdenDeFiltros vacio({QStringLiteral("grupos")});
    vacio.quitar(QStringLiteral("grupos"));
    EXPECT_TRUE(vacio.resultado().orden.isEmpty());
}

}  // namespace
}  // namespace tolvan
