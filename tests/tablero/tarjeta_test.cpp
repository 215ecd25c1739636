// A task's card: how a group task map fills it (people's photos, the creator, marks, photos,
// subtasks), what its layout holds for each kind of task, that the cheap height of a card out
// of view is its laid-out height, and its small parts' texts.

#include "core/net/api_config.h"
#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "features/workspace/presentation/viewmodels/datos_de_tarjeta.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

class DatosDeTarjeta : public ::testing::Test {
protected:
    void SetUp() override { ApiConfig::setApiBaseForTesting(QStringLiteral("https://api.ejemplo.com")); }
    void TearDown() override { ApiConfig::setApiBaseForTesting(QString()); }
    static RelojLocal reloj() { return {1'700'000'000'000, QTimeZone::utc()}; }
    static Member miembro(const char* nombre, std::optional<QString> foto) {
        Member m;
        m.id = QString::fromUtf8(nombre);
        m.name = QString::fromUtf8(nombre);
        m.avatarUrl = std::move(foto);
        return m;
    }
};

TEST_F(DatosDeTarjeta, FotosDeLosResponsables) {
    const std::vector<Member> miembros = {miembro("Lucía Fernández", QStringLiteral("uploads/lucia.png")),
                                          miembro("Mateo", QStringLiteral("https://cdn.ejemplo.com/m.png")),
                                          miembro("Sofía", QString()), miembro("Sofía", QStringLiteral("/otra.png"))};
    const Json tarea = {{"assignees", {" lucía fernández ", "MATEO", "Sofía", "Nadie", 7}}};
    const TaskCardData d = milestoneCardData(tarea, miembros, reloj());
    ASSERT_EQ(d.people.size(), 5u);
    // A relative photo is the server's: its address joins base and path with a slash.
    EXPECT_EQ(d.people[0].avatarUrl, QStringLiteral("https://api.ejemplo.com/uploads/lucia.png"));
    EXPECT_EQ(d.people[0].name, QStringLiteral(" lucía fernández "));
    EXPECT_EQ(d.people[1].avatarUrl, QStringLiteral("https://cdn.ejemplo.com/m.png"));
    // The first member of that name counts, even without a photo.
    EXPECT_EQ(d.people[2].avatarUrl, std::nullopt);
    EXPECT_EQ(d.people[3].avatarUrl, std::nullopt);
    EXPECT_EQ(d.people[4].name, QStringLiteral("7"));
}

// One set of photos serves the cards of many tasks: a name seen before, in the same or
// another writing, gets the same photo as on its first card.
TEST_F(DatosDeTarjeta, FotosDeResponsablesParaMuchasTarjetas) {
    FotosDeResponsables fotos({miembro("Lucía Fernández", QStringLiteral("uploads/lucia.png")),
                               miembro("Sofía", QString()), miembro("Sofía", QStringLiteral("/otra.png"))});
    const std::optional<QString> lucia = QStringLiteral("https://api.ejemplo.com/uploads/lucia.png");
    const struct {
        const char* nombre;
        std::optional<QString> foto;
    } casos[] = {{" lucía fernández ", lucia}, {"Nadie", std::nullopt}, {" lucía fernández ", lucia},
                 {"LUCÍA FERNÁNDEZ", lucia},   {"Sofía", std::nullopt}, {"Sofía", std::nullopt},
                 {"Nadie", std::nullopt}};
    for (const auto& c : casos) {
        const TaskCardData d = milestoneCardData(Json{{"assignees", {c.nombre}}}, fotos, reloj());
        ASSERT_EQ(d.people.size(), 1u) << c.nombre;
        EXPECT_EQ(d.people[0].name, QString::fromUtf8(c.nombre));
        EXPECT_EQ(d.people[0].avatarUrl, c.foto) << c.nombre;
    }
}

