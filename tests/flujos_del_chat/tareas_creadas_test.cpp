// The tasks made from a message, on the main screen signed in to tolvan-devserver: a request
// to another team made from a message of the open chat shows, live, as a line under that
// message; a tap on a line opens the board of its group when the user is in it, and
// otherwise says where the task is.

#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"
#include "support/pantalla_con_servidor.h"

#include <QTest>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class TareasCreadasConServidor : public PantallaConServidorDePrueba {
protected:
    void SetUp() override {
        PantallaConServidorDePrueba::SetUp();
        pantallaEnChat(QStringLiteral("1"));
    }
    // The line of that task under the message, in the feed's viewport, once in view.
    std::optional<QRectF> linea(const QString& id, const QString& tareaId) {
        std::optional<QRectF> r;
        waitUntil(
            [&] {
                if (!centroDeFila(id)) return false;
                r = feed()->zonaEn(id, QString::fromLatin1(kAccionAbrirTareaCreada), tareaId);
                return r.has_value();
            },
            5000);
        return r;
    }
};

TEST_F(TareasCreadasConServidor, UnPedidoDesdeUnMensajeDejaSuLineaYSuToqueDiceDondeEstaLaTarea) {
    const QString id = enviarTexto(QStringLiteral("Hay que rotar los certificados"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(feed()->tareasCreadas(feed()->posicionDe(id)).empty());
    const auto r = server.post(QStringLiteral("/api/equipos/eq-infra/tareas"),
                               Json{{"title", "Rotar los certificados"},
                                    {"dueDate", "2026-12-24"},
                                    {"origenChatId", "1"},
                                    {"origenMessageId", id.toStdString()}},
                               session.token);
    ASSERT_EQ(r.status, 200);
    const QString tareaId = QString::fromStdString(r.json().value("id", ""));
    ASSERT_FALSE(tareaId.isEmpty());

    // The server pushes the message again; the open feed lays its row out with the line.
    const auto zona = linea(id, tareaId);
    ASSERT_TRUE(zona);
    const auto tareas = feed()->tareasCreadas(feed()->posicionDe(id));
    ASSERT_EQ(tareas.size(), 1u);
    EXPECT_EQ(tareas[0].texto(), QStringLiteral("Tarea para Infra · Pendiente · Vence 24/12"));
    EXPECT_EQ(tareas[0].equipoColor, QStringLiteral("#00897B"));
    EXPECT_EQ(tareas[0].chatId, QStringLiteral("infra"));
    // My message: the line ends where the bubble does, right of the row's middle.
    EXPECT_GT(zona->left(), feed()->viewport()->width() / 2.0);

    // The user is not in Infra's group: a toast says where the task is.
    QTest::mouseClick(feed()->viewport(), Qt::LeftButton, Qt::NoModifier, zona->center().toPoint());
    EXPECT_TRUE(waitUntil(
        [] { return toast() == QStringLiteral("La tarea está en el tablero de Infra, y no estás en ese grupo."); }));
    EXPECT_FALSE(vista->estado().showBoard());
}

TEST_F(TareasCreadasConServidor, ElToqueEnLaLineaDeUnGrupoPropioAbreSuTablero) {
    // The demo's message "4" (someone else's) carries a task of this group's own board.
    const auto zona = linea(QStringLiteral("4"), QStringLiteral("t2"));
    ASSERT_TRUE(zona);
    EXPECT_LT(zona->right(), feed()->viewport()->width() / 2.0);
    ASSERT_FALSE(vista->estado().showBoard());
    QTest::mouseClick(feed()->viewport(), Qt::LeftButton, Qt::NoModifier, zona->center().toPoint());
    EXPECT_TRUE(waitUntil([&] { return vista->estado().showBoard(); }));
    EXPECT_TRUE(toast().isEmpty());
}

}  // namespace
}  // namespace tolvan::test
