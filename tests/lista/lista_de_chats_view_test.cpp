// The virtual chat list over a controller fed by live frames: a burst of typing frames
// repaints only the typing chat's row, the rows answer taps, the chevron, right clicks and
// the keyboard (Enter, arrows, Shift+F10), and the task badge's hit zone.

#include "controller_fixture.h"
#include "support/hilos_del_conjunto.h"

#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"
#include "features/workspace/presentation/widgets/lista/hover_chat_list_item.h"
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace tolvan::test {
namespace {

// Records the regions the list's viewport paints.
class Pinturas : public QObject {
public:
    explicit Pinturas(QWidget* w) { w->installEventFilter(this); }
    std::vector<QRegion> regiones;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) regiones.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }
};

class ListaViva : public ControladorTest {
protected:
    void SetUp() override {
        JsonList chats;
        for (int i = 0; i < 30; ++i) {
            chats.push_back(Json{{"id", "c" + std::to_string(i)},
                                 {"name", "Chat " + std::to_string(i)},
                                 {"isGroup", i % 3 == 0},
                                 {"peerUserId", i % 3 == 0 ? Json() : Json("u" + std::to_string(i))},
                                 {"lastMessage", "hola"},
                                 {"lastMessageAtMs", 1'700'000'000'000LL - i * 1000}});
        }
        conChats(chats);
        modelo = std::make_unique<ModeloDeListaDeChats>(*c);
        vista = std::make_unique<ListaDeChatsView>(*modelo);
        vista->resize(380, 600);
        vista->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(vista.get()));
        QCoreApplication::processEvents();
    }
    QModelIndex fila(const char* id) { return modelo->index(modelo->filaDe(QString::fromLatin1(id))); }
    QPoint centroDe(const char* id) { return vista->visualRect(fila(id)).center(); }

    std::unique_ptr<ModeloDeListaDeChats> modelo;
    std::unique_ptr<ListaDeChatsView> vista;
};

TEST_F(ListaViva, UnaRafagaDeEscrituraRepintaSoloSuFila) {
    Pinturas pinturas(vista->viewport());
    QSignalSpy cambiosDeFilas(modelo.get(), &ModeloDeFilasConId::filasCambiadas);
    const QRect filaQueEscribe = vista->visualRect(fila("c4"));
    ASSERT_TRUE(filaQueEscribe.top() >= 0 && filaQueEscribe.bottom() < vista->viewport()->height());
    for (int i = 0; i < 100; ++i) frame({{"type", "typing"}, {"chatId", "c4"}, {"payload", {{"name", "Ana"}}}});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_FALSE(pinturas.regiones.empty());
    QRegion pintado;
    for (const auto& r : pinturas.regiones) pintado += r;
    // Only the typing row was painted again, and the list was not rebuilt.
    EXPECT_TRUE(filaQueEscribe.contains(pintado.boundingRect())) << pintado.boundingRect().y();
    EXPECT_EQ(cambiosDeFilas.count(), 0);
    const auto chat = modelo->chatEn(modelo->filaDe(QStringLiteral("c4")));
    ASSERT_TRUE(chat);
    EXPECT_EQ(vista->extrasDe(*chat).typingLabel, QStringLiteral("Ana"));
    // The label goes when the typing ends.
    clock.advance(6000);
    EXPECT_EQ(vista->extrasDe(*chat).typingLabel, std::nullopt);
}

// A flood of new messages into the chat at the top changes its row once per loop turn: only
// that row is painted again, not the whole list laid out and painted.
TEST_F(ListaViva, UnaRafagaDeMensajesRepintaSoloLaFilaDeSuChat) {
    Pinturas pinturas(vista->viewport());
    const QRect filaDelChat = vista->visualRect(fila("c0"));
    ASSERT_EQ(modelo->filaDe(QStringLiteral("c0")), 0);
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 50; ++k) {
            const int n = i * 50 + k;
            frame(nuevo("c0", {{"id", "m" + std::to_string(n)},
                               {"sender", "Ana"},
                               {"text", "Mensaje " + std::to_string(n)},
                               {"createdAtMs", 1'700'000'100'000LL + n}}));
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(modelo->filaDe(QStringLiteral("c0")), 0);
    EXPECT_EQ(modelo->chatEn(0)->lastMessage, QStringLiteral("Mensaje 149"));
    ASSERT_FALSE(pinturas.regiones.empty());
    QRegion pintado;
    for (const auto& r : pinturas.regiones) pintado += r;
    EXPECT_TRUE(filaDelChat.contains(pintado.boundingRect()))
        << pintado.boundingRect().y() << " " << pintado.boundingRect().height();
}