TEST_F(DatosDeTarjeta, CreadorMarcasFotosYSubtareas) {
    const Json tarea = {
        {"title", "Revisar"},
        {"notes", "Ver el hilo"},
        {"status", "critical"},
        {"kind", "question"},
        {"answer", {{"text", "  sí "}}},
        {"progress", 0.4},
        {"checklist", Json::array({{{"isDone", true}}, {{"isDone", false}}, {{"isDone", "true"}}, "x"})},
        {"attachments", Json::array({{{"type", "archivo"}},
                                     {{"type", "foto"}, {"mediaUrl", "/u/1.png"}},
                                     {{"type", "captura"}, {"mediaUrl", "/u/2.png"}}})},
        {"createdBy", {{"name", "  Julia  "}, {"avatarUrl", "/uploads/julia.png"}}},
        {"desdeEquipo", {{"id", "eq"}, {"nombre", "Infra"}, {"color", "#00897B"}}},
    };
    const TaskCardData d = milestoneCardData(tarea, {}, reloj());
    EXPECT_EQ(d.title, QStringLiteral("Revisar"));
    EXPECT_TRUE(d.important);
    EXPECT_TRUE(d.isQuestion);
    EXPECT_TRUE(d.answered);
    EXPECT_EQ(d.subtasksTotal, 3);
    EXPECT_EQ(d.subtasksDone, 1);
    EXPECT_EQ(d.photoCount, 2);
    ASSERT_TRUE(d.cover);
    EXPECT_EQ(d.cover->mediaUrl, QStringLiteral("/u/1.png"));
    ASSERT_TRUE(d.creator);
    EXPECT_EQ(d.creator->name, QStringLiteral("Julia"));
    EXPECT_EQ(d.creator->avatarUrl, QStringLiteral("https://api.ejemplo.com/uploads/julia.png"));
    ASSERT_TRUE(d.fromTeam);
    EXPECT_EQ(d.fromTeam->nombre, QStringLiteral("Infra"));
    EXPECT_EQ(d.progressLabel(), QStringLiteral("1/3"));

    const TaskCardData sola =
        milestoneCardData({{"createdBy", {{"name", "   "}}}, {"answer", {{"text", " "}}}}, {}, reloj());
    EXPECT_FALSE(sola.creator);
    EXPECT_FALSE(sola.answered);
    EXPECT_FALSE(sola.cover);
    EXPECT_EQ(sola.photoCount, 0);
}

TEST(EtiquetaDeAvance, PorCientoOSubtareas) {
    const struct {
        double avance;
        int hechas, total;
        const char* esperado;
    } casos[] = {{0.4, 0, 0, "40%"}, {0.005, 0, 0, "1%"}, {0, 0, 0, "0%"},
                 {1, 0, 0, "100%"},  {0.4, 1, 3, "1/3"},  {0, 0, 2, "0/2"}};
    for (const auto& c : casos) {
        TaskCardData d;
        d.progress = c.avance;
        d.subtasksDone = c.hechas;
        d.subtasksTotal = c.total;
        EXPECT_EQ(d.progressLabel(), QString::fromLatin1(c.esperado));
    }
    EXPECT_EQ(etiquetaDeAvance(0.404), QStringLiteral("Avance 40 por ciento"));
    EXPECT_EQ(etiquetaDeAvance(1.5), QStringLiteral("Avance 150 por ciento"));
}

// ---- Layout ----

TaskCardData conTitulo(const char* titulo) {
    TaskCardData d;
    d.title = QString::fromUtf8(titulo);
    return d;
}

// The fonts of a card follow the font they are made from, whatever was asked before.
TEST(FuentesDeTarjeta, SiguenALaFuenteDeLaQueSalen) {
    QFont sans(QStringLiteral("DejaVu Sans"));
    QFont serif(QStringLiteral("DejaVu Serif"));
    QFont cursiva = sans;
    cursiva.setItalic(true);
    const FuentesDeTarjeta primera = FuentesDeTarjeta::de(sans);
    for (const QFont& base : {serif, cursiva, sans, serif}) {
        const FuentesDeTarjeta f = FuentesDeTarjeta::de(base);
        EXPECT_EQ(f.titulo.family(), base.family());
        EXPECT_EQ(f.notas.italic(), base.italic());
        EXPECT_EQ(f.titulo.pixelSize(), 14);
        const QString muestra = QStringLiteral("Revisar la lista de precios del catálogo nuevo");
        EXPECT_DOUBLE_EQ(f.medioNotas, QFontMetricsF(f.notas).horizontalAdvance(muestra) / muestra.size());
    }
    EXPECT_EQ(FuentesDeTarjeta::de(sans).titulo, primera.titulo);
}

