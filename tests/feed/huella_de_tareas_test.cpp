// The trail of tasks made from a message, under its bubble in the feed's row: the room it
// takes in the row, where its lines stand for my messages and for others, the colour of each
// line, a tap and a screen reader's press on a line.

#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/feed/chat_message_bubble.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"

#include "controller_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

namespace tolvan::test {
namespace {

// One fixed time for the messages here, so that rows compared with each other differ in their
// tasks and not in their time.
constexpr int64_t kCuandoHuella = 1'700'000'000'000;

// Without a colour the key is left out altogether, which is the case where the line's square must
// fall back to the theme.
Json tareaCreada(const std::string& id, const std::string& titulo, std::optional<std::string> color = std::nullopt) {
    Json t = {
        {"id", id}, {"titulo", titulo}, {"chatId", "infra"}, {"equipoNombre", "Infra"}, {"workflowState", "pending"}};
    if (color) t["equipoColor"] = *color;
    return t;
}

// An empty list leaves the key out, so the default argument gives the plain row that the others
// are measured against.
Json mensajeConTareas(bool mio, Json tareas = Json::array()) {
    Json m = {{"id", "m"},
              {"text", "Hay que rotar los certificados"},
              {"sender", mio ? "Yo" : "Ana"},
              {"isMe", mio},
              {"createdAtMs", kCuandoHuella}};
    if (!tareas.empty()) m["tareasCreadas"] = std::move(tareas);
    return m;
}

// Takes a lone message through the plan and then the layout, as both are needed: the layout asks
// for the row's decisions as well as the message. Nothing is painted here; the result holds the
// zones and the paint steps.
std::shared_ptr<const DisposicionDeFila> filaConTareas(const Json& m, double ancho = 800,
                                                       const TolvanColors& colores = TolvanColors::light()) {
    const std::vector<MensajeDelFeed> ms{{std::make_shared<const Message>(Message::fromMap(m)), false}};
    const auto plan = ReglasDelFeed::planear(ms, std::nullopt, std::nullopt, QTimeZone::utc());
    ContextoDeFila ctx;
    ctx.colores = colores;
    // A size in pixels keeps the measured heights from depending on the screen's resolution, as a
    // size in points would.
    ctx.base.setPixelSize(14);
    return PintorDeFila::disponer(ms, 0, plan[0], ancho, ctx);
}

// Keeps the order of the zones, so index 0 is the first task of the list; the tests rely on that
// when they compare a line with the one above it.
std::vector<ZonaDeToque> lineasDeHuella(const DisposicionDeFila& d) {
    std::vector<ZonaDeToque> r;
    for (const auto& z : d.zonas)
        if (z.accion == QLatin1String(kAccionAbrirTareaCreada)) r.push_back(z);
    return r;
}

// Lays out each message with and without its tasks and compares the two rows, so the checks don't
// depend on the bubble's own height.
TEST(HuellaDeTareas, CadaTareaEsUnaLineaBajoLaBurbujaDelLadoDelAutor) {
    const struct {
        bool mio;
        int tareas;
    } casos[] = {{true, 0}, {false, 0}, {true, 1}, {false, 1}, {true, 2}, {false, 2}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << "mio=" << caso.mio << " tareas=" << caso.tareas);
        Json lista = Json::array();
        // The second line is longer: the lines start together, so they differ at the end.
        for (int i = 0; i < caso.tareas; ++i)
            lista.push_back(tareaCreada("t" + std::to_string(i), "Rotar", i == 0 ? "#00897B" : "#3F51B5"));
        // A due date on the second task makes its line wider than the first, although both share
        // the title "Rotar".
        if (caso.tareas == 2) lista[1]["vence"] = "Vence 24/12";
        const auto sin = filaConTareas(mensajeConTareas(caso.mio));
        const auto con = filaConTareas(mensajeConTareas(caso.mio, lista));
        const auto zonas = lineasDeHuella(*con);
        // The count has to stop the test here, because the checks that follow index the zones.
        ASSERT_EQ(zonas.size(), static_cast<size_t>(caso.tareas));
        // The bubble does not move; the row grows by each line and the 4 px above it.
        EXPECT_EQ(con->burbuja, sin->burbuja);
        // The sum starts from the row without tasks and adds 4 and the line's height per task; two
        // lines of height h should give that row plus 8 + 2h, rounded up.
        double esperado = sin->alto;
        // Moves down with the loop: the first line is measured from the bubble's bottom, the
        // second from the bottom of the first.
        double arriba = con->burbuja.bottom();
        for (size_t i = 0; i < zonas.size(); ++i) {
            const QRectF& r = zonas[i].rect;
            EXPECT_EQ(zonas[i].dato, QStringLiteral("t%1").arg(i));
            EXPECT_DOUBLE_EQ(r.top(), arriba + 4);
            EXPECT_GT(r.height(), 12);
            EXPECT_DOUBLE_EQ(r.left(), zonas[0].rect.left());
            arriba = r.bottom();
            esperado += 4 + r.height();
        }
        EXPECT_DOUBLE_EQ(con->alto, std::ceil(esperado));
        // Without tasks there is no first zone to compare with the bubble's edge.
        if (zonas.empty()) continue;
        // The block stands against the bubble's edge on the author's side.
        double derecha = 0;
        // For my messages it is the widest line that touches the bubble's right edge. The lines
        // share their left edge, so a shorter one ends before it.
        for (const auto& z : zonas) derecha = std::max(derecha, z.rect.right());
        if (caso.mio)
            EXPECT_DOUBLE_EQ(derecha, con->burbuja.right());
        else
            EXPECT_DOUBLE_EQ(zonas[0].rect.left(), con->burbuja.left());
        if (caso.tareas == 2) EXPECT_GT(zonas[1].rect.width(), zonas[0].rect.width());
    }
}

// The short line gives the height of one line; the long one must match it, which shows that the
// text is cut and not wrapped.
TEST(HuellaDeTareas, UnaLineaLargaSeCortaAlAnchoDeLaColumna) {
    const auto corta = filaConTareas(mensajeConTareas(false, Json::array({tareaCreada("t", "x")})), 420);
    Json larga = tareaCreada("t", "x");
    // A name of 300 letters with no space, far wider than the column at this row width.
    larga["equipoNombre"] = std::string(300, 'a');
    const auto d = filaConTareas(mensajeConTareas(false, Json::array({larga})), 420);
    const auto zonas = lineasDeHuella(*d);
    ASSERT_EQ(zonas.size(), 1u);
    // The column's limit is worked out from the row's 420 less 40. By the 0.75 share used for
    // narrow rows that is 285.
    EXPECT_LE(zonas[0].rect.width(), ChatMessageBubble::anchoMaximo(420 - 40, 1280, false));
    // Still one line high.
    EXPECT_DOUBLE_EQ(zonas[0].rect.height(), lineasDeHuella(*corta)[0].rect.height());
}

// The colour at the middle of the line's team square, painted on a surface-coloured canvas.
QColor colorDelCuadrado(const Json& t, const TolvanColors& colores) {
    const auto d = filaConTareas(mensajeConTareas(false, Json::array({t})), 800, colores);
    const auto zonas = lineasDeHuella(*d);
    // The caller gets an invalid colour when there is not exactly one line, instead of an index
    // out of range.
    if (zonas.size() != 1) return {};
    // The extra row covers the fraction that the cast to int would drop from the height.
    QImage lienzo(800, static_cast<int>(d->alto) + 1, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it needs a background before anything is painted
    // over it.
    lienzo.fill(colores.superficie);
    QPainter p(&lienzo);
    // The steps run in their stored order, since later ones paint over earlier ones. The painter
    // is then ended before the pixels are read.
    for (const auto& paso : d->pasos) paso(p);
    p.end();
    // 10 px in from the line's left edge, 10 px wide, centred in its height.
    return lienzo.pixelColor(
        QPoint(static_cast<int>(zonas[0].rect.left() + 15), static_cast<int>(zonas[0].rect.center().y())));
}

// Spaces around a valid colour are dropped, so " #E53935 " still counts. A word that is no colour
// name and a hash with five digits can't be read as colours, and they end like a missing one.
TEST(HuellaDeTareas, ElCuadradoTomaElColorDelEquipoOElTextoSecundario) {
    const struct {
        std::optional<std::string> color;
        bool delEquipo;
    } casos[] = {{"#00897B", true}, {" #E53935 ", true}, {std::nullopt, false}, {"verde", false}, {"#12345", false}};
    // Both themes are tried because the fallback belongs to the theme, while a team's own colour
    // must come out the same in both.
    for (const TolvanColors* tema : {&TolvanColors::light(), &TolvanColors::dark()}) {
        for (const auto& caso : casos) {
            SCOPED_TRACE(caso.color.value_or("(sin color)"));
            const QColor visto = colorDelCuadrado(tareaCreada("t", "Rotar", caso.color), *tema);
            // The colour is dereferenced only for the cases marked as the team's, which have one.
            const QColor esperado =
                caso.delEquipo ? QColor(QString::fromStdString(*caso.color).trimmed()) : tema->textoSecundario;
            EXPECT_NEAR(visto.red(), esperado.red(), 2);
            EXPECT_NEAR(visto.green(), esperado.green(), 2);
            EXPECT_NEAR(visto.blue(), esperado.blue(), 2);
        }
    }
}

// A task that can't be read costs the trail but not the message: the row is still laid out, with
// the height it has without tasks.
TEST(HuellaDeTareas, UnaListaIlegibleNoQuitaElMensaje) {
    Json m = mensajeConTareas(false, Json::array({tareaCreada("t", "Rotar")}));
    // Puts a number where the state of the column goes, in a task that is otherwise complete.
    m["tareasCreadas"][0]["columna"] = Json{{"estado", 1}};
    const auto d = filaConTareas(m);
    EXPECT_TRUE(lineasDeHuella(*d).empty());
    EXPECT_DOUBLE_EQ(d->alto, filaConTareas(mensajeConTareas(false))->alto);
}

// Sets up a chat with one message and two tasks, shown by a real feed that is painted off screen,
// so the tests work on laid out rows without a visible window.
class HuellaEnElFeed : public ControladorTest {
protected:
    void SetUp() override {
        // The base goes first, since the steps below build on what it prepares.
        ControladorTest::SetUp();
        Json a = {{"id", "a"}, {"name", "Ana"}, {"isGroup", false}, {"lastMessageAtMs", 300}};
        Json m = msg("m", kCuandoHuella, {{"sender", "Ana"}, {"text", "Hay que rotar los certificados"}});
        m["tareasCreadas"] =
            Json::array({tareaCreada("t1", "Rotar certificados", "#00897B"), tareaCreada("t2", "Avisar")});
        a["messages"] = Json::array({m});
        // The chat has to be loaded before the model is built for its id.
        conChats({a});
        modelo = std::make_unique<ModeloDelFeed>(*c, QStringLiteral("a"));
        feed = std::make_unique<ChatFeed>();
        feed->setReloj(clock);
        feed->resize(800, 600);
        feed->setModelo(modelo.get());
        QImage lienzo(feed->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        // Paints the feed once before a test asks for zones or sends events, as no window is shown
        // to cause a paint.
        feed->viewport()->render(&lienzo);
    }
    // Declared before the feed on purpose of lifetime: members are destroyed in reverse order, so
    // the feed, which holds a plain pointer to the model, goes first.
    std::unique_ptr<ModeloDelFeed> modelo;
    std::unique_ptr<ChatFeed> feed;
};

// The second task is the one pressed, so an answer that took the first line regardless would fail.
// Mouse and screen reader must end in the same signal.
TEST_F(HuellaEnElFeed, UnToqueOUnLectorEnUnaLineaPidenAbrirEsaTarea) {
    const QString accion = QString::fromLatin1(kAccionAbrirTareaCreada);
    const auto segunda = feed->zonaEn(QStringLiteral("m"), accion, QStringLiteral("t2"));
    ASSERT_TRUE(segunda);
    // The spy must be connected before the event, because sendEvent delivers it at once and the
    // signal comes out during that call.
    QSignalSpy toques(feed.get(), &ChatFeed::toqueEnContenido);
    const QPointF pos = segunda->center();
    // The position is in the viewport's coordinates, and the event goes to the viewport, not to
    // the feed. A press without a release is enough for the signal.
    QMouseEvent presion(QEvent::MouseButtonPress, pos, feed->viewport()->mapToGlobal(pos), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(feed->viewport(), &presion);
    ASSERT_EQ(toques.count(), 1);
    // The signal carries the message's id, the action and the task's id, in that order.
    EXPECT_EQ(toques.at(0).at(0).toString(), QStringLiteral("m"));
    EXPECT_EQ(toques.at(0).at(1).toString(), accion);
    EXPECT_EQ(toques.at(0).at(2).toString(), QStringLiteral("t2"));

    // The row's children: one button per line, named by the line and the task's title.
    QAccessibleInterface* lista = QAccessible::queryAccessibleInterface(feed.get());
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->childCount(), 1);
    QAccessibleInterface* fila = lista->child(0);
    // The two children are the two task lines, so index 1 is the task "Avisar".
    ASSERT_EQ(fila->childCount(), 2);
    QAccessibleInterface* boton = fila->child(1);
    ASSERT_NE(boton, nullptr);
    EXPECT_EQ(boton->role(), QAccessible::Button);
    EXPECT_EQ(boton->text(QAccessible::Name), QStringLiteral("Tarea para Infra · Pendiente: Avisar"));
    EXPECT_EQ(fila->indexOfChild(boton), 1);
    // The accessible rectangle is in screen coordinates, so the zone's centre is mapped before
    // they are compared.
    EXPECT_EQ(boton->rect().center(), feed->viewport()->mapToGlobal(segunda->toRect().center()));
    // Drops the mouse's signal, so that the count of 1 below belongs to the screen reader's press
    // alone.
    toques.clear();
    boton->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(toques.count(), 1);
    EXPECT_EQ(toques.at(0).at(2).toString(), QStringLiteral("t2"));
}

}  // namespace
}  // namespace tolvan::test
