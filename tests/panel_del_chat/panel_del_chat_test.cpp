// The open chat's pane on the main screen over a demo workspace, offscreen: the search bar's
// counter and arrows, the drop zone while files are dragged, the wallpaper, and the
// attachment flows that route a picked or dropped file.

#include "core/preferences.h"
#include "features/auth/push/push_targets.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/dialogs/frente_de_enviar_imagen.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/panel_del_chat/barra_de_busqueda.h"
#include "features/workspace/presentation/widgets/panel_del_chat/fondo_del_panel.h"
#include "features/workspace/presentation/widgets/panel_del_chat/flujos_de_adjuntos.h"
#include "features/workspace/presentation/widgets/panel_del_chat/zona_para_soltar.h"
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// A group with 60 texts, "plano" in three of them (the oldest, one in the middle and the
// newest), and a chat without a name.
JsonList chatsDePrueba() {
    Json mensajes = Json::array();
    for (int i = 0; i < 60; ++i) {
        const bool hit = i == 0 || i == 30 || i == 59;
        mensajes.push_back({{"id", "m" + std::to_string(i)},
                            {"sender", "Ana"},
                            {"senderId", "u-ana"},
                            {"text", hit ? "el Plano nuevo " + std::to_string(i) : "mensaje " + std::to_string(i)},
                            {"type", "user"},
                            {"createdAtMs", 1'700'000'000'000 + i * 60'000}});
    }
    Json grupo = {{"id", "g1"},
                  {"name", "Producto"},
                  {"isGroup", true},
                  {"members", {{{"id", "u-ana"}, {"name", "Ana"}}}},
                  {"messages", mensajes}};
    Json sinNombre = {{"id", "s1"}, {"name", ""}, {"messages", Json::array()}};
    return {grupo, sinNombre};
}

class PanelDelChat : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
        WorkspaceController::Opciones oc;
        oc.chatsDeMuestra = chatsDePrueba();
        c = std::make_unique<WorkspaceController>(std::move(oc));
        WorkspaceView::Opciones o;
        o.controller = c.get();
        o.preferencias = preferencias.get();
        vista = std::make_unique<WorkspaceView>(o);
        vista->resize(1366, 800);
        vista->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(vista.get()));
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        vista.reset();
        c.reset();
    }
    void abrir(const char* id) {
        vista->navegacion()._handleChatSelected(QString::fromLatin1(id));
        girar();
    }
    static void girar() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    const Json* ultimo(const char* chatId) const {
        const CronologiaDelChat* m = c->mensajesDe(QString::fromLatin1(chatId));
        return m && !m->empty() ? m->ultimo() : nullptr;
    }
    QString escribirArchivo(const QString& nombre, qsizetype bytes) {
        QDir(dir.path()).mkpath(QStringLiteral("sub/carpeta"));
        const QString ruta = dir.filePath(QStringLiteral("sub/carpeta/") + nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        return ruta;
    }
    void arrastrar(QWidget* sobre, QEvent::Type tipo, const QString& ruta) {
        QMimeData datos;
        datos.setUrls({QUrl::fromLocalFile(ruta)});
        const QPoint punto = sobre->rect().center();
        if (tipo == QEvent::DragLeave) {
            QDragLeaveEvent e;
            QApplication::sendEvent(sobre, &e);
        } else if (tipo == QEvent::Drop) {
            QDropEvent e(punto, Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(sobre, &e);
        } else {
            QDragEnterEvent e(punto, Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(sobre, &e);
        }
        girar();
    }
    ChatFeed* feed() const { return vista->findChild<ChatFeed*>(); }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferencias;
    std::unique_ptr<WorkspaceController> c;
    std::unique_ptr<WorkspaceView> vista;
};

TEST_F(PanelDelChat, ElContadorYLasFlechasRecorrenLosResultadosDandoLaVuelta) {
    abrir("g1");
    BarraDeBusqueda* barra = vista->panelDelChat().barraDeBusqueda();
    EXPECT_FALSE(barra->isVisible());
    c->openSearch();
    girar();
    ASSERT_TRUE(barra->isVisible());
    EXPECT_FALSE(barra->contador()->isVisible());  // blank query: no counter, no arrows
    EXPECT_FALSE(barra->botonAnterior()->isVisible());

    QTest::keyClicks(barra->campo(), QStringLiteral("plano"));
    girar();
    EXPECT_EQ(barra->contador()->text(), QStringLiteral("3/3"));
    EXPECT_EQ(feed()->busquedaEnFoco(), 59);  // the feed knows the focused hit
    EXPECT_TRUE(barra->botonAnterior()->isEnabled());
    // "Anterior" goes to the older hit and brings it into view; it is built in the feed.
    barra->botonAnterior()->click();
    girar();
    EXPECT_EQ(barra->contador()->text(), QStringLiteral("2/3"));
    EXPECT_EQ(feed()->busquedaEnFoco(), 30);
    EXPECT_TRUE(feed()->construidos().contains(QStringLiteral("m30")));
    EXPECT_FALSE(feed()->construidos().contains(QStringLiteral("m59")));
    EXPECT_EQ(feed()->navegador().resaltado(), QString());  // a search hit is not lit up
    barra->botonSiguiente()->click();
    barra->botonSiguiente()->click();
    girar();
    EXPECT_EQ(barra->contador()->text(), QStringLiteral("1/3"));  // past the newest: wraps
    EXPECT_TRUE(feed()->construidos().contains(QStringLiteral("m0")));

    barra->campo()->setText(QStringLiteral("zzz"));
    girar();
    EXPECT_EQ(barra->contador()->text(), QStringLiteral("0"));
    EXPECT_FALSE(barra->botonAnterior()->isEnabled());
    EXPECT_FALSE(barra->botonSiguiente()->isEnabled());
    barra->campo()->setText(QStringLiteral("   "));
    girar();
    EXPECT_FALSE(barra->contador()->isVisible());
    EXPECT_FALSE(barra->botonSiguiente()->isVisible());

    barra->botonCerrar()->click();
    girar();
    EXPECT_FALSE(c->messageSearchOpen());
    EXPECT_FALSE(barra->isVisible());
    EXPECT_EQ(feed()->busquedaEnFoco(), std::nullopt);
    EXPECT_EQ(barra->campo()->text(), QString());
}

TEST_F(PanelDelChat, ArrastrarSinChatAbiertoPideAbrirUnoYNoEnviaNada) {
    const QString ruta = escribirArchivo(QStringLiteral("notas.txt"), 300);
    c->cerrarChat();
    girar();
    ZonaParaSoltar* zona = vista->panelDelChat().zonaParaSoltar();
    ASSERT_FALSE(zona->isVisible());
    // Over any widget of the screen, the empty state included.
    auto* centro = vista->findChild<QStackedWidget*>(QStringLiteral("centro"));
    ASSERT_NE(centro, nullptr);
    arrastrar(centro->currentWidget(), QEvent::DragEnter, ruta);
    ASSERT_TRUE(zona->isVisible());
    EXPECT_EQ(zona->titulo(), QStringLiteral("Abrí un chat para enviar archivos"));
    EXPECT_EQ(zona->pista(), QStringLiteral("Elegí una conversación de la lista y volvé a arrastrarlos."));
    EXPECT_EQ(zona->colorDelMarco(), TolvanColorsX::colors(zona).textoSecundario);
    EXPECT_EQ(zona->geometry(), centro->rect());
    const size_t antes = c->mensajesDe(QStringLiteral("g1"))->size();
    arrastrar(centro->currentWidget(), QEvent::Drop, ruta);
    EXPECT_FALSE(zona->isVisible());
    EXPECT_EQ(c->mensajesDe(QStringLiteral("g1"))->size(), antes);
}

TEST_F(PanelDelChat, SoltarSobreElChatAbiertoLoEnviaYLaZonaNoTapaElChat) {
    const QString ruta = escribirArchivo(QStringLiteral("informe.PDF"), 2'621'440);
    abrir("s1");
    ZonaParaSoltar* zona = vista->panelDelChat().zonaParaSoltar();
    arrastrar(feed()->viewport(), QEvent::DragEnter, ruta);
    ASSERT_TRUE(zona->isVisible());
    EXPECT_EQ(zona->titulo(), QStringLiteral("Soltá los archivos para enviarlos a este chat"));
    EXPECT_EQ(zona->colorDelMarco(), TolvanColorsX::colors(zona).acento);
    // The overlay takes no pointer: what lies under it is the chat.
    QWidget* centro = vista->findChild<QStackedWidget*>(QStringLiteral("centro"));
    QWidget* debajo = centro->childAt(centro->rect().center());
    ASSERT_NE(debajo, nullptr);
    EXPECT_NE(debajo, zona);
    EXPECT_FALSE(zona->isAncestorOf(debajo));
    // Leaving the window hides it again.
    arrastrar(feed()->viewport(), QEvent::DragLeave, ruta);
    EXPECT_FALSE(zona->isVisible());

    arrastrar(feed()->viewport(), QEvent::DragEnter, ruta);
    arrastrar(feed()->viewport(), QEvent::Drop, ruta);
    EXPECT_FALSE(zona->isVisible());
    ASSERT_TRUE(waitUntil([&] {
        const Json* m = ultimo("s1");
        return m && m->value("type", "") == "file";
    }));
    EXPECT_EQ(ultimo("s1")->value("text", ""), "informe.PDF");
    EXPECT_EQ(ultimo("s1")->value("size", ""), "2.5 MB");
}

TEST_F(PanelDelChat, UnArchivoElegidoSaleComoArchivoOAbreElCompositorDeFotos) {
    abrir("s1");
    FlujosDeAdjuntos& flujos = vista->panelDelChat().flujosDeAdjuntos();
    runTask(flujos._enviarArchivoElegido(ArchivoElegido::deRuta(escribirArchivo(QStringLiteral("notas.txt"), 300))));
    ASSERT_NE(ultimo("s1"), nullptr);
    EXPECT_EQ(ultimo("s1")->value("type", ""), "file");
    // The name, never the folders of the path.
    EXPECT_EQ(ultimo("s1")->value("text", ""), "notas.txt");
    EXPECT_EQ(ultimo("s1")->value("size", ""), "0.3 KB");

    const size_t antes = c->mensajesDe(QStringLiteral("s1"))->size();
    runTask(flujos._enviarArchivoElegido(ArchivoElegido::deRuta(escribirArchivo(QStringLiteral("foto.JPG"), 64))));
    FrenteDeEnviarImagen* frente = vista->window()->findChild<FrenteDeEnviarImagen*>();
    ASSERT_NE(frente, nullptr);
    EXPECT_EQ(c->mensajesDe(QStringLiteral("s1"))->size(), antes);
    frente->cancelar();
    girar();
    EXPECT_EQ(c->mensajesDe(QStringLiteral("s1"))->size(), antes);

    // A file that cannot be read is ignored.
    runTask(flujos._enviarArchivoElegido(ArchivoElegido::deRuta(dir.filePath(QStringLiteral("no-existe.txt")))));
    EXPECT_EQ(c->mensajesDe(QStringLiteral("s1"))->size(), antes);
}

// A notification that names a message opens its chat there: the feed brings it into view and
// lights it up for a while, once.
TEST_F(PanelDelChat, UnMensajePendienteSeMuestraResaltadoUnaVez) {
    pendingPushMessageId().fijar(QStringLiteral("m5"));
    pendingPushChatId().fijar(QStringLiteral("g1"));
    ASSERT_TRUE(waitUntil([&] { return feed()->navegador().resaltado() == QStringLiteral("m5"); }, 3000));
    EXPECT_EQ(c->activeChatId(), QStringLiteral("g1"));
    EXPECT_TRUE(feed()->construidos().contains(QStringLiteral("m5")));
    EXPECT_FALSE(feed()->construidos().contains(QStringLiteral("m59")));
    // A later rebuild of the screen does not jump again.
    feed()->irAlFinal();
    c->notifyListeners();
    QTest::qWait(50);
    EXPECT_EQ(feed()->desdeAbajo(), 0);
}

TEST(FondoDelPanel, LaDecoracionSigueElFondoElegidoYElTema) {
    const TolvanColors& claro = TolvanColors::light();
    const TolvanColors& oscuro = TolvanColors::dark();
    const TolvanColors& contraste = TolvanColors::highContrast();
    using F = DecoracionDelFondo::Forma;
    const struct {
        const char* caso;
        std::optional<FondoElegido> fondo;
        const TolvanColors* tema;
        F forma;
        QColor color;
    } casos[] = {
        {"verde", FondoElegido{"color", "verde"}, &claro, F::color, QColor::fromRgba(0xFF0F2615)},
        {"azul", FondoElegido{"color", "azul"}, &oscuro, F::color, QColor::fromRgba(0xFF0F1E26)},
        {"violeta", FondoElegido{"color", "violeta"}, &claro, F::color, QColor::fromRgba(0xFF1A0F26)},
        {"oscuro", FondoElegido{"color", "oscuro"}, &contraste, F::color, QColor::fromRgba(0xFF090B09)},
        {"clave desconocida", FondoElegido{"color", "rosa"}, &claro, F::color, claro.fondo},
        {"imagen", FondoElegido{"image", "http://x/f.png"}, &claro, F::imagen, claro.fondo},
        {"imagen sin dirección", FondoElegido{"image", ""}, &oscuro, F::predeterminado, QColor::fromRgba(0xFF0E1613)},
        {"ninguno claro", std::nullopt, &claro, F::predeterminado, QColor::fromRgba(0xFFEFEAE2)},
        {"ninguno oscuro", std::nullopt, &oscuro, F::predeterminado, QColor::fromRgba(0xFF0E1613)},
        {"ninguno alto contraste", std::nullopt, &contraste, F::color, QColor(Qt::black)},
    };
    for (const auto& c : casos) {
        const DecoracionDelFondo d = decoracionDelFondo(c.fondo, *c.tema);
        EXPECT_EQ(d.forma, c.forma) << c.caso;
        EXPECT_EQ(d.color, c.color) << c.caso;
    }
    // The image address is used unchanged; the default picture is one of the program's own.
    EXPECT_EQ(decoracionDelFondo(FondoElegido{"image", "http://x/f.png"}, claro).imagen,
              QStringLiteral("http://x/f.png"));
    EXPECT_FALSE(QPixmap(decoracionDelFondo(std::nullopt, claro).imagen).isNull());
}

// The pane keeps what it painted for its size and decoration: whatever changes must show.
TEST(FondoDelPanel, LoPintadoSigueAlFondoAlTemaYAlTamano) {
    FondoDelPanel panel;
    panel.resize(120, 80);
    const auto colorEn = [&panel](QPoint punto) { return panel.grab().toImage().pixelColor(punto); };
    panel.setFondo(FondoElegido{"color", "verde"});
    EXPECT_EQ(colorEn({10, 10}), QColor::fromRgba(0xFF0F2615));
    panel.setFondo(FondoElegido{"color", "azul"});
    EXPECT_EQ(colorEn({10, 10}), QColor::fromRgba(0xFF0F1E26));
    panel.resize(300, 200);
    EXPECT_EQ(colorEn({290, 190}), QColor::fromRgba(0xFF0F1E26));
    // An unknown key takes the theme's page background, so a new theme paints anew.
    panel.setFondo(FondoElegido{"color", "rosa"});
    panel.setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(TolvanColors::light()));
    EXPECT_EQ(colorEn({10, 10}), TolvanColors::light().fondo);
    panel.setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(TolvanColors::dark()));
    EXPECT_EQ(colorEn({10, 10}), TolvanColors::dark().fondo);
}

// The pane keeps its decoration between paints and makes it anew when the colours it comes
// from change, also when they are set on a widget around the pane: the page background, the
// plain wallpaper of high contrast, and back.
TEST(FondoDelPanel, LaDecoracionSigueALosColoresDeArriba) {
    QWidget arriba;
    FondoDelPanel panel(&arriba);
    panel.resize(120, 80);
    panel.setFondo(FondoElegido{"color", "rosa"});  // the theme's page background
    TolvanColors propios = TolvanColors::light();
    propios.fondo = QColor::fromRgba(0xFF123456);
    struct Caso {
        const char* nombre;
        TolvanColors colores;
        QColor esperado;
    } casos[] = {
        {"light", TolvanColors::light(), TolvanColors::light().fondo},
        {"dark", TolvanColors::dark(), TolvanColors::dark().fondo},
        {"its own page background", propios, propios.fondo},
        {"high contrast", TolvanColors::highContrast(), *TolvanColors::highContrast().fondoDeChatLiso},
        {"light again", TolvanColors::light(), TolvanColors::light().fondo},
    };
    for (const Caso& caso : casos) {
        arriba.setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(caso.colores));
        EXPECT_EQ(panel.grab().toImage().pixelColor(10, 10), caso.esperado) << caso.nombre;
    }
    // Another wallpaper set: its colour.
    panel.setFondo(FondoElegido{"color", "verde"});
    EXPECT_EQ(panel.grab().toImage().pixelColor(10, 10), QColor::fromRgba(0xFF0F2615));
}

