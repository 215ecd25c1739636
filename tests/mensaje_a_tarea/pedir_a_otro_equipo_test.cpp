// "Pedir a otro equipo" on a message of a group, signed in to tolvan-devserver with the teams
// of the demo workspace (the user is in Producto, whose group is "Workspace Alpha"; Infra's
// group is not the user's): the menu offers it right after the task entry, the sheet opens
// with the request form on Infra, and the task asked of one of Infra's people lands on Infra's
// board with where it came from; the toast says so and offers no board the user cannot open.

#include "core/ui/menus/capa_modal.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/secciones/fuentes_de_secciones.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/mensaje_a_hito_sheet.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/popup_de_mensaje.h"
#include "support/pantalla_con_servidor.h"

#include <QAction>
#include <QPushButton>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class PedirAOtroEquipo : public PantallaConServidorDePrueba {
protected:
    void SetUp() override {
        PantallaConServidorDePrueba::SetUp();
        fuenteDeSecciones = &secciones;
        pantallaEnChat(QStringLiteral("1"));
        if (HasFatalFailure()) return;
        // The teams, not the people: those load with the first request.
        ASSERT_TRUE(waitUntil([&] { return vista->mobile().tieneEquipos(); }, 8000));
        ASSERT_TRUE(vista->mobile().people().empty());
    }
    void TearDown() override {
        Toaster::ocultar();
        PantallaConServidorDePrueba::TearDown();
    }
    Json tareasDe(const char* equipoId, const char* vista = nullptr) {
        const QString ruta = QStringLiteral("/api/equipos/") + QString::fromLatin1(equipoId) +
                             QStringLiteral("/tareas") +
                             (vista ? QStringLiteral("?vista=") + QString::fromLatin1(vista) : QString());
        const auto r = server.get(ruta, session.token);
        EXPECT_EQ(r.status, 200) << ruta.toStdString();
        return r.json();
    }
    static QStringList valores(PopupDeMensaje* menu) {
        QStringList r;
        for (QAction* a : menu->actions())
            if (!a->data().toString().isEmpty()) r << a->data().toString();
        return r;
    }
    template <typename T = QAbstractButton>
    T* en(QWidget* raiz, const QString& clave) {
        T* w = nullptr;
        waitUntil([&] {
            for (T* x : raiz->findChildren<T*>(clave))
                if (x->isVisible()) w = x;
            return w != nullptr;
        });
        return w;
    }

    SeccionesPorRest secciones{repo.mobile()};
};

TEST_F(PedirAOtroEquipo, DesdeUnMensajeDelGrupoALaPersonaDeOtroEquipo) {
    const QString id = enviarTexto(QStringLiteral("Cambiar la lámpara del depósito"));
    ASSERT_FALSE(id.isEmpty());
    PopupDeMensaje* menu = clicDerechoEn(id);
    ASSERT_NE(menu, nullptr);
    const QStringList ofrecidas = valores(menu);
    ASSERT_TRUE(ofrecidas.contains(QStringLiteral("tarea_para_equipo"))) << ofrecidas.join(',').toStdString();
    EXPECT_EQ(ofrecidas.indexOf(QStringLiteral("tarea_para_equipo")),
              ofrecidas.indexOf(QStringLiteral("milestone")) + 1);
    ASSERT_TRUE(elegirEntrada(menu, QStringLiteral("menu-crear-tarea-para-equipo")));

    auto* sheet = qobject_cast<MensajeAHitoSheet*>(esperarVisible(QStringLiteral("mensaje-a-hito"), 3000));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->estado().paraEquipo());
    // Infra's group is not this chat: Infra comes chosen.
    ASSERT_TRUE(sheet->estado()._equipo);
    EXPECT_EQ(sheet->estado()._equipo->id, QStringLiteral("eq-infra"));
    EXPECT_EQ(sheet->estado()._titulo, QStringLiteral("Cambiar la lámpara del depósito"));
    ASSERT_NE(en<QWidget>(sheet, QStringLiteral("tarea-mensaje-citado")), nullptr);

    // Through Producto and back to Infra, then one of Infra's people.
    ASSERT_TRUE(clic(en(sheet, QStringLiteral("tarea-equipo-selector"))));
    ASSERT_TRUE(clic(en(sheet, QStringLiteral("tarea-equipo-eq-producto"))));
    EXPECT_EQ(sheet->estado()._equipo->id, QStringLiteral("eq-producto"));
    ASSERT_TRUE(clic(en(sheet, QStringLiteral("tarea-equipo-selector"))));
    ASSERT_TRUE(clic(en(sheet, QStringLiteral("tarea-equipo-eq-infra"))));
    ASSERT_TRUE(clic(en(sheet, QStringLiteral("tarea-para-persona"))));
    ASSERT_TRUE(clic(en(sheet, QStringLiteral("tarea-persona-selector"))));
    ASSERT_TRUE(clic(en(sheet, QStringLiteral("tarea-persona-u-contacto-e"))));
    EXPECT_EQ(sheet->estado()._equipo->id, QStringLiteral("eq-infra"));
    auto* crear = en<QPushButton>(sheet, QStringLiteral("hito-crear"));
    ASSERT_NE(crear, nullptr);
    EXPECT_TRUE(crear->text().startsWith(QStringLiteral("Crear tarea para "))) << crear->text().toStdString();
    ASSERT_TRUE(clic(crear));

    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Tarea creada"); }, 8000)) << toast().toStdString();
    ASSERT_NE(Toaster::enPantalla(), nullptr);
    EXPECT_EQ(Toaster::enPantalla()->opciones().descripcion, QStringLiteral("Ya está en el tablero de Infra"));
    // The user is not in Infra's group: no board to show.
    EXPECT_TRUE(Toaster::enPantalla()->opciones().accion.isEmpty());

    Json tarea;
    for (const Json& t : tareasDe("eq-infra"))
        if (t.value("origenMessageId", "") == id.toStdString()) tarea = t;
    ASSERT_FALSE(tarea.is_null()) << tareasDe("eq-infra").dump();
    EXPECT_EQ(tarea.value("title", ""), "Cambiar la lámpara del depósito");
    EXPECT_EQ(tarea.value("chatId", ""), "infra");
    EXPECT_EQ(tarea.value("origenChatId", ""), "1");
    EXPECT_EQ(tarea["paraEquipo"].value("id", ""), "eq-infra");
    EXPECT_EQ(tarea["desdeEquipo"].value("id", ""), "eq-producto");
    EXPECT_EQ(tarea.value("assigneeIds", Json::array()), Json::array({"u-contacto-e"}));
    // Listed among what Producto asked for, and not made a task of this chat.
    bool pedida = false;
    for (const Json& t : tareasDe("eq-producto", "pedidas"))
        pedida = pedida || t.value("id", "") == tarea.value("id", "");
    EXPECT_TRUE(pedida);
    EXPECT_FALSE(mensajeDelServidor(QStringLiteral("1"), id).is_null());
    for (const Json& t : tareasDe("eq-producto"))
        EXPECT_NE(t.value("id", ""), tarea.value("id", "")) << "on Producto's board too";
    // The open feed shows the new task's line under the message, live.
    const QString tareaId = QString::fromStdString(tarea.value("id", ""));
    EXPECT_TRUE(waitUntil([&] {
        return centroDeFila(id) && feed()->zonaEn(id, QString::fromLatin1(kAccionAbrirTareaCreada), tareaId);
    })) << "no line under the message";
}

}  // namespace
}  // namespace tolvan::test
