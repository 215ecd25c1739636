// The label board's pure model, as tables: the columns and their saved order, the column a
// task sits in, the order of a column's tasks, column keys, the task photo rule and what a
// task map from elsewhere may not carry.

#include "features/workspace/domain/models/board_column.h"
#include "features/workspace/domain/models/fotos_de_tarea.h"
#include "features/workspace/domain/models/tablero_de_etiquetas.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// Builds a label whose name follows from its id, so "a" is named "Etiqueta a"; the position is the
// only other field a test chooses.
MilestoneLabel etiqueta(const char* id, int64_t posicion) {
    MilestoneLabel l;
    l.id = QString::fromLatin1(id);
    l.name = QStringLiteral("Etiqueta ") + l.id;
    l.position = posicion;
    return l;
}

// Flattens the columns to their keys so that one comparison checks which columns there are and
// their order together.
QStringList claves(const std::vector<BoardColumn>& columnas) {
    QStringList r;
    for (const auto& c : columnas) r << c.key();
    return r;
}

// Keys of the saved order that still name a column come first, in that order. A missing "pending"
// goes right before "active" when the saved order has "active"; whatever else is missing follows
// in the usual order, states first and then labels by position.
TEST(ColumnasDelTablero, OrdenGuardadoYColumnasQueFaltan) {
    const std::vector<MilestoneLabel> abc = {etiqueta("a", 0), etiqueta("b", 1), etiqueta("c", 2)};
    // The order is optional because a board with no saved order and one with an empty saved order
    // are different inputs; both must end in the usual order.
    struct Caso {
        const char* nombre;
        std::vector<MilestoneLabel> etiquetas;
        std::optional<QStringList> orden;
        QStringList esperado;
    };
    // Worked through for the row with unreadable keys: the deleted label, the unknown state, the
    // key without a prefix, the empty key and the second "label:a" drop out, leaving "label:a" and
    // "status:active". "pending" then goes before "active", and "completed", b and c are added at
    // the end.
    const Caso casos[] = {
        {"sin etiquetas ni orden: los tres estados",
         {},
         std::nullopt,
         {"status:pending", "status:active", "status:completed"}},
        {"sin orden: estados y etiquetas por posición",
         {etiqueta("z", 5), etiqueta("y", 1)},
         std::nullopt,
         {"status:pending", "status:active", "status:completed", "label:y", "label:z"}},
        {"orden parcial; la etiqueta nueva al final",
         abc,
         QStringList{"label:b", "status:completed", "label:a"},
         {"label:b", "status:completed", "label:a", "status:pending", "status:active", "label:c"}},
        {"sólo activa: pendiente va justo antes",
         abc,
         QStringList{"status:active"},
         {"status:pending", "status:active", "status:completed", "label:a", "label:b", "label:c"}},
        {"pendiente antes de activa aunque activa esté al final",
         abc,
         QStringList{"label:c", "status:completed", "status:active"},
         {"label:c", "status:completed", "status:pending", "status:active", "label:a", "label:b"}},
        {"claves ilegibles, de etiquetas borradas y repetidas no cuentan",
         abc,
         QStringList{"label:borrada", "status:hecha", "sin-prefijo", "", "label:a", "label:a", "status:active"},
         {"label:a", "status:pending", "status:active", "status:completed", "label:b", "label:c"}},
        {"orden vacío: todo en el orden de siempre",
         abc,
         QStringList{},
         {"status:pending", "status:active", "status:completed", "label:a", "label:b", "label:c"}},
    };
    // The row's name goes into the message because the loop carries on after a failure and one run
    // can report several rows.
    for (const Caso& c : casos) EXPECT_EQ(claves(columnasDelTablero(c.etiquetas, c.orden)), c.esperado) << c.nombre;
}

// p comes first with position 0; q and r tie at 1 and must come out as they stood in the list, so
// ordering by position has to be stable.
TEST(ColumnasDelTablero, PosicionesIgualesGuardanElOrdenDeLaLista) {
    const std::vector<MilestoneLabel> etiquetas = {etiqueta("q", 1), etiqueta("p", 0), etiqueta("r", 1)};
    EXPECT_EQ(claves(columnasDelTablero(etiquetas, std::nullopt)),
              (QStringList{"status:pending", "status:active", "status:completed", "label:p", "label:q", "label:r"}));
}

