// "Abrir tarea" on the main screen, as the root page of a navigator, over a controller with a
// fake server: the message's task opens as its ticket page (or, without an id, in the right
// panel), a task the active chat does not hold gives the error toast, closing the page clears
// the controller's selected task, the page follows the task's changes, and the narrow
// window's task island and the message menu lead to the same page.

#include "controller_fixture.h"
#include "core/net/api_config.h"
#include "core/preferences.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/navigation/ruta.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/auth/links/destino_del_widget.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/mensaje_por_id.h"
#include "features/workspace/presentation/viewmodels/tarea/anfitrion_de_tarea.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/views/acciones_de_mensaje.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/feed/feed_navigator.h"
#include "features/workspace/presentation/widgets/feed/islas_del_mensaje.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/popup_de_mensaje.h"
#include "features/workspace/presentation/widgets/tableros/chips_de_estado.h"
#include "features/workspace/presentation/widgets/tareas/cabecera_de_ticket.h"
#include "features/workspace/presentation/widgets/tareas/milestone_actions_menu.h"
#include "features/workspace/presentation/widgets/tareas/milestone_details_widget.h"
#include "features/workspace/presentation/widgets/tareas/pagina_de_ticket.h"
#include "features/workspace/presentation/widgets/barra_derecha/detalles_de_la_barra.h"
#include "features/workspace/presentation/widgets/barra_derecha/right_sidebar.h"
#include "secciones/secciones_fakes.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace tolvan::test {
namespace {

class AbrirTarea : public ControladorTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
        ApiConfig::setApiBaseForTesting(QStringLiteral("http://127.0.0.1:9"));
    }
    void TearDown() override {
        Toaster::ocultar();
        navegador.reset();
        vista = nullptr;
        if (c) c->dispose();
        ApiConfig::setApiBaseForTesting(QString());
    }
    void mostrar(int ancho = 1366) {
        const int64_t ahora = clock.now();
        int orden = 0;
        const auto m = [ahora, &orden](const char* id, Json extra) {
            Json base = msg(id, ahora - 60'000 + 1000 * orden++, {{"sender", "Beto"}, {"status", "read"}});
            for (auto it = extra.begin(); it != extra.end(); ++it) base[it.key()] = it.value();
            return base;
        };
        const Json tareas = Json::array({
            {{"id", "t1"},
             {"title", "Arreglar la puerta"},
             {"messageId", "con-tarea"},
             {"workflowState", "pending"},
             {"assignees", {"Beto", " Ana ", ""}},
             {"dueDate", "viernes"}},
            // A task made here and not stored yet: it has no id.
            {{"title", "Pintar la reja"}, {"messageId", "local"}},
            {{"id", "t7"}, {"title", "Cambiar el cartel"}, {"messageId", "borrada"}},
        });
        conChats({
            Json{{"id", "g"},
                 {"name", "Ventas"},
                 {"isGroup", true},
                 {"lastMessageAtMs", ahora},
                 {"messages",
                  {m("con-tarea", {{"text", "arreglar"}}), m("local", {{"text", "pintar"}}),
                   // Marked as a task, but the chat's list has no task for it.
                   m("marcado", {{"text", "sin rastro"}, {"isMilestone", true}}), m("nada", {{"text", "hola"}}),
                   m("borrada", {{"text", ""}, {"deleted", true}})}},
                 {"milestones", tareas}},
            Json{{"id", "h"},
                 {"name", "Compras"},
                 {"isGroup", true},
                 {"lastMessageAtMs", ahora - 5000},
                 {"messages", {m("de-compras", {{"text", "pedir cajas"}})}},
                 {"milestones", {{{"id", "t9"}, {"title", "Pedir cajas"}, {"messageId", "de-compras"}}}}},
            Json{{"id", "yo"},
                 {"name", "Mis notas"},
                 {"isSelf", true},
                 {"lastMessageAtMs", ahora - 9000},
                 {"messages", {m("nota", {{"text", "pan"}, {"isMe", true}})}},
                 {"milestones", {{{"id", "t5"}, {"title", "Comprar pan"}, {"messageId", "nota"}}}}},
        });
        WorkspaceView::Opciones o;
        o.controller = c.get();
        o.preferencias = preferencias.get();
        o.secciones = &secciones;
        navegador = std::make_unique<Navigator>();
        navegador->resize(ancho, 800);
        navegador->push(std::make_unique<RutaRaiz>([this, o](QWidget* parent) -> QWidget* {
            vista = new WorkspaceView(o, parent);
            return vista;
        }));
        navegador->show();
        QCoreApplication::processEvents();
        ASSERT_NE(vista, nullptr);
        abrir("g");
    }
    void abrir(const char* chatId) {
        vista->navegacion()._handleChatSelected(QString::fromLatin1(chatId));
        if (vista->disposicion() == Disposicion::angosta) vista->navegacion()._navigateToMobileLevel(1);
        QCoreApplication::processEvents();
    }
    // The id of a message the chat holds.
    QString mensaje(const char* chatId, const char* id) {
        EXPECT_NE(mensajeDelChat(*c, QString::fromLatin1(chatId), QString::fromLatin1(id)), nullptr) << id;
        return QString::fromLatin1(id);
    }
    PaginaDeTicket* pagina() const {
        QWidget* p = navegador && navegador->actual() ? navegador->actual()->pagina() : nullptr;
        return p ? p->findChild<PaginaDeTicket*>() : nullptr;
    }
    // The ticket header's way back.
    void volver() const {
        auto* b = pagina() ? pagina()->findChild<QToolButton*>(QStringLiteral("ticket-volver")) : nullptr;
        ASSERT_NE(b, nullptr);
        b->click();
    }
    static QString textoDe(const QWidget* raiz, const char* clave) {
        const auto* l = raiz ? raiz->findChild<QLabel*>(QString::fromLatin1(clave)) : nullptr;
        return l ? l->text() : QStringLiteral("<sin %1>").arg(QString::fromLatin1(clave));
    }
    static QString toast() { return Toaster::enPantalla() ? Toaster::enPantalla()->texto() : QString(); }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferencias;
    SeccionesFalsas secciones;
    std::unique_ptr<Navigator> navegador;
    WorkspaceView* vista = nullptr;
};