TEST(DisposicionDeTarjeta, QueMuestraCadaTarjeta) {
    const FuentesDeTarjeta fuentes = FuentesDeTarjeta::de(QApplication::font());
    const double ancho = 256;
    {
        const auto d = disponerTarjeta(conTitulo("Sola"), ancho, fuentes);
        EXPECT_GE(d.alto, DisposicionDeTarjeta::kMinimo);
        EXPECT_EQ(d.titulo.size(), 1u);
        EXPECT_FALSE(d.portada || d.pregunta || d.importante || d.equipo || d.meta || d.pie || d.chip);
        EXPECT_TRUE(d.notas.empty());
    }
    TaskCardData unaFoto = conTitulo("Con foto");
    unaFoto.cover = AdjuntoDeImagen{};
    unaFoto.photoCount = 1;
    EXPECT_TRUE(disponerTarjeta(unaFoto, ancho, fuentes).portada);
    EXPECT_FALSE(disponerTarjeta(unaFoto, ancho, fuentes).contadorDeFotos);
    unaFoto.photoCount = 2;
    EXPECT_TRUE(disponerTarjeta(unaFoto, ancho, fuentes).contadorDeFotos);

    TaskCardData avance = conTitulo("Avance");
    avance.progress = 0.4;
    auto d = disponerTarjeta(avance, ancho, fuentes);
    EXPECT_TRUE(d.barra && d.avance);
    EXPECT_FALSE(d.iconoDeSubtareas);
    avance.subtasksTotal = 3;
    avance.subtasksDone = 1;
    d = disponerTarjeta(avance, ancho, fuentes);
    EXPECT_TRUE(d.barra && d.avance && d.iconoDeSubtareas);

    TaskCardData creador = conTitulo("Creador");
    creador.creator = TaskCardPerson{QStringLiteral("Julia"), std::nullopt};
    d = disponerTarjeta(creador, ancho, fuentes);
    EXPECT_TRUE(d.pie && d.creador);
    EXPECT_FALSE(d.barra || d.avance || d.responsables);

    TaskCardData cinco = conTitulo("Cinco");
    for (const char* n : {"Ana", "Beto", "Caro", "Dani", "Eva"}) cinco.people.push_back({QString::fromLatin1(n), {}});
    d = disponerTarjeta(cinco, ancho, fuentes);
    EXPECT_EQ(d.responsablesVisibles, 3);
    EXPECT_EQ(d.responsablesDeMas, 2);
    EXPECT_EQ(etiquetaDeResponsables(cinco.people), QStringLiteral("Responsables: Ana, Beto, Caro, Dani, Eva"));

    TaskCardData marcas = conTitulo("Marcas");
    marcas.isQuestion = true;
    marcas.important = true;
    marcas.dueLabel = QStringLiteral("Venció ayer");
    marcas.notes = QStringLiteral("   ");
    d = disponerTarjeta(marcas, ancho, fuentes);
    EXPECT_TRUE(d.pregunta && d.importante && d.meta && d.fechaEnMeta);
    EXPECT_TRUE(d.notas.empty());
    // The badges sit to the right of the title, not over it.
    EXPECT_LE(d.titulo.front().caja.right(), d.pregunta->left());
    EXPECT_LE(d.pregunta->right(), d.importante->left());
    EXPECT_EQ(textoDePregunta(false), QStringLiteral("Pregunta"));
    EXPECT_EQ(textoDePregunta(true), QStringLiteral("Respondida"));

    EXPECT_TRUE(disponerTarjeta(conTitulo("Con chip"), ancho, fuentes, true).chip);
}

UbicacionDeTarea ubicacion(TaskWorkflow estado, std::optional<ColumnaDeTarea> columna, bool eliminada = false) {
    return {estado, std::move(columna), eliminada};
}

ColumnaDeTarea columnaRevision(std::optional<QString> tablero = std::nullopt) {
    return {QStringLiteral("c7"), QStringLiteral("Revisión"), TaskWorkflow::active, false, std::move(tablero)};
}

