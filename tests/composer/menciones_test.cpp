// @mentions: the query at the caret, the suggestion list's state and wrap-around, the
// insertion of a chosen name with its caret, and the ids sent with a text.

#include "features/workspace/presentation/widgets/composer/menciones.h"

#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

Member miembro(const char* id, const char* nombre) {
    Member m;
    m.id = QString::fromUtf8(id);
    m.name = QString::fromUtf8(nombre);
    return m;
}

const std::vector<Member> kGrupo = {miembro("u1", "Mariana"), miembro("u2", "ana Ruiz"), miembro("u3", "Tomás"),
                                    miembro("u4", "José"), miembro("u5", "Marcos")};

QStringList nombres(const EstadoDeSugerencias& e) {
    QStringList n;
    if (e.todos) n << QStringLiteral("todos");
    for (const Member& m : e.sugerencias) n << m.name;
    return n;
}

TEST(ConsultaDeMencion, SoloUnaArrobaAlPrincipioOTrasUnBlanco) {
    const struct {
        const char* texto;
        int caret;  // -1: the end
        std::optional<const char*> consulta;
    } casos[] = {
        {"@", -1, ""},
        {"hola @ma", -1, "ma"},
        {"hola\n@Ma_1", -1, "Ma_1"},
        {"mail@ma", -1, std::nullopt},  // inside a word
        {"@jos", -1, "jos"},
        {"@josé", -1, std::nullopt},  // a non-ASCII letter ends the query
        {"@ana que", -1, std::nullopt},
        {"@ana que", 4, "ana"},  // the caret moved back into the mention
        {"@ana que", 2, "a"},
        {"hola", 2, std::nullopt},
        {"@ana", 9, std::nullopt},  // outside the text
        {"@ana", -2, std::nullopt},
        {"", 0, std::nullopt},
    };
    for (const auto& c : casos) {
        const QString texto = QString::fromUtf8(c.texto);
        const int caret = c.caret == -1 ? static_cast<int>(texto.size()) : c.caret;
        const std::optional<QString> r = consultaDeMencion(texto, caret);
        if (c.consulta) {
            ASSERT_TRUE(r.has_value()) << c.texto;
            EXPECT_EQ(*r, QString::fromUtf8(*c.consulta)) << c.texto;
        } else {
            EXPECT_FALSE(r.has_value()) << c.texto;
        }
    }
}

TEST(Sugerencias, EntradasSegunLaConsulta) {
    const struct {
        const char* texto;
        bool grupo;
        QStringList esperadas;
    } casos[] = {
        {"@", true, {"todos", "Mariana", "ana Ruiz", "Tomás", "José", "Marcos"}},
        {"hola @MA", true, {"Mariana", "Marcos"}},
        {"@to", true, {"todos", "Tomás"}},
        {"@jo", true, {"José"}},
        {"@jos\xC3\xA9", true, {}},
        {"@zz", true, {}},
        {"mail@", true, {}},
        {"@", false, {}},  // a direct chat never offers mentions
    };
    for (const auto& c : casos) {
        EstadoDeSugerencias e;
        const QString texto = QString::fromUtf8(c.texto);
        _updateMentionSuggestions(e, c.grupo, texto, static_cast<int>(texto.size()), kGrupo);
        EXPECT_EQ(nombres(e), c.esperadas) << c.texto;
        EXPECT_EQ(e.mostrar, !c.esperadas.isEmpty()) << c.texto;
        if (e.mostrar) {
            EXPECT_EQ(e.resaltada, 0) << c.texto;
        }
    }
}

TEST(Sugerencias, ElResaltadoVuelveAlPrimeroAlCambiarLaConsultaYNoPasaDelUltimo) {
    EstadoDeSugerencias e;
    _updateMentionSuggestions(e, true, QStringLiteral("@"), 1, kGrupo);
    e.resaltada = 5;
    // The same query keeps the highlight.
    _updateMentionSuggestions(e, true, QStringLiteral("@"), 1, kGrupo);
    EXPECT_EQ(e.resaltada, 5);
    // Fewer members under the same query: the highlight moves to the last entry.
    _updateMentionSuggestions(e, true, QStringLiteral("@"), 1, {kGrupo[0], kGrupo[1]});
    EXPECT_EQ(e.resaltada, 2);
    // A new query starts at the first entry.
    _updateMentionSuggestions(e, true, QStringLiteral("@m"), 2, kGrupo);
    EXPECT_EQ(e.resaltada, 0);
    // Escape hid it; the next matching letter shows it again from the first entry.
    e.resaltada = 1;
    e.ocultar();
    _updateMentionSuggestions(e, true, QStringLiteral("@ma"), 3, kGrupo);
    EXPECT_TRUE(e.mostrar);
    EXPECT_EQ(e.resaltada, 0);
    // A caret outside a mention hides the list.
    _updateMentionSuggestions(e, true, QStringLiteral("@ma hola"), 8, kGrupo);
    EXPECT_FALSE(e.mostrar);
    EXPECT_EQ(e.cantidad(), 0);
}