TEST_F(AbrirTarea, LaTareaDelMensajeSeAbreOSeAvisaQueNoEsta) {
    mostrar();
    const struct {
        const char* chatActivo;
        const char* chatDelMensaje;
        const char* mensaje;
        const char* titulo;  // the page's title; nullptr: no page, the error toast
        const char* miga;    // the crumb of the page's header
    } casos[] = {
        {"g", "g", "con-tarea", "Arreglar la puerta", "Tablero de Ventas"},
        // The chat with oneself names no group.
        {"yo", "yo", "nota", "Comprar pan", "Detalle de la tarea"},
        {"g", "g", "marcado", nullptr, nullptr},
        // The message's task lives in another chat than the active one.
        {"g", "h", "de-compras", nullptr, nullptr},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.mensaje);
        Toaster::ocultar();
        const QString m = mensaje(caso.chatDelMensaje, caso.mensaje);
        abrir(caso.chatActivo);
        vista->_abrirHitoDeMensaje(m);
        QCoreApplication::processEvents();
        if (!caso.titulo) {
            EXPECT_EQ(navegador->profundidad(), 1);
            ASSERT_TRUE(waitUntil([] { return Toaster::enPantalla() != nullptr; }, 2000));
            EXPECT_EQ(toast(), QStringLiteral("No se encontró la tarea de este mensaje."));
            EXPECT_TRUE(Toaster::enPantalla()->opciones().error);
            EXPECT_FALSE(c->selectedMilestone().has_value());
            continue;
        }
        ASSERT_NE(pagina(), nullptr);
        EXPECT_EQ(textoDe(pagina(), "tarea-titulo"), QString::fromUtf8(caso.titulo));
        auto* miga = pagina()->findChild<QLabel*>(QStringLiteral("ticket-miga"));
        ASSERT_NE(miga, nullptr);
        EXPECT_EQ(miga->accessibleName(), QString::fromUtf8(caso.miga));
        // The task is editable: the pencil is there, and no text says otherwise.
        EXPECT_NE(pagina()->findChild<QToolButton*>(QStringLiteral("ticket-lapiz")), nullptr);
        ASSERT_TRUE(c->selectedMilestone().has_value());
        // Closing the page clears the controller's selected task.
        volver();
        QCoreApplication::processEvents();
        EXPECT_EQ(navegador->profundidad(), 1);
        EXPECT_FALSE(c->selectedMilestone().has_value());
        EXPECT_EQ(vista->estado().rightPanelMode(), QStringLiteral("list"));
    }
}

