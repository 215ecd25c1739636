// Converting a message into a task from the main screen's menu, signed in to tolvan-devserver:
// the sheet opens with the message's text as the title, a pasted picture goes with the task,
// the server keeps the task (pointing at the message, with the photo) and the toast says so;
// converting the same message again tells that it already is a task and opens no sheet, and
// the menu then offers "Abrir tarea", whose page shows the task as the server has it.

#include "core/ui/menus/capa_modal.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/mensaje_por_id.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/flujos_de_mensaje_a_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/mensaje_a_hito_sheet.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/popup_de_mensaje.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/widgets/tareas/pagina_de_ticket.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/navigation/ruta.h"
#include "support/pantalla_con_servidor.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// What the stories read of the server and of the menu; each story makes its own screen.
class TareasDeMensajes : public PantallaConServidorDePrueba {
protected:
    // The chat's tasks as the server lists them to the user.
    Json tareasDelServidor(const std::string& chatId) {
        const auto r = server.get(QStringLiteral("/api/chats"), session.token);
        EXPECT_EQ(r.status, 200);
        const Json cuerpo = r.json();
        for (const Json& chat : cuerpo.is_array() ? cuerpo : cuerpo.value("chats", Json::array()))
            if (chat.value("id", "") == chatId) return chat.value("milestones", Json::array());
        return Json::array();
    }
    Json tareaDelMensaje(const QString& id) {
        for (const Json& t : tareasDelServidor("1"))
            if (t.value("messageId", "") == id.toStdString()) return t;
        return Json::object();
    }
    static bool ofrece(PopupDeMensaje* menu, const QString& valor) { return entradaDe(menu, valor) != nullptr; }
    static QAction* entradaDe(PopupDeMensaje* menu, const QString& valor) {
        if (!menu) return nullptr;
        for (QAction* a : menu->actions())
            if (a->data().toString() == valor) return a;
        return nullptr;
    }
    // Makes a task of the message from its menu, with the sheet's title as it comes.
    void convertirDesdeElMenu(const QString& id) {
        PopupDeMensaje* menu = clicDerechoEn(id);
        ASSERT_TRUE(elegirEntrada(menu, QStringLiteral("menu-mensaje-milestone")));
        ASSERT_NE(esperarVisible<QPlainTextEdit>(QStringLiteral("hito-titulo")), nullptr);
        ASSERT_TRUE(clic(esperarVisible(QStringLiteral("hito-crear"))));
        ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Tarea creada"); }, 8000))
            << toast().toStdString();
    }
};

class ConvertirEnTarea : public TareasDeMensajes {
protected:
    void SetUp() override {
        TareasDeMensajes::SetUp();
        pantallaEnChat(QStringLiteral("1"));
    }
};

TEST_F(ConvertirEnTarea, DesdeElMenuConUnaFotoYLaSegundaVezNo) {
    const QString id = enviarTexto(QStringLiteral("Cambiar el cartel de la vidriera"));
    ASSERT_FALSE(id.isEmpty());
    PopupDeMensaje* menu = clicDerechoEn(id);
    ASSERT_TRUE(ofrece(menu, QStringLiteral("milestone")));
    EXPECT_FALSE(ofrece(menu, QStringLiteral("share_milestone")));
    ASSERT_TRUE(elegirEntrada(menu, QStringLiteral("menu-mensaje-milestone")));

    auto* titulo = esperarVisible<QPlainTextEdit>(QStringLiteral("hito-titulo"));
    ASSERT_NE(titulo, nullptr);
    EXPECT_EQ(titulo->toPlainText(), QStringLiteral("Cambiar el cartel de la vidriera"));
    auto* sheet = vista->window()->findChild<MensajeAHitoSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->estado()._grupo->id, QStringLiteral("1"));
    QImage imagen(16, 16, QImage::Format_RGB32);
    imagen.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    sheet->agregarImagen(png, QStringLiteral("png"));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("hito-crear"))));

    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Tarea creada"); }, 8000)) << toast().toStdString();
    ASSERT_NE(Toaster::enPantalla(), nullptr);
    EXPECT_EQ(Toaster::enPantalla()->opciones().accion, QStringLiteral("Ver tablero"));
    const Json tarea = tareaDelMensaje(id);
    ASSERT_FALSE(tarea.empty()) << tareasDelServidor("1").dump();
    EXPECT_EQ(tarea.value("title", ""), "Cambiar el cartel de la vidriera");
    ASSERT_EQ(tarea.value("attachments", Json::array()).size(), 1u) << tarea.dump();
    EXPECT_EQ(tarea["attachments"][0].value("type", ""), "foto");

    // The menu no longer offers converting it but opening it; the flow itself refuses without
    // a sheet.
    Toaster::ocultar();
    PopupDeMensaje* otraVez = clicDerechoEn(id);
    ASSERT_NE(otraVez, nullptr);
    ASSERT_TRUE(ofrece(otraVez, QStringLiteral("milestone")));
    EXPECT_EQ(entradaDe(otraVez, QStringLiteral("milestone"))->text(), QStringLiteral("Abrir tarea"));
    otraVez->close();
    QCoreApplication::processEvents();
    ASSERT_NE(mensajeDelChat(*c, QStringLiteral("1"), id), nullptr);
    runTask(convertirMensajeEnHito(vista, *c, QStringLiteral("1"), id, nullptr));
    EXPECT_EQ(toast(), QStringLiteral("Este mensaje ya es una tarea"));
    QCoreApplication::processEvents();
    EXPECT_EQ(visible(QStringLiteral("mensaje-a-hito")), nullptr);
    const auto tareas = tareasDelServidor("1");
    EXPECT_EQ(std::count_if(tareas.begin(), tareas.end(),
                            [&](const Json& t) { return t.value("messageId", "") == id.toStdString(); }),
              1);
}