// The location line sits under the description and over the team pill and the meta row, in
// two rows: the state, and the column (with the board's name when the card names no chat).
TEST(DisposicionDeTarjeta, LineaDeUbicacion) {
    const FuentesDeTarjeta fuentes = FuentesDeTarjeta::de(QApplication::font());
    const ColumnaDeTarea base{QStringLiteral("base:pending"), QStringLiteral("Pendiente"), TaskWorkflow::pending, true,
                              QStringLiteral("Producto")};
    const struct {
        const char* caso;
        UbicacionDeTarea ubicacion;
        std::optional<QString> chat;
        const char* estado;
        const char* columna;  // nullptr: no column row
    } casos[] = {
        {"columna propia", ubicacion(TaskWorkflow::active, columnaRevision()), {}, "Activa", "Revisión"},
        {"con tablero",
         ubicacion(TaskWorkflow::active, columnaRevision(QStringLiteral("Producto"))),
         {},
         "Activa",
         "Revisión · Producto"},
        {"con tablero y chat", ubicacion(TaskWorkflow::active, columnaRevision(QStringLiteral("Producto"))),
         QStringLiteral("Personal"), "Activa", "Revisión"},
        {"columna de base", ubicacion(TaskWorkflow::pending, base), QStringLiteral("Personal"), "Pendiente", nullptr},
        {"eliminada", ubicacion(TaskWorkflow::active, columnaRevision(), true), {}, "Eliminada", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TaskCardData t = conTitulo("Tarea");
        t.notes = QStringLiteral("Una nota");
        t.fromTeam = EquipoDeTarjeta{QStringLiteral("e"), QStringLiteral("Infra"), QStringLiteral("#00897B")};
        t.dueLabel = QStringLiteral("Mañana");
        t.chatName = c.chat;
        const double sin = disponerTarjeta(t, 236, fuentes).alto;
        t.location = c.ubicacion;
        const auto d = disponerTarjeta(t, 236, fuentes);
        ASSERT_TRUE(d.ubicacion && d.estadoDeUbicacion && d.iconoDeUbicacion);
        EXPECT_EQ(d.textoDeEstadoDeUbicacion.text(), QString::fromUtf8(c.estado));
        EXPECT_EQ(d.columnaDeUbicacion.has_value(), c.columna != nullptr);
        if (c.columna) {
            EXPECT_EQ(d.textoDeColumnaDeUbicacion.text(), QString::fromUtf8(c.columna));
            // The column row is indented to the state's name, under it.
            EXPECT_DOUBLE_EQ(d.columnaDeUbicacion->left(), d.estadoDeUbicacion->left());
            EXPECT_GE(d.columnaDeUbicacion->top(), d.estadoDeUbicacion->bottom());
        }
        EXPECT_GE(d.estadoDeUbicacion->left(), d.iconoDeUbicacion->right());
        ASSERT_FALSE(d.notas.empty());
        EXPECT_GE(d.ubicacion->top(), d.notas.back().caja.bottom());
        ASSERT_TRUE(d.equipo && d.meta);
        EXPECT_LE(d.ubicacion->bottom(), d.equipo->top());
        // The card grows by the line and its gap, and the estimate knows it.
        EXPECT_DOUBLE_EQ(d.alto, sin + 8 + d.ubicacion->height());
        EXPECT_DOUBLE_EQ(altoDeTarjeta(t, 236, fuentes), d.alto);
    }
    TaskCardData larga = conTitulo("Tarea");
    larga.location = ubicacion(TaskWorkflow::active,
                               ColumnaDeTarea{QStringLiteral("c"), QStringLiteral("Una columna de nombre larguísimo"),
                                              TaskWorkflow::active, false, QStringLiteral("Tablero del equipo")});
    const auto d = disponerTarjeta(larga, 160, fuentes);
    ASSERT_TRUE(d.columnaDeUbicacion);
    EXPECT_TRUE(d.textoDeColumnaDeUbicacion.text().endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetricsF(fuentes.columnaDeUbicacion).horizontalAdvance(d.textoDeColumnaDeUbicacion.text()),
              d.columnaDeUbicacion->width());
    EXPECT_LE(d.columnaDeUbicacion->right(), 160 - DisposicionDeTarjeta::kRelleno);
}

// How many pixels of `caja` are near `color` (text is antialiased: its stems are not).
int pixelesDeColor(const QImage& imagen, const QRectF& caja, const QColor& color) {
    int n = 0;
    const QRect r = caja.toAlignedRect().intersected(imagen.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = imagen.pixelColor(x, y);
            if (std::abs(p.red() - color.red()) + std::abs(p.green() - color.green()) +
                    std::abs(p.blue() - color.blue()) <
                24)
                ++n;
        }
    return n;
}

// Activa's colour as the card must show it: legible on the card's own surface.
QColor colorDeUbicacionEsperado(const TolvanColors& c) {
    return c.legible(workflowColor(c, QStringLiteral("active")), c.superficieAlta, 4.5);
}

// The line is painted: the state's name and icon in its colour made legible on the card (the
// danger colour when deleted), the column in the secondary text colour, in every theme.
TEST(PinturaDeTarjeta, LineaDeUbicacionEnSusColores) {
    const FuentesDeTarjeta fuentes = FuentesDeTarjeta::de(QApplication::font());
    for (const TolvanColors* c : {&TolvanColors::light(), &TolvanColors::dark(), &TolvanColors::highContrast()})
        for (bool eliminada : {false, true}) {
            SCOPED_TRACE(eliminada ? "eliminada" : "activa");
            TaskCardData t = conTitulo("Tarea");
            t.location = ubicacion(TaskWorkflow::active, columnaRevision(), eliminada);
            const auto d = disponerTarjeta(t, 236, fuentes);
            QImage imagen(236, int(std::ceil(d.alto)), QImage::Format_RGB32);
            imagen.fill(c->fondo);
            QPainter p(&imagen);
            pintarTarjeta(p, QPointF(0, 0), t, d, fuentes, *c, {});
            p.end();
            const QColor esperado = eliminada ? c->peligro : colorDeUbicacionEsperado(*c);
            EXPECT_GT(pixelesDeColor(imagen, *d.estadoDeUbicacion, esperado), 6);
            // An outline icon of 13 px has only a few pixels of full coverage.
            EXPECT_GE(pixelesDeColor(imagen, *d.iconoDeUbicacion, esperado), 2);
            if (!eliminada) EXPECT_GT(pixelesDeColor(imagen, *d.columnaDeUbicacion, c->textoSecundario), 6);
            // Nothing of the line leaks below it where the card has nothing else.
            EXPECT_EQ(pixelesDeColor(imagen, QRectF(20, d.ubicacion->bottom() + 1, 190, 6), esperado), 0);
        }
}

TEST(DisposicionDeTarjeta, TitulosYNotasLargosEnDosLineasCortadas) {
    const FuentesDeTarjeta fuentes = FuentesDeTarjeta::de(QApplication::font());
    TaskCardData d = conTitulo(
        "Una tarea con un título larguísimo que no entra en dos renglones de una tarjeta angosta "
        "del tablero del grupo, y sigue, y sigue");
    d.notes = QStringLiteral("Primera línea\nsegunda línea\ntercera línea que no se ve");
    const auto disp = disponerTarjeta(d, 200, fuentes);
    ASSERT_EQ(disp.titulo.size(), 2u);
    EXPECT_TRUE(disp.titulo.back().texto.endsWith(QChar(0x2026))) << disp.titulo.back().texto.toStdString();
    // No letter is lost where the line breaks: the two lines are the title's start.
    const QString junto = disp.titulo[0].texto + QLatin1Char(' ') + disp.titulo[1].texto.chopped(1).trimmed();
    EXPECT_TRUE(d.title.startsWith(junto)) << junto.toStdString();
    ASSERT_EQ(disp.notas.size(), 2u);
    EXPECT_EQ(disp.notas[0].texto, QStringLiteral("Primera línea"));
    EXPECT_TRUE(disp.notas[1].texto.startsWith(QStringLiteral("segunda línea"))) << disp.notas[1].texto.toStdString();
    // With badges the title has less room, and still loses nothing.
    d.important = true;
    d.isQuestion = true;
    const auto conInsignias = disponerTarjeta(d, 256, fuentes);
    ASSERT_EQ(conInsignias.titulo.size(), 2u);
    const QString otra =
        conInsignias.titulo[0].texto + QLatin1Char(' ') + conInsignias.titulo[1].texto.chopped(1).trimmed();
    EXPECT_TRUE(d.title.startsWith(otra)) << otra.toStdString();
}

TEST(DisposicionDeTarjeta, ElAltoEstimadoEsElDispuestoLejosDelLimite) {
    const FuentesDeTarjeta fuentes = FuentesDeTarjeta::de(QApplication::font());
    std::vector<TaskCardData> tarjetas;
    tarjetas.push_back(conTitulo("Corta"));
    tarjetas.push_back(conTitulo("Un título que seguro ocupa más de un renglón en una tarjeta angosta del tablero"));
    tarjetas.push_back(conTitulo(""));
    TaskCardData completa = conTitulo("Completa");
    completa.notes = QStringLiteral("Una descripción corta");
    completa.cover = AdjuntoDeImagen{};
    completa.photoCount = 3;
    completa.fromTeam = EquipoDeTarjeta{QStringLiteral("e"), QStringLiteral("Infra"), QStringLiteral("#00897B")};
    completa.dueLabel = QStringLiteral("Mañana");
    completa.people = {{QStringLiteral("Ana"), {}}};
    completa.important = true;
    tarjetas.push_back(completa);
    TaskCardData notas = conTitulo("Notas con salto");
    notas.notes = QStringLiteral("a\nb");
    tarjetas.push_back(notas);
    TaskCardData ubicada = completa;
    ubicada.location = ubicacion(TaskWorkflow::active, columnaRevision(QStringLiteral("Producto")));
    tarjetas.push_back(ubicada);
    // The parts the cards above lack: the question badge, the chat, the footer's progress
    // and creator, the team's note, a location without a column.
    TaskCardData pregunta = conTitulo("Pregunta");
    pregunta.isQuestion = true;
    pregunta.chatName = QStringLiteral("Grupo");
    pregunta.subtasksTotal = 4;
    pregunta.creator = TaskCardPerson{QStringLiteral("Bea"), {}};
    pregunta.notaDelEquipo = QStringLiteral("En Producto: Revisión");
    pregunta.location = ubicacion(TaskWorkflow::pending, std::nullopt);
    tarjetas.push_back(pregunta);
    TaskCardData avance = conTitulo("Avance");
    avance.progress = 0.4;
    avance.location = ubicacion(TaskWorkflow::active, columnaRevision(), true);
    tarjetas.push_back(avance);
    // Blanks around the texts go: a break at a description's end or a title's start makes no
    // second line, and a description of blanks none at all.
    TaskCardData blancos = conTitulo("\n Blancos ");
    blancos.notes = QStringLiteral("Una sola línea\n");
    tarjetas.push_back(blancos);
    TaskCardData vacia = conTitulo("Nota en blanco");
    vacia.notes = QStringLiteral(" \n ");
    tarjetas.push_back(vacia);
    // Only texts clearly shorter or longer than their line: near the limit the estimate may
    // be one line off, and the column corrects it when it lays the card out.
    const auto lejos = [&](const QString& texto, const QFont& f, double ancho) {
        const double w = QFontMetricsF(f).horizontalAdvance(texto);
        return w < 0.8 * ancho || w > 1.25 * ancho;
    };
    for (double ancho : {200.0, 256.0, 400.0})
        for (bool chip : {false, true})
            for (const auto& t : tarjetas) {
                const double linea = ancho - 24 - (t.important ? fuentes.anchoImportante + 6 : 0);
                if (!lejos(t.title, fuentes.titulo, linea) || !lejos(t.notes, fuentes.notas, ancho - 24)) continue;
                EXPECT_DOUBLE_EQ(altoDeTarjeta(t, ancho, fuentes, chip), disponerTarjeta(t, ancho, fuentes, chip).alto)
                    << t.title.toStdString() << " a " << ancho;
            }
}

TEST(DescripcionDeTarjeta, LoQueOyeUnLectorDePantalla) {
    TaskCardData d = conTitulo("X");
    d.important = true;
    d.isQuestion = true;
    d.dueLabel = QStringLiteral("Hoy");
    d.people = {{QStringLiteral("Ana"), {}}};
    d.creator = TaskCardPerson{QStringLiteral("Beto"), {}};
    EXPECT_EQ(descripcionDeTarjeta(d), QStringLiteral("Importante. Pregunta. Hoy. Responsables: Ana. Creada por Beto"));
    d.location = ubicacion(TaskWorkflow::active, columnaRevision());
    EXPECT_EQ(
        descripcionDeTarjeta(d),
        QStringLiteral("Importante. Pregunta. Activa, columna Revisión. Hoy. Responsables: Ana. Creada por Beto"));
    EXPECT_EQ(descripcionDeTarjeta(conTitulo("Nada")), QString());
}

}  // namespace
}  // namespace tolvan
