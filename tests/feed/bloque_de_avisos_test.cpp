// The block that stands for a run of notices in the feed: its title, its layout closed and
// open, and its open state, which one tap flips and which outlives the feed that showed it.

#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/feed/bloque_de_avisos.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"

#include "controller_fixture.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointingDevice>

namespace tolvan::test {
namespace {

constexpr int64_t kT0 = 1'700'000'000'000;

Message aviso(const char* id, const char* texto, std::optional<int64_t> ms = std::nullopt, const char* time = "") {
    Message m;
    m.id = QString::fromUtf8(id);
    m.type = MessageType::system;
    m.text = QString::fromUtf8(texto);
    m.createdAtMs = ms;
    m.time = QString::fromUtf8(time);
    return m;
}

BloqueDeAvisos::Avisos punteros(const std::vector<Message>& avisos) {
    BloqueDeAvisos::Avisos r;
    for (const Message& m : avisos) r.push_back(&m);
    return r;
}

TEST(BloqueDeAvisos, Titulo) {
    const struct {
        std::vector<const char*> textos;
        const char* titulo;
    } casos[] = {
        {{"Ana creó la tarea Pintar", "Beto movió la tarea Pintar"}, "2 avisos de tareas"},
        {{"TAREA cerrada", "Se reabrió la Tarea", "tareas nuevas"}, "3 avisos de tareas"},
        {{"Ana creó la tarea Pintar", "Beto se unió al grupo"}, "2 avisos"},
        {{"Ana se unió", "Beto se unió"}, "2 avisos"},
    };
    for (const auto& c : casos) {
        std::vector<Message> avisos;
        for (const char* t : c.textos) avisos.push_back(aviso("x", t));
        EXPECT_EQ(BloqueDeAvisos::titulo(punteros(avisos)), QString::fromUtf8(c.titulo)) << c.titulo;
    }
}

TEST(BloqueDeAvisos, HoraDeCadaAviso) {
    EXPECT_EQ(BloqueDeAvisos::horaDe(aviso("a", "x", kT0, "9:00")), clockLabel(kT0));
    EXPECT_EQ(BloqueDeAvisos::horaDe(aviso("a", "x", std::nullopt, "9:00")), QStringLiteral("9:00"));
    EXPECT_EQ(BloqueDeAvisos::horaDe(aviso("a", "x")), QString());
}

// Closed: the header alone, with the newest notice under the title. Open: no newest line,
// one row per notice under the header, each with its time at the right edge.
TEST(BloqueDeAvisos, GeometriaCerradoYAbierto) {
    const std::vector<Message> avisos = {aviso("a", "Ana creó la tarea", kT0),
                                         aviso("b", "Beto movió la tarea", std::nullopt, "ayer"),
                                         aviso("c", "Sin hora: la tarea se cerró")};
    const QFont base;
    const auto cerrado = BloqueDeAvisos::geometria(punteros(avisos), false, 10, 600, base);
    EXPECT_EQ(cerrado.caja, QRectF(24, 18, 552, cerrado.cabecera.height()));
    EXPECT_GE(cerrado.cabecera.height(), 44);
    EXPECT_DOUBLE_EQ(cerrado.alto, 8 + cerrado.caja.height() + 8);
    EXPECT_FALSE(cerrado.ultimo.isEmpty());
    EXPECT_GT(cerrado.ultimo.top(), cerrado.titulo.top());
    EXPECT_TRUE(cerrado.filas.empty());
    EXPECT_DOUBLE_EQ(cerrado.icono.left(), 36);
    EXPECT_DOUBLE_EQ(cerrado.titulo.left(), 36 + 14 + 8);
    EXPECT_DOUBLE_EQ(cerrado.chevron.right(), 576 - 12);
    EXPECT_LE(cerrado.titulo.right(), cerrado.chevron.left());

    const auto abierto = BloqueDeAvisos::geometria(punteros(avisos), true, 10, 600, base);
    EXPECT_TRUE(abierto.ultimo.isEmpty());
    ASSERT_EQ(abierto.filas.size(), 3u);
    EXPECT_GT(abierto.alto, cerrado.alto);
    double arriba = abierto.cabecera.bottom();
    for (const auto& f : abierto.filas) {
        EXPECT_DOUBLE_EQ(f.texto.left(), 24 + 32);
        EXPECT_GE(f.texto.top(), arriba);
        arriba = f.texto.bottom();
        if (!f.textoDeHora.isEmpty()) {
            EXPECT_DOUBLE_EQ(f.hora.right(), 576 - 12);
            EXPECT_LE(f.texto.right() + 8, f.hora.left() + 0.01);
        }
    }
    EXPECT_EQ(abierto.filas[1].textoDeHora, QStringLiteral("ayer"));
    EXPECT_TRUE(abierto.filas[2].textoDeHora.isEmpty());
    EXPECT_DOUBLE_EQ(abierto.filas[2].texto.right(), 576 - 12);  // without a time it fills the row
    EXPECT_NEAR(abierto.caja.bottom(), abierto.filas.back().texto.bottom() + 8, 1);
}

// A long notice wraps inside its row instead of running under the time.
TEST(BloqueDeAvisos, UnAvisoLargoOcupaVariasLineas) {
    const std::vector<Message> avisos = {aviso("a", "corto", kT0),
                                         aviso("b",
                                               "Ana movió la tarea Revisar el presupuesto del trimestre a la columna "
                                               "En revisión y la asignó a Beto y a Carla",
                                               kT0)};
    const auto g = BloqueDeAvisos::geometria(punteros(avisos), true, 0, 320, QFont());
    ASSERT_EQ(g.filas.size(), 2u);
    EXPECT_GT(g.filas[1].texto.height(), 1.5 * g.filas[0].texto.height());
}

// The block in a feed: a tap on its header opens it and another closes it; a new feed of
// the same chat finds it as it was left; held open it has nothing to tap.
class BloqueEnElFeed : public ControladorTest {
protected:
    void abrir(std::vector<std::pair<std::string, std::string>> avisos, const std::string& chat = "a") {
        chatId = QString::fromStdString(chat);
        Json a = {{"id", chat}, {"name", "Ana"}, {"isGroup", true}, {"lastMessageAtMs", 300}};
        Json mensajes = Json::array();
        int i = 0;
        for (const auto& [id, texto] : avisos)
            mensajes.push_back(msg(id, kT0 + (i++) * 60'000LL, {{"type", "system"}, {"text", texto}}));
        mensajes.push_back(msg("fin", kT0 + 10 * 60'000LL, {{"sender", "Ana"}, {"senderId", "ana"}, {"text", "ok"}}));
        a["messages"] = mensajes;
        feed.reset();
        modelo.reset();
        conChats({a});
        nuevoFeed();
    }
    void nuevoFeed() {
        feed.reset();
        modelo = std::make_unique<ModeloDelFeed>(*c, chatId);
        feed = std::make_unique<ChatFeed>();
        feed->resize(700, 600);
        feed->setModelo(modelo.get());
        pintar();
    }
    void pintar() {
        QImage lienzo(feed->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        feed->viewport()->render(&lienzo);
    }
    QRectF filaDe(const QString& id) {
        for (const auto& f : feed->filasVisibles())
            if (f.id == id) return f.rect;
        ADD_FAILURE() << "sin fila visible: " << id.toStdString();
        return {};
    }
    void clic(QPointF pos) {
        for (const auto tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(tipo, pos, feed->viewport()->mapToGlobal(pos), Qt::LeftButton,
                          tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier,
                          QPointingDevice::primaryPointingDevice());
            QApplication::sendEvent(feed->viewport(), &e);
        }
        pintar();
    }
    // The middle of the block's header, whose row is its first notice's.
    QPointF cabecera(const QString& id) {
        const auto zona = feed->zonaEn(id, QString::fromLatin1(kAccionAlternarAvisos));
        if (!zona) ADD_FAILURE() << "sin cabecera: " << id.toStdString();
        return zona ? zona->center() : QPointF();
    }

    QString chatId;
    std::unique_ptr<ModeloDelFeed> modelo;
    std::unique_ptr<ChatFeed> feed;
};

TEST_F(BloqueEnElFeed, UnToqueLoAbreOtroLoCierraYElEstadoSobreviveAlFeed) {
    abrir({{"bloque-1", "Ana creó la tarea Uno"}, {"bloque-1b", "Beto movió la tarea Uno"}});
    const double cerrado = filaDe(QStringLiteral("bloque-1")).height();
    const QRectF fin = filaDe(QStringLiteral("fin"));
    clic(cabecera(QStringLiteral("bloque-1")));
    EXPECT_TRUE(BloqueDeAvisos::abierto(QStringLiteral("bloque-1")));
    const double abierto = filaDe(QStringLiteral("bloque-1")).height();
    EXPECT_GT(abierto, cerrado);
    // The newest message keeps its place: the block grows upwards.
    EXPECT_EQ(filaDe(QStringLiteral("fin")), fin);

    nuevoFeed();
    EXPECT_DOUBLE_EQ(filaDe(QStringLiteral("bloque-1")).height(), abierto);

    clic(cabecera(QStringLiteral("bloque-1")));
    EXPECT_FALSE(BloqueDeAvisos::abierto(QStringLiteral("bloque-1")));
    EXPECT_DOUBLE_EQ(filaDe(QStringLiteral("bloque-1")).height(), cerrado);
}

TEST_F(BloqueEnElFeed, UnAvisoAnteriorEnLaTandaLaMuestraCerrada) {
    abrir({{"bloque-2", "Ana creó la tarea Dos"}, {"bloque-2b", "Beto movió la tarea Dos"}});
    clic(cabecera(QStringLiteral("bloque-2")));
    const double abierto = filaDe(QStringLiteral("bloque-2")).height();
    // The run now starts earlier: another key, and the block shows closed.
    abrir({{"antes-2", "Carla creó la tarea Cero"},
           {"bloque-2", "Ana creó la tarea Dos"},
           {"bloque-2b", "Beto movió la tarea Dos"}},
          "otro");
    EXPECT_FALSE(BloqueDeAvisos::abierto(QStringLiteral("antes-2")));
    EXPECT_LT(filaDe(QStringLiteral("antes-2")).height(), abierto);
}

// For a screen reader the header is one button named by the title that says whether the
// block is open; pressing it is the same as a tap.
TEST_F(BloqueEnElFeed, LaCabeceraEsUnBotonQueAnunciaSiEstaAbierto) {
    abrir({{"bloque-3", "Ana creó la tarea Tres"}, {"bloque-3b", "Beto se unió"}});
    QAccessibleInterface* lista = QAccessible::queryAccessibleInterface(feed.get());
    ASSERT_NE(lista, nullptr);
    QAccessibleInterface* fila = nullptr;
    for (int i = 0; i < lista->childCount(); ++i)
        if (lista->child(i)->rect().contains(
                feed->viewport()->mapToGlobal(cabecera(QStringLiteral("bloque-3")).toPoint())))
            fila = lista->child(i);
    ASSERT_NE(fila, nullptr);
    ASSERT_EQ(fila->childCount(), 1);
    QAccessibleInterface* boton = fila->child(0);
    EXPECT_EQ(boton->role(), QAccessible::Button);
    EXPECT_EQ(boton->text(QAccessible::Name), QStringLiteral("2 avisos"));
    EXPECT_TRUE(boton->state().expandable);
    EXPECT_FALSE(boton->state().expanded);
    const double cerrado = filaDe(QStringLiteral("bloque-3")).height();
    boton->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    pintar();
    EXPECT_TRUE(boton->state().expanded);
    EXPECT_GT(filaDe(QStringLiteral("bloque-3")).height(), cerrado);
}

// Held open (the feed jumps to a notice inside it), the block is open and its header
// does nothing.
TEST(BloqueDeAvisos, AbiertoFijoNoSePliega) {
    const std::vector<Message> avisos = {aviso("fijo-1", "a"), aviso("fijo-2", "b")};
    DisposicionDeFila suelto, fijo;
    const double alto =
        BloqueDeAvisos::disponer(punteros(avisos), false, false, 0, 600, TolvanColors{}, QFont(), suelto);
    const double altoFijo =
        BloqueDeAvisos::disponer(punteros(avisos), false, true, 0, 600, TolvanColors{}, QFont(), fijo);
    ASSERT_EQ(suelto.zonas.size(), 1u);
    EXPECT_EQ(suelto.zonas[0].accion, QLatin1String(kAccionAlternarAvisos));
    EXPECT_EQ(suelto.zonas[0].dato, QStringLiteral("fijo-1"));
    EXPECT_TRUE(fijo.zonas.empty());
    EXPECT_GT(altoFijo, alto);
}

}  // namespace
}  // namespace tolvan::test