// What the pane paints behind a widget inside it, even one inside another, is what the pane
// alone shows at that place; a zone past the pane's edge is cut there.
TEST(FondoDelPanel, LoQuePintaDetrasDeUnHijoEsLoQueMuestraAhi) {
    FondoDelPanel panel;
    panel.setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(TolvanColors::light()));
    panel.resize(300, 200);
    QWidget contenedor(&panel);
    contenedor.setGeometry(10, 20, 250, 170);
    QWidget hijo(&contenedor);
    hijo.setGeometry(47, 21, 120, 90);
    const QRect enPanel(57, 41, 120, 90);
    const QImage entero = panel.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The default wallpaper is a picture: another place of it looks otherwise.
    ASSERT_NE(entero.copy(enPanel), entero.copy(enPanel.translated(5, 3)));

    QImage detras(hijo.size(), QImage::Format_ARGB32);
    detras.fill(Qt::magenta);
    {
        QPainter p(&detras);
        panel.pintarDetras(p, hijo, QRect(QPoint(0, 0), hijo.size()));
    }
    EXPECT_EQ(detras, entero.copy(enPanel));

    // A zone that reaches past the pane's right edge: painted up to it, the rest untouched.
    hijo.setGeometry(240, 21, 120, 90);  // 250 to 370 in the pane, which ends at 300
    QImage alBorde(hijo.size(), QImage::Format_ARGB32);
    alBorde.fill(Qt::magenta);
    {
        QPainter p(&alBorde);
        panel.pintarDetras(p, hijo, QRect(QPoint(0, 0), hijo.size()));
    }
    EXPECT_EQ(alBorde.copy(0, 0, 50, 90), entero.copy(250, 41, 50, 90));
    EXPECT_EQ(alBorde.pixelColor(50, 0), QColor(Qt::magenta));
    EXPECT_EQ(alBorde.pixelColor(119, 89), QColor(Qt::magenta));
}

