/*
 * Checks how an activity log is shortened for display. tipoDeAdjunto() recognises an attachment
 * entry from the wording of its details, and resumirActividad() folds neighbouring attachment
 * entries by one person into a single entry with a count. Any other entry passes through and ends
 * the run, so order in the log matters.
 */
#include "features/workspace/domain/models/resumen_de_actividad.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvan {
namespace {

// Decodes as UTF-8 because the details contain accented letters. The time has a default since most
// cases do not depend on it.
ActivityLogEntry entrada(const char* user, const char* details, const char* time = "10:00") {
    ActivityLogEntry e;
    e.user = QString::fromUtf8(user);
    e.details = QString::fromUtf8(details);
    e.time = QString::fromUtf8(time);
    return e;
}

TEST(ResumenDeActividad, TipoDeAdjunto) {
    // A match needs the verb at the very start, then one ASCII word and a colon; digits and
    // underscores are allowed, as in foto_2. The phrase about the message photo is a special case
    // that must match in full and counts as foto.
    const struct {
        const char* details;
        std::optional<QString> tipo;
    } casos[] = {
        {"adjuntó la foto del mensaje", QStringLiteral("foto")},
        {"adjuntó captura: pantalla.png", QStringLiteral("captura")},
        {"adjuntó foto_2: a.png", QStringLiteral("foto_2")},
        {"adjuntó documento: x.pdf", QStringLiteral("documento")},
        {"adjuntó la foto del mensaje otra vez", std::nullopt},
        {"adjuntó foto a.png", std::nullopt},    // no colon after the word
        {"adjuntó fóto: a.png", std::nullopt},   // not an ASCII word
        {" adjuntó foto: a.png", std::nullopt},  // not at the start
        {"comentó: adjuntó foto: a", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(tipoDeAdjunto(entrada("ana", c.details)), c.tipo) << c.details;
}

TEST(ResumenDeActividad, PliegaLasTandasDeAdjuntosDeUnaPersona) {
    struct Caso {
        const char* nombre;
        std::vector<ActivityLogEntry> entradas;
        // nullopt marks an entry that was not folded. A lone attachment stays that way and keeps
        // its own details, so a count of 1 is not expected here.
        std::vector<std::pair<const char*, std::optional<int>>> esperado;  // details, agrupadas
    };
    // The noun depends on the run: a shared type with a plural of its own uses it, while mixed
    // types, or one without a plural such as documento, give "archivos". Two identical entries
    // still count as two. A change of person ends a run, which is how eight entries become four,
    // and so does a comment by the same person.
    const std::vector<Caso> casos = {
        {"tres fotos de una persona",
         {entrada("ana", "adjuntó foto: a.png"), entrada("ana", "adjuntó foto: b.png"),
          entrada("ana", "adjuntó foto: c.png")},
         {{"adjuntó 3 fotos", 3}}},
        {"tipos mezclados",
         {entrada("ana", "adjuntó foto: a.png"), entrada("ana", "adjuntó captura: b.png")},
         {{"adjuntó 2 archivos", 2}}},
        {"un tipo sin plural propio",
         {entrada("ana", "adjuntó documento: x.pdf"), entrada("ana", "adjuntó documento: x.pdf")},
         {{"adjuntó 2 archivos", 2}}},
        {"cada plural de la tabla",
         {entrada("a", "adjuntó audio: 1"), entrada("a", "adjuntó audio: 2"), entrada("b", "adjuntó video: 1"),
          entrada("b", "adjuntó video: 2"), entrada("c", "adjuntó captura: 1"), entrada("c", "adjuntó captura: 2"),
          entrada("d", "adjuntó archivo: 1"), entrada("d", "adjuntó archivo: 2")},
         {{"adjuntó 2 audios", 2}, {"adjuntó 2 videos", 2}, {"adjuntó 2 capturas", 2}, {"adjuntó 2 archivos", 2}}},
        {"dos personas",
         {entrada("ana", "adjuntó foto: a.png"), entrada("beto", "adjuntó foto: b.png")},
         {{"adjuntó foto: a.png", std::nullopt}, {"adjuntó foto: b.png", std::nullopt}}},
        {"un comentario en medio",
         {entrada("ana", "adjuntó foto: a.png"), entrada("ana", "comentó"), entrada("ana", "adjuntó foto: b.png")},
         {{"adjuntó foto: a.png", std::nullopt}, {"comentó", std::nullopt}, {"adjuntó foto: b.png", std::nullopt}}},
        {"la foto del mensaje cuenta como foto",
         {entrada("ana", "adjuntó la foto del mensaje"), entrada("ana", "adjuntó foto: b.png")},
         {{"adjuntó 2 fotos", 2}}},
        {"una tanda entre otras entradas",
         {entrada("ana", "creó la tarea"), entrada("ana", "adjuntó foto: a.png"), entrada("ana", "adjuntó foto: b.png"),
          entrada("beto", "adjuntó foto: c.png"), entrada("beto", "movió la tarea")},
         {{"creó la tarea", std::nullopt},
          {"adjuntó 2 fotos", 2},
          {"adjuntó foto: c.png", std::nullopt},
          {"movió la tarea", std::nullopt}}},
        {"nada", {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto r = resumirActividad(c.entradas);
        // Must stop the test on a mismatch, because the loop uses one index for both lists and
        // could run past the end of the expected one.
        ASSERT_EQ(r.size(), c.esperado.size());
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].entrada.details, QString::fromUtf8(c.esperado[i].first)) << i;
            EXPECT_EQ(r[i].agrupadas, c.esperado[i].second) << i;
        }
    }
}

// A folded entry is its run's first entry (who and when) with the new details; the input is
// left as it was.
TEST(ResumenDeActividad, LaEntradaPlegadaEsLaPrimeraDeSuTanda) {
    // The two times differ so that the result shows which entry was kept: 09:00 is from the first.
    const std::vector<ActivityLogEntry> entradas = {entrada("ana", "adjuntó foto: a.png", "09:00"),
                                                    entrada("ana", "adjuntó foto: b.png", "09:05")};
    const auto r = resumirActividad(entradas);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].entrada.user, QStringLiteral("ana"));
    EXPECT_EQ(r[0].entrada.time, QStringLiteral("09:00"));
    EXPECT_EQ(entradas[0].details, QStringLiteral("adjuntó foto: a.png"));
}

}  // namespace
}  // namespace tolvan