// Escape leaves the task's page from the keyboard, as its back button does: the keyboard is
// on the page once it opens, and the page's close clears the chosen task.
TEST_F(AbrirTarea, EscapeCierraLaPaginaDeLaTarea) {
    mostrar();
    navegador->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(navegador.get()));
    vista->_abrirHitoDeMensaje(mensaje("g", "con-tarea"));
    QCoreApplication::processEvents();
    ASSERT_NE(pagina(), nullptr);
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    EXPECT_TRUE(foco == pagina() || pagina()->isAncestorOf(foco))
        << foco->metaObject()->className() << " " << foco->objectName().toStdString();
    QTest::keyClick(foco, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(navegador->profundidad(), 1);
    EXPECT_FALSE(c->selectedMilestone().has_value());
}

TEST_F(AbrirTarea, LaPaginaMuestraLoQueDiceLaTareaYSigueSusCambios) {
    mostrar();
    vista->_abrirHitoDeMensaje(mensaje("g", "con-tarea"));
    ASSERT_NE(pagina(), nullptr);
    QCoreApplication::processEvents();
    const auto responsables = [this] {
        QStringList nombres;
        if (auto* grupo = pagina()->findChild<QWidget*>(QStringLiteral("ticket-responsables")))
            for (auto* p : grupo->findChildren<QWidget*>(QStringLiteral("ticket-responsable")))
                nombres << p->accessibleName();
        return nombres.join(QStringLiteral(", "));
    };
    auto* estado = pagina()->findChild<MilestoneStateChip*>();
    ASSERT_NE(estado, nullptr);
    EXPECT_EQ(estado->estado().text, QStringLiteral("Pendiente"));
    EXPECT_EQ(responsables(), QStringLiteral("Beto, Ana")) << "blank names show no pill";
    EXPECT_EQ(textoDe(pagina(), "ticket-fecha"), QStringLiteral("viernes"));

    // The server renames and finishes it, and takes the due date away.
    frame(Json{{"type", "milestone.updated"},
               {"chatId", "g"},
               {"payload",
                {{"id", "t1"},
                 {"title", "Cambiar la puerta"},
                 {"messageId", "con-tarea"},
                 {"workflowState", "completed"},
                 {"assignees", Json::array()}}}});
    ASSERT_TRUE(waitUntil(
        [&] { return pagina() && textoDe(pagina(), "tarea-titulo") == QStringLiteral("Cambiar la puerta"); }, 2000))
        << textoDe(pagina(), "tarea-titulo").toStdString();
    estado = pagina()->findChild<MilestoneStateChip*>();
    ASSERT_NE(estado, nullptr);
    EXPECT_EQ(estado->estado().text, QStringLiteral("Realizada"));
    EXPECT_EQ(responsables(), QString());
    EXPECT_NE(pagina()->findChild<QWidget*>(QStringLiteral("ticket-lateral-responsables")), nullptr);
    EXPECT_EQ(textoDe(pagina(), "ticket-fecha"), QStringLiteral("Sin límite"));
}