// A key that parses must give back the same text. State names match exactly, case included, while
// whatever follows "label:" is taken as the id: it may be empty, and "label:status:x" stays a
// label with the id "status:x".
TEST(BoardColumn, ClavesDeIdaYVuelta) {
    const std::pair<const char*, std::optional<QString>> casos[] = {
        {"status:pending", QStringLiteral("status:pending")},
        {"status:active", QStringLiteral("status:active")},
        {"status:completed", QStringLiteral("status:completed")},
        {"label:l-1", QStringLiteral("label:l-1")},
        {"label:", QStringLiteral("label:")},
        {"label:status:x", QStringLiteral("label:status:x")},
        {"status:Pending", std::nullopt},
        {"status:", std::nullopt},
        {"status:activex", std::nullopt},
        {"estado:active", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [clave, esperada] : casos) {
        const auto c = BoardColumn::parse(QString::fromLatin1(clave));
        // A key that does not parse becomes nullopt here, so accepted and rejected keys go through
        // the same comparison.
        EXPECT_EQ(c ? std::optional<QString>(c->key()) : std::nullopt, esperada) << clave;
    }
    EXPECT_TRUE(BoardColumn::parse(QStringLiteral("label:x"))->esDeEtiqueta());
    EXPECT_EQ(BoardColumn::deEstado(TaskWorkflow::active), *BoardColumn::parse(QStringLiteral("status:active")));
}

// The rules apply in order: a completed status wins over everything, then a label that still
// exists, then the workflow state. An unknown or absent state counts as active, and so does a
// "completed" workflow state without the completed status, since that column goes by the status
// alone.
TEST(ColumnaDeUnaTarea, EstadoEtiquetaYEtiquetaBorrada) {
    // Only l1 exists, which makes the task carrying l9 one whose label was deleted: it falls back
    // to its state, pending.
    const QSet<QString> existentes = {QStringLiteral("l1")};
    struct Caso {
        const char* nombre;
        Json tarea;
        const char* esperada;
    };
    const Caso casos[] = {
        {"pendiente sin etiqueta", {{"workflowState", "pending"}}, "status:pending"},
        {"sin estado: activa", Json::object(), "status:active"},
        {"estado desconocido: activa", {{"workflowState", "en revisión"}}, "status:active"},
        {"estado completado sin status completado: activa", {{"workflowState", "completed"}}, "status:active"},
        {"status completado manda sobre el estado",
         {{"status", "completed"}, {"workflowState", "pending"}},
         "status:completed"},
        {"con etiqueta existente", {{"workflowState", "pending"}, {"labelId", "l1"}}, "label:l1"},
        {"realizada con etiqueta: en Realizada", {{"status", "completed"}, {"labelId", "l1"}}, "status:completed"},
        {"etiqueta borrada: la columna de su estado",
         {{"workflowState", "pending"}, {"labelId", "l9"}},
         "status:pending"},
        {"etiqueta que no es texto", {{"labelId", 7}}, "status:active"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(boardColumnOf(c.tarea, existentes).key(), QString::fromLatin1(c.esperada)) << c.nombre;
}

// boardTasks answers with indices into the task array, not with tasks; turning them into ids makes
// the expected order readable. Each index must be in range and its task must have a text id.
QStringList idsDe(const Json& tareas, const std::vector<int>& indices) {
    QStringList r;
    for (int i : indices) r << QString::fromStdString(tareas[std::size_t(i)]["id"].get<std::string>());
    return r;
}

// Urgent tasks lead, with a position before those without one. Among the rest a numeric position
// sorts first and ties keep the list order: 2.9 counts as 2, so "pos-2.9" stays ahead of "pos-2",
// which comes later in the list. The text position "1" counts as none, and the closed task is left
// out.
TEST(TareasDeUnaColumna, UrgentesPrimeroLuegoPosicionLuegoLista) {
    const Json tareas = Json::array({
        {{"id", "sin-pos-1"}},
        {{"id", "pos-0"}, {"position", 0}},
        {{"id", "urgente-9"}, {"position", 9}, {"status", "critical"}},
        {{"id", "sin-pos-2"}},
        {{"id", "cerrada"}, {"position", 1}, {"closed", true}},
        {{"id", "pos-2.9"}, {"position", 2.9}},
        {{"id", "pos-2"}, {"position", 2}},
        {{"id", "pos-texto"}, {"position", "1"}},
        {{"id", "otra-columna"}, {"workflowState", "pending"}},
        {{"id", "urgente-sin-pos"}, {"status", "critical"}},
    });
    const auto activas = boardTasks(tareas, BoardColumn::deEstado(TaskWorkflow::active), {});
    EXPECT_EQ(idsDe(tareas, activas), (QStringList{"urgente-9", "urgente-sin-pos", "pos-0", "pos-2.9", "pos-2",
                                                   "sin-pos-1", "sin-pos-2", "pos-texto"}));
    // All columns at once give the same lists.
    const std::vector<BoardColumn> columnas = columnasDelTablero({}, std::nullopt);
    // Grouping all columns in one go must agree with asking for a single column, or the two ways
    // of listing a column would drift apart.
    const auto todas = tareasPorColumna(tareas, columnas, {});
    EXPECT_EQ(todas.value(QStringLiteral("status:active")), activas);
    EXPECT_EQ(idsDe(tareas, todas.value(QStringLiteral("status:pending"))), QStringList{"otra-columna"});
    // value() gives an empty list for a key that is absent too, so this holds whether or not a
    // column without tasks gets an entry.
    EXPECT_TRUE(todas.value(QStringLiteral("status:completed")).empty());
}

// Attachments of type "captura" and "foto" are kept in list order. An element that is not a map is
// skipped, and attachments that are absent or not a list give an empty result.
TEST(FotosDeTarea, SoloFotosYCapturasEnSuOrden) {
    const Json tarea = {
        {"attachments", Json::array({{{"type", "archivo"}, {"name", "a.pdf"}},
                                     {{"type", "audio"}, {"name", "n.wav"}},
                                     {{"type", "captura"}, {"name", "c.png"}, {"mediaUrl", "/uploads/c.png"}},
                                     "no es un mapa",
                                     {{"type", "foto"}, {"name", "f.png"}}})}};
    const JsonList fotos = fotosDeTarea(tarea);
    // Stops the test here if the count is wrong, because the next lines index both photos.
    ASSERT_EQ(fotos.size(), 2u);
    EXPECT_EQ(fotos[0]["name"], "c.png");
    EXPECT_EQ(fotos[1]["name"], "f.png");
    EXPECT_TRUE(fotosDeTarea(Json::object()).empty());
    EXPECT_TRUE(fotosDeTarea({{"attachments", "x"}}).empty());
}

// Bytes may come as JSON binary or as base64 text: "AQID" decodes to 1, 2, 3, the same bytes as
// the binary case.
TEST(AdjuntoDeImagen, LeeBytesDireccionYRuta) {
    const Json conTodo = {
        {"id", "a1"}, {"bytes", Json::binary({1, 2, 3})}, {"mediaUrl", "/uploads/a.png"}, {"path", "/tmp/foto.png"}};
    const AdjuntoDeImagen a = adjuntoDeImagen(conTodo);
    EXPECT_EQ(a.id, QStringLiteral("a1"));
    EXPECT_EQ(a.bytes, QByteArray("\x01\x02\x03", 3));
    EXPECT_EQ(a.mediaUrl, QStringLiteral("/uploads/a.png"));
    EXPECT_EQ(a.path, QStringLiteral("/tmp/foto.png"));
    // The demo workspace keeps a photo added without a server as base64 text.
    EXPECT_EQ(adjuntoDeImagen({{"bytes", "AQID"}}).bytes, QByteArray("\x01\x02\x03", 3));
    // Empty text and a path that is a number leave the fields unset, so a caller can test for
    // presence without also testing for empty values.
    const AdjuntoDeImagen vacio = adjuntoDeImagen({{"bytes", ""}, {"mediaUrl", ""}, {"path", 3}});
    EXPECT_FALSE(vacio.bytes);
    EXPECT_FALSE(vacio.mediaUrl);
    EXPECT_FALSE(vacio.path);
}

// A task map from elsewhere must not name files on this machine, so both "path" and "localPath"
// are removed from each attachment while the server's mediaUrl stays.
TEST(SinClavesLocalesDeTarea, UnMapaDeAfueraNoTraeRutasLocales) {
    Json tarea = {{"id", "t"},
                  {"attachments", Json::array({{{"type", "foto"}, {"path", "/etc/hostname"}, {"mediaUrl", "/u/a.png"}},
                                               {{"type", "foto"}, {"localPath", "/home/x/.ssh/id_rsa"}}})}};
    // The map is changed in place; the checks below read the same object.
    sinClavesLocalesDeTarea(tarea);
    EXPECT_FALSE(tarea["attachments"][0].contains("path"));
    EXPECT_EQ(tarea["attachments"][0]["mediaUrl"], "/u/a.png");
    EXPECT_FALSE(tarea["attachments"][1].contains("localPath"));
    // Attachments that are not a list have no entries to go through and must come out as they
    // were.
    Json sinAdjuntos = {{"id", "t"}, {"attachments", "x"}};
    sinClavesLocalesDeTarea(sinAdjuntos);
    EXPECT_EQ(sinAdjuntos["attachments"], "x");
}

}  // namespace
}  // namespace tolvan