TEST_F(ListaViva, UnaRafagaDePresenciaRepintaSoloLaFilaDeEsaPersona) {
    struct Caso {
        const char* persona;
        const char* fila;  // the row that may be painted; none: nothing at all
    };
    const Caso casos[] = {{"u4", "c4"}, {"u999", nullptr}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.persona);
        QCoreApplication::processEvents();
        Pinturas pinturas(vista->viewport());
        QSignalSpy cambiosDeFilas(modelo.get(), &ModeloDeFilasConId::filasCambiadas);
        // Each frame flips the person's state, so each one is a change that is signalled.
        for (int i = 0; i < 100; ++i)
            frame({{"type", "presence"}, {"payload", {{"userId", k.persona}, {"online", i % 2 == 0}}}});
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QRegion pintado;
        for (const auto& r : pinturas.regiones) pintado += r;
        EXPECT_EQ(cambiosDeFilas.count(), 0);
        if (!k.fila) {
            EXPECT_TRUE(pintado.isEmpty()) << pintado.boundingRect().y();
            continue;
        }
        const QRect filaDeLaPersona = vista->visualRect(fila(k.fila));
        ASSERT_FALSE(pintado.isEmpty());
        EXPECT_TRUE(filaDeLaPersona.contains(pintado.boundingRect())) << pintado.boundingRect().y();
    }
}