// On a narrow window the task island beside a selected message starts the same conversion,
// and for a message that is a task the island reads "Abrir tarea" and starts no conversion;
// "Ver tablero" shows the group's board.
TEST_F(ConvertirEnTarea, DesdeLaIslaYAlTableroDelGrupo) {
    const QString id = enviarTexto(QStringLiteral("Pedir sillas nuevas"));
    ASSERT_FALSE(id.isEmpty());
    vista->window()->resize(420, 800);
    c->toggleMessageSelection(id);
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("isla-tarea"))));
    auto* titulo = esperarVisible<QPlainTextEdit>(QStringLiteral("hito-titulo"));
    ASSERT_NE(titulo, nullptr);
    EXPECT_EQ(titulo->toPlainText(), QStringLiteral("Pedir sillas nuevas"));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("hito-crear"))));
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Tarea creada"); }, 8000)) << toast().toStdString();
    EXPECT_FALSE(tareaDelMensaje(id).empty());

    // Selected again, it brings both islands, the task one to open the task: it converts
    // nothing again.
    c->clearMessageSelection();
    c->toggleMessageSelection(id);
    ASSERT_NE(esperarVisible(QStringLiteral("reacciones-rapidas")), nullptr);
    QWidget* isla = esperarVisible(QStringLiteral("isla-tarea"));
    ASSERT_NE(isla, nullptr);
    EXPECT_EQ(isla->accessibleName(), QStringLiteral("Abrir la tarea de este mensaje"));
    Q_EMIT feed()->tareaDeIslaPedida(id);
    QTest::qWait(100);
    EXPECT_EQ(visible(QStringLiteral("mensaje-a-hito")), nullptr);
    EXPECT_EQ(c->selectedMessageCount(), 0);

    vista->window()->resize(1366, 800);
    ASSERT_NE(Toaster::enPantalla(), nullptr);
    ASSERT_NE(Toaster::enPantalla()->botonDeAccion(), nullptr);
    Toaster::enPantalla()->botonDeAccion()->click();
    EXPECT_NE(esperarVisible(QStringLiteral("tablero-del-grupo")), nullptr);
}

// With the screen in its navigator, as the root view puts it: the task made from the menu opens
// from the same menu as a page with the server's title, and closing it leaves no task chosen.
TEST_F(TareasDeMensajes, AbrirTareaMuestraLaPaginaDeLaTareaDelServidor) {
    crearEnNavegador();
    ASSERT_NE(vista, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(navegador.get()));
    navegador->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(navegador.get()));
    vista->navegacion()._handleChatSelected(QStringLiteral("1"));
    ASSERT_TRUE(
        waitUntil([&] { return c->activeChatId() == QStringLiteral("1") && feed() && feed()->isVisible(); }, 3000));
    const QString id = enviarTexto(QStringLiteral("Reponer el papel de la impresora"));
    ASSERT_FALSE(id.isEmpty());
    convertirDesdeElMenu(id);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(tareaDelMensaje(id).empty());
    Toaster::ocultar();

    PopupDeMensaje* menu = clicDerechoEn(id);
    ASSERT_NE(entradaDe(menu, QStringLiteral("milestone")), nullptr);
    EXPECT_EQ(entradaDe(menu, QStringLiteral("milestone"))->text(), QStringLiteral("Abrir tarea"));
    ASSERT_TRUE(elegirEntrada(menu, QStringLiteral("menu-mensaje-milestone")));
    PaginaDeTicket* pagina = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            Ruta* r = navegador->actual();
            return (pagina = r && r->pagina() ? r->pagina()->findChild<PaginaDeTicket*>() : nullptr) != nullptr;
        },
        3000));
    auto* titulo = pagina->findChild<QLabel*>(QStringLiteral("tarea-titulo"));
    ASSERT_NE(titulo, nullptr);
    EXPECT_EQ(titulo->text(), QString::fromStdString(tareaDelMensaje(id).value("title", "")));
    EXPECT_EQ(titulo->text(), QStringLiteral("Reponer el papel de la impresora"));
    ASSERT_TRUE(c->selectedMilestone().has_value());
    auto* volver = pagina->findChild<QToolButton*>(QStringLiteral("ticket-volver"));
    ASSERT_NE(volver, nullptr);
    volver->click();
    ASSERT_TRUE(waitUntil([&] { return navegador->profundidad() == 1; }, 2000));
    EXPECT_FALSE(c->selectedMilestone().has_value());
}

}  // namespace
}  // namespace tolvan::test