// A theme change reaches every widget from a list that Qt walks: the page's texts stay the
// same widgets through it (deleting them under that walk crashed the program), then take the
// theme's colours.
TEST_F(AbrirTarea, LaPaginaPasaDeTemaSinBorrarseDuranteElCambio) {
    // Dressed before the screen exists, as the program is.
    AppTheme::light().aplicar(*qApp);
    mostrar();
    vista->_abrirHitoDeMensaje(mensaje("g", "con-tarea"));
    ASSERT_NE(pagina(), nullptr);
    QCoreApplication::processEvents();
    QPointer<QLabel> titulo = pagina()->findChild<QLabel*>(QStringLiteral("tarea-titulo"));
    ASSERT_TRUE(titulo);
    AppTheme::dark().aplicar(*qApp);
    EXPECT_TRUE(titulo) << "the theme change deleted the title under Qt's walk";
    ASSERT_TRUE(waitUntil([&] { return !titulo; }, 2000)) << "the body is built again in the new theme";
    auto* nuevo = pagina()->findChild<QLabel*>(QStringLiteral("tarea-titulo"));
    ASSERT_NE(nuevo, nullptr);
    EXPECT_EQ(nuevo->text(), QStringLiteral("Arreglar la puerta"));
    EXPECT_EQ(TolvanColorsX::colors(nuevo), TolvanColors::dark());
    AppTheme::light().aplicar(*qApp);
    QCoreApplication::processEvents();
}

class AnfitrionSinServidor : public AnfitrionDeTarea {
public:
    QCoro::Task<bool> onUpdate(Json) override { co_return true; }
    QCoro::Task<bool> onAddPhoto(QByteArray, QString, QString) override { co_return true; }
    QCoro::Task<bool> onRemovePhoto(Json) override { co_return true; }
    QCoro::Task<std::optional<QString>> onStatusChange(std::optional<QString>) override { co_return std::nullopt; }
    QCoro::Task<std::optional<Json>> responderPregunta(QString, bool) override { co_return std::nullopt; }
    bool puedeIrAlChat() const override { return false; }
    void onIrAlChat() override {}
};

class RespuestaFija : public PreguntaAlSalir {
public:
    EleccionAlSalir eleccion = EleccionAlSalir::seguirEditando;
    int veces = 0;
    QCoro::Task<EleccionAlSalir> preguntarSiDescartar() override {
        ++veces;
        co_return eleccion;
    }
};