// The open chat's feed paints the wallpaper under its rows itself: the pane shows the same
// picture, and a frame of something small in the feed repaints the feed alone.
TEST_F(PanelDelChat, UnCuadroDeAlgoChicoEnElFeedNoRepintaElPanelDebajo) {
    abrir("g1");
    auto* panel = vista->findChild<FondoDelPanel*>();
    ChatFeed* f = feed();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(f, nullptr);
    struct Pinturas : QObject {
        QObject* panel = nullptr;
        QObject* vista = nullptr;
        int delPanel = 0;
        int delFeed = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                if (o == panel) ++delPanel;
                if (o == vista) ++delFeed;
            }
            return false;
        }
    } pinturas;
    pinturas.panel = panel;
    pinturas.vista = f->viewport();
    panel->installEventFilter(&pinturas);
    f->viewport()->installEventFilter(&pinturas);

    f->viewport()->update(QRect(20, 20, 30, 12));
    girar();
    EXPECT_EQ(pinturas.delFeed, 1);
    EXPECT_EQ(pinturas.delPanel, 0);

    // The whole window painted: the feed's corners show the pane's wallpaper as the pane has
    // it there (the rows leave the left edge free).
    const QImage ventana = vista->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QImage soloElPanel(panel->size(), QImage::Format_ARGB32);
    {
        QPainter p(&soloElPanel);
        panel->pintarDetras(p, *panel, panel->rect());
    }
    const QPoint enPanel = f->viewport()->mapTo(panel, QPoint(2, f->viewport()->height() / 2));
    const QPoint enVentana = f->viewport()->mapTo(vista.get(), QPoint(2, f->viewport()->height() / 2));
    EXPECT_EQ(ventana.pixelColor(enVentana), soloElPanel.pixelColor(enPanel));
}

TEST_F(PanelDelChat, ElPanelTomaElFondoDelChatOElDeTodos) {
    abrir("g1");
    auto* panel = vista->findChild<FondoDelPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->decoracion().forma, DecoracionDelFondo::Forma::predeterminado);
    runTask(c->setChatWallpaper(QStringLiteral("g1"), true, Json{{"type", "color"}, {"value", "azul"}}));
    girar();
    EXPECT_EQ(panel->decoracion().color, QColor::fromRgba(0xFF0F1E26));
    runTask(c->setChatWallpaper(QStringLiteral("g1"), false, Json{{"type", "color"}, {"value", "violeta"}}));
    girar();
    EXPECT_EQ(panel->decoracion().color, QColor::fromRgba(0xFF1A0F26));
    abrir("s1");  // no wallpaper of its own: the default of all chats
    EXPECT_EQ(panel->decoracion().color, QColor::fromRgba(0xFF0F1E26));
}

}  // namespace
}  // namespace tolvan::test