TEST_F(ListaViva, UnChatNuevoConSuPersonaTambienSeRepintaPorPresencia) {
    auto presencia = [&](bool enLinea) {
        frame({{"type", "presence"}, {"payload", {{"userId", "u77"}, {"online", enLinea}}}});
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    presencia(true);  // nobody's chat yet: who each chat is with is read now
    frame({{"type", "chat.updated"},
           {"chatId", "c77"},
           {"payload",
            {{"id", "c77"}, {"name", "Nuevo"}, {"peerUserId", "u77"}, {"lastMessageAtMs", 1'800'000'000'000LL}}}});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(modelo->filaDe(QStringLiteral("c77")), 0);
    // The new row's own layout and paint are done before counting.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    vista->viewport()->repaint();
    Pinturas pinturas(vista->viewport());
    presencia(false);
    QRegion pintado;
    for (const auto& r : pinturas.regiones) pintado += r;
    ASSERT_FALSE(pintado.isEmpty());
    EXPECT_TRUE(vista->visualRect(fila("c77")).contains(pintado.boundingRect())) << pintado.boundingRect().y();
}

TEST_F(ListaViva, ToqueMenuYTeclado) {
    QSignalSpy elegidos(vista.get(), &ListaDeChatsView::chatElegido);
    QSignalSpy menus(vista.get(), &ListaDeChatsView::menuPedido);
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, centroDe("c2"));
    ASSERT_EQ(elegidos.count(), 1);
    EXPECT_EQ(elegidos.takeFirst().at(0).toString(), QStringLiteral("c2"));

    QTest::mouseClick(vista->viewport(), Qt::RightButton, {}, centroDe("c5"));
    ASSERT_EQ(menus.count(), 1);
    EXPECT_EQ(menus.takeFirst().at(0).toString(), QStringLiteral("c5"));
    EXPECT_EQ(elegidos.count(), 0);

    // A press on the hover chevron asks for the menu and does not open the chat.
    const QRect r = vista->visualRect(fila("c1"));
    const QPoint chevron = geometriaDeFila(r.width()).chevron.translated(r.topLeft()).center();
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, chevron);
    ASSERT_EQ(menus.count(), 1);
    EXPECT_EQ(menus.takeFirst().at(0).toString(), QStringLiteral("c1"));
    EXPECT_EQ(elegidos.count(), 0);

    // Keyboard: ArrowDown moves on, Enter opens, Shift+F10 opens the menu near the right edge.
    vista->setFocus();
    vista->setCurrentIndex(fila("c2"));
    QTest::keyClick(vista.get(), Qt::Key_Down);
    QTest::keyClick(vista.get(), Qt::Key_Return);
    ASSERT_EQ(elegidos.count(), 1);
    EXPECT_EQ(elegidos.takeFirst().at(0).toString(), QStringLiteral("c3"));
    QTest::keyClick(vista.get(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(menus.count(), 1);
    const QList<QVariant> menu = menus.takeFirst();
    EXPECT_EQ(menu.at(0).toString(), QStringLiteral("c3"));
    const QRect f3 = vista->visualRect(fila("c3"));
    EXPECT_EQ(menu.at(1).toPoint(),
              vista->viewport()->mapToGlobal(QPoint(f3.right() + 1 - 24, f3.top() + f3.height() / 2)));
    QTest::keyClick(vista.get(), Qt::Key_Menu);
    EXPECT_EQ(menus.count(), 1);
}

TEST(IndicadorDeTareas, LaZonaDeToqueCreceHasta44) {
    struct Caso {
        QRect insignia;
        QSize zona;
    };
    const Caso casos[] = {{QRect(100, 10, 60, 18), QSize(60, 44)},
                          {QRect(100, 10, 20, 18), QSize(44, 44)},
                          {QRect(0, 0, 80, 50), QSize(80, 50)}};
    for (const auto& k : casos) {
        const QRect z = zonaDelIndicador(k.insignia);
        EXPECT_EQ(z.size(), k.zona);
        EXPECT_LE((z.center() - k.insignia.center()).manhattanLength(), 1);
    }
}

// The row's avatar of a group: the team's square in its colour where the chat has no picture
// and a valid "#RRGGBB", else the shared avatar's group fallback (never a colour name).
TEST(FilaDeChat, ElAvatarDeUnGrupoSigueAlColorDeSuEquipo) {
    struct Caso {
        const char* equipoColor;
        bool conFoto;
        bool pintaElColor;
    };
    // "blue" and "#fff" are colours Qt reads, but not "#RRGGBB" texts.
    const Caso casos[] = {
        {"#45ACF7", false, true}, {"blue", false, false}, {"#fff", false, false}, {"#45ACF7", true, false}};
    for (const auto& k : casos) {
        SCOPED_TRACE(std::string(k.equipoColor) + (k.conFoto ? " con foto" : ""));
        Chat chat;
        chat.id = QStringLiteral("g");
        chat.name = QStringLiteral("ventas");
        chat.isGroup = true;
        chat.equipoColor = QString::fromUtf8(k.equipoColor);
        if (k.conFoto) chat.avatarUrl = QStringLiteral("http://s/g.png");
        QPixmap foto(46, 46);
        foto.fill(QColor(0x10, 0x20, 0x30));
        HoverChatListItem fila([](const Chat&) { return ExtrasDeFila{}; }, [&](const QString&) { return foto; });
        QStandardItemModel modelo;
        auto* item = new QStandardItem;
        item->setData(QVariant::fromValue(std::make_shared<const Chat>(chat)), ModeloDeListaDeChats::kRolChat);
        modelo.appendRow(item);
        QImage imagen(360, HoverChatListItem::kAltoDeFila, QImage::Format_ARGB32_Premultiplied);
        imagen.fill(QColor(0x80, 0x80, 0x80));
        QStyleOptionViewItem opcion;
        opcion.rect = imagen.rect();
        {
            QPainter p(&imagen);
            fila.paint(&p, opcion, modelo.index(0, 0));
        }
        const QRect caja = geometriaDeFila(imagen.width()).avatar;
        // Top middle of the avatar, clear of the letter or icon; the square reaches its corner.
        const QColor nombrado = QColor::fromString(QString::fromUtf8(k.equipoColor));
        EXPECT_EQ(imagen.pixelColor(caja.center().x(), caja.top() + 2) == nombrado, k.pintaElColor);
        EXPECT_EQ(imagen.pixelColor(caja.left() + 6, caja.top() + 6) == nombrado, k.pintaElColor);
        if (k.conFoto) EXPECT_EQ(imagen.pixelColor(caja.center()), QColor(0x10, 0x20, 0x30));
    }
}

// The selected row's translucent ground is filled without Qt's thread pool.
TEST(FilaDeChat, LaFilaElegidaSePintaSinElConjuntoDeHilos) {
    Chat chat;
    chat.id = QStringLiteral("d");
    chat.name = QStringLiteral("Lucía");
    HoverChatListItem fila([](const Chat&) { return ExtrasDeFila{.isSelected = true}; },
                           [](const QString&) { return QPixmap(); });
    QStandardItemModel modelo;
    auto* item = new QStandardItem;
    item->setData(QVariant::fromValue(std::make_shared<const Chat>(chat)), ModeloDeListaDeChats::kRolChat);
    modelo.appendRow(item);
    QStyleOptionViewItem opcion;
    opcion.rect = QRect(0, 0, 360, HoverChatListItem::kAltoDeFila);
    QImage imagen(opcion.rect.size(), QImage::Format_RGB32);
    imagen.fill(Qt::white);
    const int otros = soltarElConjunto();
    {
        QPainter p(&imagen);
        fila.paint(&p, opcion, modelo.index(0, 0));
    }
    EXPECT_EQ(hilosDelConjunto(), otros) << "the row's ground was filled in the thread pool";
    const QRect fondo = geometriaDeFila(imagen.width()).fondo;
    EXPECT_NE(imagen.pixelColor(fondo.left() + 20, fondo.top() + 4), QColor(Qt::white)) << "no ground painted";
}

// A row's photo is scaled and cut round once for its disc; the next paints copy it, with no
// scaling handed to Qt's thread pool, and show what the scaling through a round clip shows.
TEST(FilaDeChat, LaFotoRedondaSeHaceUnaVezYSePintaIgual) {
    Chat chat;
    chat.id = QStringLiteral("d");
    chat.name = QStringLiteral("Lucía");
    chat.avatarUrl = QStringLiteral("http://s/d.png");
    // A big photo with detail, as a profile picture comes: scaling it shows in every pixel.
    QImage grande(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < grande.height(); ++y)
        for (int x = 0; x < grande.width(); ++x) grande.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    const QPixmap foto = QPixmap::fromImage(grande);
    HoverChatListItem fila([](const Chat&) { return ExtrasDeFila{}; }, [&](const QString&) { return foto; });
    QStandardItemModel modelo;
    auto* item = new QStandardItem;
    item->setData(QVariant::fromValue(std::make_shared<const Chat>(chat)), ModeloDeListaDeChats::kRolChat);
    modelo.appendRow(item);
    QStyleOptionViewItem opcion;
    opcion.rect = QRect(0, 0, 360, HoverChatListItem::kAltoDeFila);
    const QColor fondo(0x80, 0x80, 0x80);
    const auto pintar = [&] {
        QImage imagen(opcion.rect.size(), QImage::Format_RGB32);
        imagen.fill(fondo);
        QPainter p(&imagen);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        fila.paint(&p, opcion, modelo.index(0, 0));
        return imagen;
    };
    pintar();
    const int otros = soltarElConjunto();
    const QImage imagen = pintar();
    EXPECT_EQ(hilosDelConjunto(), otros) << "the photo was scaled again, in the thread pool";
    // The photo scaled through a round clip straight onto the row.
    QImage directa(opcion.rect.size(), QImage::Format_RGB32);
    directa.fill(fondo);
    const QRect disco = geometriaDeFila(directa.width()).avatar;
    {
        QPainter p(&directa);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath circulo;
        circulo.addEllipse(QRectF(disco));
        p.setClipPath(circulo);
        p.drawPixmap(disco, foto);
    }
    int distintos = 0, mayor = 0;
    for (int y = disco.top() - 1; y <= disco.bottom() + 1; ++y)
        for (int x = disco.left() - 1; x <= disco.right() + 1; ++x) {
            const QRgb a = imagen.pixel(x, y), b = directa.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            distintos += d > 0;
            mayor = std::max(mayor, d);
        }
    // Blending the cut photo rounds its edge pixels once more: at most one step of a channel.
    EXPECT_LE(mayor, 1) << distintos << " pixels differ";
    EXPECT_NE(imagen.pixelColor(disco.center()), fondo) << "no photo painted";
}

}  // namespace
}  // namespace tolvan::test