// Escape closes the right panel's task details only once unsaved task edits may be left.
TEST_F(AbrirTarea, EscapeNoCierraLosDetallesConCambiosSinPermiso) {
    mostrar();
    vista->_abrirHitoDeMensaje(mensaje("g", "local"));
    QCoreApplication::processEvents();
    ASSERT_EQ(vista->estado().rightPanelMode(), QStringLiteral("details"));
    auto sesion = SesionDeTarea::crear(Json{{"id", "t1"}, {"title", "Arreglar la puerta"}}, QStringLiteral("Yo"),
                                       std::make_shared<AnfitrionSinServidor>(), clock);
    auto pregunta = std::make_shared<RespuestaFija>();
    sesion->ponerPregunta(pregunta);
    sesion->mostrar();
    sesion->entrarEnEdicion();
    sesion->ponerTitulo(QStringLiteral("Cambiar la puerta"));

    QTest::keyClick(vista, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(pregunta->veces, 1);
    EXPECT_EQ(vista->estado().rightPanelMode(), QStringLiteral("details"));

    pregunta->eleccion = EleccionAlSalir::descartar;
    QTest::keyClick(vista, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(pregunta->veces, 2);
    EXPECT_EQ(vista->estado().rightPanelMode(), QStringLiteral("list"));
    EXPECT_EQ(sesion->titulo(), QStringLiteral("Arreglar la puerta"));
    sesion->soltar();
}

TEST_F(AbrirTarea, UnaTareaSinIdSeEligeParaElPanelDeLaDerecha) {
    mostrar();
    vista->_abrirHitoDeMensaje(mensaje("g", "local"));
    QCoreApplication::processEvents();
    EXPECT_EQ(navegador->profundidad(), 1) << "no page without an id";
    ASSERT_NE(vista->estado().selectedMilestone(), nullptr);
    EXPECT_EQ(vista->estado().rightPanelMode(), QStringLiteral("details"));
    EXPECT_EQ(vista->estado().selectedMilestoneIndex(), std::optional<int>(1));
    EXPECT_TRUE(vista->estado().showRightSidebar());
    // The right sidebar shows the task in its details panel, not the group's information.
    auto* barra = vista->findChild<RightSidebar*>();
    ASSERT_NE(barra, nullptr);
    ASSERT_NE(barra->detalles(), nullptr);
    EXPECT_EQ(barra->vista(), barra->detalles());
    ASSERT_NE(barra->detalles()->panel(), nullptr);
    EXPECT_EQ(barra->detalles()->panel()->sesion().titulo(), QStringLiteral("Pintar la reja"));
}

TEST_F(AbrirTarea, ElMenuYLaIslaAbrenLaPaginaDeLaTarea) {
    mostrar();
    ChatFeed* feed = vista->findChild<ChatFeed*>();
    ASSERT_NE(feed, nullptr);
    // The menu's entry waits 100 ms for the menu to go.
    auto* acciones = vista->findChild<AccionesDeMensaje*>();
    ASSERT_NE(acciones, nullptr);
    PopupDeMensaje* menu = acciones->_showContextNotificationMenu(QPoint(200, 200), QStringLiteral("con-tarea"));
    ASSERT_NE(menu, nullptr);
    QAction* abrir = nullptr;
    for (QAction* a : menu->actions())
        if (a->data().toString() == QLatin1String("milestone")) abrir = a;
    ASSERT_NE(abrir, nullptr);
    EXPECT_EQ(abrir->text(), QStringLiteral("Abrir tarea"));
    abrir->trigger();
    menu->close();
    EXPECT_EQ(pagina(), nullptr) << "not before the menu is gone";
    ASSERT_TRUE(waitUntil([&] { return pagina() != nullptr; }, 2000));
    EXPECT_EQ(textoDe(pagina(), "tarea-titulo"), QStringLiteral("Arreglar la puerta"));
    volver();
    QCoreApplication::processEvents();

    // Narrow: the island beside the selected task message reads "Abrir tarea".
    navegador->resize(420, 800);
    QCoreApplication::processEvents();
    vista->navegacion()._navigateToMobileLevel(1);
    c->toggleMessageSelection(QStringLiteral("con-tarea"));
    QCoreApplication::processEvents();
    auto* islas = vista->findChild<IslasDelMensaje*>();
    ASSERT_NE(islas, nullptr);
    EXPECT_TRUE(islas->opciones().tarea);
    EXPECT_TRUE(islas->opciones().yaEsTarea);
    auto* isla = vista->findChild<QAbstractButton*>(QStringLiteral("isla-tarea"));
    ASSERT_NE(isla, nullptr);
    EXPECT_EQ(isla->accessibleName(), QStringLiteral("Abrir la tarea de este mensaje"));
    isla->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(c->selectedMessageCount(), 0) << "the selection empties first";
    ASSERT_NE(pagina(), nullptr);
    EXPECT_EQ(textoDe(pagina(), "tarea-titulo"), QStringLiteral("Arreglar la puerta"));

    // A message that is not a task keeps "Crear tarea".
    volver();
    QCoreApplication::processEvents();
    c->toggleMessageSelection(QStringLiteral("nada"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(islas->opciones().tarea);
    EXPECT_FALSE(islas->opciones().yaEsTarea);
}

// A deleted message that is a task keeps the bar's more button, whose reduced menu holds the
// task's entries only: "Abrir tarea" first.
TEST_F(AbrirTarea, UnBorradoQueEsTareaLaAbreDesdeElMenuReducido) {
    mostrar();
    c->toggleMessageSelection(QStringLiteral("borrada"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(vista->panelDelChat()._eliminadoTieneMas(QStringLiteral("borrada")));
    EXPECT_TRUE(vista->panelDelChat().barraDeSeleccion()->configuracion().mas);
    auto* acciones = vista->findChild<AccionesDeMensaje*>();
    ASSERT_NE(acciones, nullptr);
    PopupDeMensaje* menu = acciones->_showContextNotificationMenu(QPoint(200, 200), QStringLiteral("borrada"), true);
    ASSERT_NE(menu, nullptr);
    QStringList entradas;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && !a->data().toString().isEmpty()) entradas << a->text();
    EXPECT_EQ(entradas.join(u','), QStringLiteral("Abrir tarea,Yo me encargo"));
    menu->actions().front()->trigger();
    menu->close();
    EXPECT_EQ(c->selectedMessageCount(), 0) << "a chosen entry of the reduced menu empties the selection";
    ASSERT_TRUE(waitUntil([&] { return pagina() != nullptr; }, 2000));
    EXPECT_EQ(textoDe(pagina(), "tarea-titulo"), QStringLiteral("Cambiar el cartel"));
}

// A task of My board opens as its group shows it: over its own chat (made the active one
// while the page shows), lent to that chat when its list does not hold it; closing the page
// brings back the chat that was active (closed again when none was open) and returns a lent
// task. A "tarea" link opens its group task the same way.
TEST_F(AbrirTarea, UnaTareaDeMiTableroSeAbreComoEnSuGrupoYAlCerrarTodoVuelve) {
    mostrar();
    const auto deMiTablero = [](const char* id, const char* chatId, const char* titulo) {
        return MobileTask::fromJson(Json{{"id", id}, {"title", titulo}, {"chatId", chatId}});
    };
    const auto tieneLaTarea = [this](const char* chatId, const char* tareaId) {
        for (const Json& chat : c->chats())
            if (chat.value("id", std::string()) == chatId)
                for (const Json& t : chat.value("milestones", Json::array()))
                    if (t.value("id", std::string()) == tareaId) return true;
        return false;
    };
    const auto cerrarPagina = [this] {
        ASSERT_TRUE(navegador->pop());
        ASSERT_TRUE(waitUntil([this] { return pagina() == nullptr; }, 2000));
        QCoreApplication::processEvents();
    };

    // The open group's task: the active chat stays as it is.
    ASSERT_TRUE(runTask(vista->mobile().abrirTareaComoEnElGrupo(deMiTablero("t1", "g", "Arreglar la puerta"))));
    ASSERT_TRUE(waitUntil([this] { return pagina() != nullptr; }, 2000));
    EXPECT_EQ(textoDe(pagina(), "tarea-titulo"), QStringLiteral("Arreglar la puerta"));
    EXPECT_EQ(c->activeChatId(), QStringLiteral("g"));
    cerrarPagina();
    EXPECT_EQ(c->activeChatId(), QStringLiteral("g"));
    EXPECT_FALSE(c->chatCerrado());

    // No chat open, another one active: the task's chat for the page, then back and closed.
    abrir("h");
    c->cerrarChat();
    ASSERT_TRUE(runTask(vista->mobile().abrirTareaComoEnElGrupo(deMiTablero("t1", "g", "Arreglar la puerta"))));
    ASSERT_TRUE(waitUntil([this] { return pagina() != nullptr; }, 2000));
    EXPECT_EQ(c->activeChatId(), QStringLiteral("g"));
    cerrarPagina();
    EXPECT_EQ(c->activeChatId(), QStringLiteral("h"));
    EXPECT_TRUE(c->chatCerrado());

    // A task its chat does not hold is lent to it while the page shows; the chat with
    // oneself, which keeps no tasks of its own, gives it back when the page closes.
    abrir("g");
    EXPECT_FALSE(tieneLaTarea("yo", "prestada"));
    ASSERT_TRUE(runTask(vista->mobile().abrirTareaComoEnElGrupo(deMiTablero("prestada", "yo", "Contar cajas"))));
    ASSERT_TRUE(waitUntil([this] { return pagina() != nullptr; }, 2000));
    EXPECT_EQ(textoDe(pagina(), "tarea-titulo"), QStringLiteral("Contar cajas"));
    EXPECT_TRUE(tieneLaTarea("yo", "prestada"));
    EXPECT_EQ(c->activeChatId(), QStringLiteral("yo"));
    cerrarPagina();
    EXPECT_FALSE(tieneLaTarea("yo", "prestada"));
    EXPECT_EQ(c->activeChatId(), QStringLiteral("g"));

    // A "tarea" link: My board, then its group task over its chat.
    pendingWidgetDestino().fijar(DestinoDelWidget{QStringLiteral("t9"), QStringLiteral("h")});
    ASSERT_TRUE(waitUntil([this] { return pagina() != nullptr; }, 2000));
    EXPECT_EQ(textoDe(pagina(), "tarea-titulo"), QStringLiteral("Pedir cajas"));
    EXPECT_EQ(vista->navegacion().workspaceSection(), 1);
    EXPECT_EQ(c->activeChatId(), QStringLiteral("h"));
    cerrarPagina();
    EXPECT_EQ(c->activeChatId(), QStringLiteral("g"));
}

// A task of My board opened as in its group offers "Ir al chat": the page closes, the lent
// task goes back, the chat that was active meanwhile is put back, and then the task's chat
// opens in the chats section with the feed on the message the task came from. A task opened
// from its board offers no way to the chat.
TEST_F(AbrirTarea, IrAlChatDesdeUnaTareaDeMiTableroAbreSuChatEnSuMensaje) {
    mostrar();
    const auto accionIrAlChat = [this]() -> QAction* {
        auto* menu = pagina() ? pagina()->findChild<MilestoneActionsMenu*>() : nullptr;
        if (!menu) return nullptr;
        QMenu* lista = menu->construirMenu();
        for (QAction* a : lista->actions())
            if (a->objectName() == QStringLiteral("tarea-ir-al-chat")) return a;
        delete lista;
        return nullptr;
    };

    showGroupTaskDetail(vista, *c, QStringLiteral("t1"));
    ASSERT_TRUE(waitUntil([this] { return pagina() != nullptr && pagina()->panel() != nullptr; }, 2000));
    EXPECT_EQ(accionIrAlChat(), nullptr);
    ASSERT_TRUE(navegador->pop());
    ASSERT_TRUE(waitUntil([this] { return pagina() == nullptr; }, 2000));

    // From My board with the chat "h" active, a task of "yo" that its chat has to borrow.
    abrir("h");
    vista->navegacion()._selectWorkspaceSection(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(vista->navegacion().workspaceSection(), 1);
    const MobileTask tarea = MobileTask::fromJson(
        Json{{"id", "prestada"}, {"title", "Contar cajas"}, {"chatId", "yo"}, {"messageId", "nota"}});
    ASSERT_TRUE(runTask(vista->mobile().abrirTareaComoEnElGrupo(tarea)));
    ASSERT_TRUE(waitUntil([this] { return pagina() != nullptr && pagina()->panel() != nullptr; }, 2000));
    EXPECT_EQ(c->activeChatId(), QStringLiteral("yo"));
    QAction* irAlChat = accionIrAlChat();
    ASSERT_NE(irAlChat, nullptr);
    irAlChat->trigger();
    ASSERT_TRUE(waitUntil([this] { return pagina() == nullptr; }, 2000));
    ASSERT_TRUE(
        waitUntil([this] { return vista->navegacion().workspaceSection() == 0 && c->activeChatId() == "yo"; }, 2000));
    EXPECT_FALSE(c->chatCerrado());
    for (const Json& chat : c->chats()) {
        if (chat.value("id", std::string()) != "yo") continue;
        for (const Json& t : chat.value("milestones", Json::array()))
            EXPECT_NE(t.value("id", std::string()), "prestada") << "the lent task went back";
    }
    // The feed is brought to the message the task came from, lit up.
    auto* feed = vista->findChild<ChatFeed*>();
    ASSERT_NE(feed, nullptr);
    EXPECT_TRUE(waitUntil([&] { return feed->navegador().resaltado() == QStringLiteral("nota"); }, 3000))
        << feed->navegador().resaltado().toStdString();
}

}  // namespace
}  // namespace tolvan::test