TEST(Sugerencias, LasFlechasDanLaVuelta) {
    const struct {
        int desde, paso, cantidad, esperada;
    } casos[] = {{2, +1, 3, 0}, {0, -1, 3, 2}, {0, +1, 3, 1}, {1, -1, 3, 0}, {0, +1, 1, 0}, {0, -1, 0, 0}};
    for (const auto& c : casos) EXPECT_EQ(moverResaltada(c.desde, c.paso, c.cantidad), c.esperada) << c.desde;
}

TEST(Sugerencias, LaEleccionResaltadaEsTodosOUnMiembro) {
    EstadoDeSugerencias e;
    _updateMentionSuggestions(e, true, QStringLiteral("@"), 1, kGrupo);
    auto todos = eleccionResaltada(e);
    ASSERT_TRUE(todos);
    EXPECT_EQ(todos->nombre, QStringLiteral("todos"));
    EXPECT_FALSE(todos->id);
    e.resaltada = 2;
    auto ana = eleccionResaltada(e);
    ASSERT_TRUE(ana);
    EXPECT_EQ(ana->id, QStringLiteral("u2"));
    // Without "todos" row 0 is the first member.
    _updateMentionSuggestions(e, true, QStringLiteral("@ma"), 3, kGrupo);
    EXPECT_EQ(eleccionResaltada(e)->id, QStringLiteral("u1"));
    e.ocultar();
    EXPECT_FALSE(eleccionResaltada(e));
}

TEST(InsertarMencion, ReemplazaLaConsultaYDejaElCaretTrasElBlanco) {
    const struct {
        const char* texto;
        int caret;
        const char* nombre;
        std::optional<TextoConCaret> esperado;
    } casos[] = {
        {"hola @to", 8, "todos", TextoConCaret{QStringLiteral("hola @todos "), 12}},
        {"hola @an que tal", 8, "Ana Ruiz", TextoConCaret{QStringLiteral("hola @Ana Ruiz  que tal"), 15}},
        {"@", 1, "Bea", TextoConCaret{QStringLiteral("@Bea "), 5}},
        {"hola", 4, "Bea", std::nullopt},
        {"mail@a", 6, "Bea", std::nullopt},
        {"@a", 7, "Bea", std::nullopt},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(_insertarMencion(QString::fromUtf8(c.texto), c.caret, QString::fromUtf8(c.nombre)), c.esperado)
            << c.texto;
    }
}

TEST(MapaDeMenciones, SoloLasQueSiguenEnElTextoYCadaIdUnaVez) {
    MapaDeMenciones mapa;
    mapa.agregar(QStringLiteral("Ana Ruiz"), QStringLiteral("u2"));
    mapa.agregar(QStringLiteral("Tomás"), QStringLiteral("u3"));
    mapa.agregar(QStringLiteral("Marcos"), QStringLiteral("u5"));
    const struct {
        const char* texto;
        QStringList ids;
    } casos[] = {
        {"@Ana Ruiz y @Tomás", {"u2", "u3"}}, {"@Tomás y @Ana Ruiz", {"u2", "u3"}},  // the map's order, not the text's
        {"@Ana Ruiz @Ana Ruiz", {"u2"}},      {"Ana Ruiz sin arroba", {}},          {"@Marcos", {"u5"}}, {"", {}},
    };
    for (const auto& c : casos) EXPECT_EQ(mapa.idsEn(QString::fromUtf8(c.texto)), c.ids) << c.texto;
    // A later mention under the same name replaces the id.
    mapa.agregar(QStringLiteral("Marcos"), QStringLiteral("u9"));
    EXPECT_EQ(mapa.idsEn(QStringLiteral("@Marcos")), QStringList{QStringLiteral("u9")});
    mapa.limpiar();
    EXPECT_TRUE(mapa.idsEn(QStringLiteral("@Marcos")).isEmpty());
}

}  // namespace
}  // namespace tolvan::test
